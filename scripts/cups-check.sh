#!/usr/bin/env bash
# The program's printing against a real CUPS print server (as root or with sudo):
#
#   scripts/cups-check.sh [ctest arguments]
#
# installs cups if it is missing, builds, starts a private print server of its own (its own port,
# socket and folders under /tmp/ventora-cups.*; the system's print server, if there is one, is left
# alone), adds three queues whose devices are files: a raw one for the dot-matrix bytes, an ordinary
# one for PDF, and one that refuses jobs; runs the print checks (ctest label "cups") against them,
# and stops the server. VENTORA_CUPS_KEEP=1 leaves the folder (queues' files, server's log) behind.
set -uo pipefail
source "$(dirname "$0")/common.sh"

# The print server runs as root and trusts only files root owns: the whole check runs as root.
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || die "run as root or install sudo: the print server starts as root"
  exec sudo --preserve-env=VENTORA_BUILD_DIR,VENTORA_CUPS_KEEP "$0" "$@"
fi
install_missing cups cups-client poppler-utils
build

# cupsd runs its filters as the user lp: the folders must let it in.
dir=$(mktemp -d /tmp/ventora-cups.XXXXXX)
chmod 755 "$dir"
mkdir -p "$dir"/{conf/ppd,conf/ssl,spool/tmp,cache,state,log,out,bin/backend}
chmod 777 "$dir/out"
# The server's programs are the system's, plus one device: a raw job goes to its device without any
# filter, and the server's own file: device is written only by a filter, so a raw queue needs a
# device program that copies the job into its file.
for sub in cgi-bin daemon driver filter monitor notifier; do ln -s "/usr/lib/cups/$sub" "$dir/bin/$sub"; done
cat >"$dir/bin/backend/arquivo" <<'DEVICE'
#!/bin/sh
# arquivo:/path: the job, byte for byte, into that file. Without arguments: no devices to list.
[ $# -eq 0 ] && exit 0
if [ -n "${6:-}" ]; then cat "$6"; else cat; fi >"${DEVICE_URI#arquivo:}"
DEVICE
chmod 700 "$dir/bin/backend/arquivo"
port=$(free_port_from 36310)
server=127.0.0.1:$port

cat >"$dir/conf/cups-files.conf" <<CONF
ServerRoot $dir/conf
ServerBin $dir/bin
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FileDevice Yes
User lp
Group lp
SystemGroup root
CONF
# Only this machine reaches it, and it holds nothing but the check's own queues: no
# authentication.
cat >"$dir/conf/cupsd.conf" <<CONF
Listen $server
Listen $dir/cups.sock
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  if [ "${VENTORA_CUPS_KEEP:-0}" = 1 ]; then stage "left $dir behind"; else rm -rf "$dir"; fi
}
trap cleanup EXIT

stage "starting a private print server on $server (files in $dir)"
cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
pid=$!
export CUPS_SERVER=$server
for _ in $(seq 1 100); do
  lpstat -r 2>/dev/null | grep -q "is running" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
lpstat -r 2>/dev/null | grep -q "is running" \
  || die "the print server did not start; see $(keep_log "$dir/log/cupsd.out" cupsd) and $dir/log/error_log"

# add_queue NAME DEVICE MODEL: a queue printing into a file of out/; MODEL "raw" passes the job on
# unchanged.
add_queue() {
  lpadmin -p "$1" -E -v "$2" -m "$3" >>"$dir/log/lpadmin.log" 2>&1 \
    || die "could not add the queue $1; see $(keep_log "$dir/log/lpadmin.log" lpadmin)"
}
# The ordinary queue takes PDF through the server's own filters when it has a PDF printer model.
pdf_model=$(lpinfo -m 2>/dev/null | awk 'tolower($0) ~ /generic pdf/ {print $1; exit}')
add_queue VENTORA_MATRICIAL "arquivo:$dir/out/matricial.prn" raw
add_queue VENTORA_PDF "file://$dir/out/pdf.prn" "${pdf_model:-raw}"
add_queue VENTORA_RECUSA "arquivo:$dir/out/recusa.prn" raw
cupsreject -r "check: refuses every job" VENTORA_RECUSA \
  || die "could not make VENTORA_RECUSA refuse jobs"
stage "queues: VENTORA_MATRICIAL (raw), VENTORA_PDF (${pdf_model:-raw}), VENTORA_RECUSA (refusing)"

tmp=$(mktemp -d /tmp/ventora-cups-test.XXXXXX)
trap 'rm -rf "$tmp"; cleanup' EXIT
export VENTORA_TEST_CUPS_RAW_QUEUE=VENTORA_MATRICIAL VENTORA_TEST_CUPS_RAW_FILE=$dir/out/matricial.prn
export VENTORA_TEST_CUPS_PDF_QUEUE=VENTORA_PDF VENTORA_TEST_CUPS_PDF_FILE=$dir/out/pdf.prn
export VENTORA_TEST_CUPS_REFUSING_QUEUE=VENTORA_RECUSA
export VENTORA_CONFIG=$tmp/ventora.ini XDG_DATA_HOME=$tmp/data QT_QPA_PLATFORM=offscreen
stage "running the print checks against the queues"
(cd "$BUILD_DIR" && ctest --output-on-failure -L '^cups$' "$@")
