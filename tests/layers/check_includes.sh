#!/usr/bin/env bash
# check_includes.sh SRC_DIR   fails (exit 1, one line per fault) when a file under SRC_DIR includes
#                              from a floor above its own
# check_includes.sh --self-test   runs the check on small made-up trees and says whether it judged
#                                 each one right
#
# The floors, lowest first: db, ui, report, the screens, app. A file may include from its own floor
# or a floor below. On the screens' floor a folder includes its own files, and among its siblings
# only what is listed in SIBLINGS: the registry's services (searches, vehicle pick, customer codes,
# the management accounts) serve every other screen; a settlement enters pads as a trip does and
# reads the commission bands of the settings. The schema tool (db/tool) is a program of its own,
# so it sits on the top floor.
set -uo pipefail

declare -A FLOOR=([db]=0 [ui]=1 [report]=2 [settings]=3 [registry]=3 [trips]=3 [settlement]=3 [finance]=3 [app]=4)
declare -A SIBLINGS=([settings]="registry" [trips]="registry" [finance]="registry"
                     [settlement]="registry trips settings")

# The folder that places a file: its first folder under SRC_DIR, db/tool apart.
placeOf() {
    case $1 in
    db/tool/*) echo app ;;
    *) echo "${1%%/*}" ;;
    esac
}

# check SRC_DIR: prints each upward include as FILE:LINE: FROM (floor) includes TO (floor); exit 1
# when there was one.
check() {
    local root=$1 faults=0 file line text target from to
    [ -d "$root" ] || { echo "check_includes: no folder $root" >&2; return 2; }
    while IFS=: read -r file line text; do
        file=${file#"$root"/}
        target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
        [[ $target == */* ]] || continue  # a file beside it
        from=$(placeOf "$file")
        to=${target%%/*}
        [ -n "${FLOOR[$from]+x}" ] || { echo "$file: folder $from has no floor (add it to FLOOR)"; faults=1; continue; }
        [ -n "${FLOOR[$to]+x}" ] || { echo "$file:$line: includes $target, in no known floor"; faults=1; continue; }
        [ "$from" = "$to" ] && continue
        if (( FLOOR[$to] < FLOOR[$from] )); then continue; fi
        if (( FLOOR[$to] == FLOOR[$from] )) && [[ " ${SIBLINGS[$from]:-} " == *" $to "* ]]; then continue; fi
        if (( FLOOR[$to] == FLOOR[$from] )); then
            echo "$file:$line: $from includes $target: a sibling on its floor it may not use (see SIBLINGS)"
        else
            echo "$file:$line: $from (floor ${FLOOR[$from]}) includes $target (floor ${FLOOR[$to]}), a floor above"
        fi
        faults=1
    done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root")
    return $faults
}

selfTest() {
    local tmp failed=0 expect includer target verdict
    tmp=$(mktemp -d) || return 2
    trap 'rm -rf "$tmp"' RETURN
    # includer, what it includes, the verdict expected
    local cases=(
        "ui/A.cpp db/Dataset.h pass"
        "db/A.cpp db/Dataset.h pass"
        "app/A.cpp settlement/TabFichas.h pass"
        "db/tool/main.cpp app/Commands.h pass"
        "trips/A.cpp registry/VehiclePick.h pass"
        "settlement/print/A.cpp trips/TfrmLancBlocoAvulso.h pass"
        "settlement/A.cpp Local.h pass"
        "db/Rights.cpp ui/Messages.h fail"
        "ui/RecordForm.cpp report/PrintValues.h fail"
        "settings/TfrmPerfis.cpp app/Commands.h fail"
        "registry/A.cpp trips/TfrmCadLote.h fail"
        "finance/A.cpp settlement/TabFichas.h fail"
        "report/A.cpp ui/DataGrid.h pass"
        "newfolder/A.cpp db/Dataset.h fail"
    )
    for c in "${cases[@]}"; do
        read -r includer target expect <<<"$c"
        rm -rf "$tmp/src" && mkdir -p "$tmp/src/$(dirname "$includer")"
        printf '#include "%s"\n#include <QString>\n' "$target" >"$tmp/src/$includer"
        if check "$tmp/src" >/dev/null; then verdict=pass; else verdict=fail; fi
        if [ "$verdict" != "$expect" ]; then
            echo "self-test: $includer including $target: expected $expect, got $verdict"
            failed=1
        fi
    done
    return $failed
}

case ${1:-} in
--self-test) selfTest ;;
"") echo "usage: $0 SRC_DIR | --self-test" >&2; exit 2 ;;
*) check "$1" ;;
esac
