# Shared by ./run and ./test: install what is missing, build, and drive a private MariaDB instance.
# Every failure ends with one line saying what went wrong and what to do.

VENTORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${VENTORA_BUILD_DIR:-$VENTORA_ROOT/build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ventora-ccache}
# Paths relative to the checkout, so clones in other folders share the compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$VENTORA_ROOT} CCACHE_NOHASHDIR=1

die() { echo "ventora: $*" >&2; exit 1; }
stage() { echo "ventora: $*"; }

# keep_log FILE NAME: a copy of a failed step's log that outlives the step's temporary folder, with
# its last lines on the terminal; prints the copy's path.
keep_log() {
  local kept; kept=$(mktemp "/tmp/ventora-$2.XXXXXX.log")
  cp "$1" "$kept" 2>/dev/null
  tail -n 15 "$kept" >&2
  echo "$kept"
}

# Debian packages the build, the program and the tests use.
DEBIAN_PACKAGES=(g++ cmake ninja-build ccache pkg-config qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev libxlsxwriter-dev libzip-dev
  libqt6sql6-mysql libmariadb-dev mariadb-server-core mariadb-client libgtest-dev googletest
  cups-client poppler-utils qt6-translations-l10n adwaita-icon-theme openssl zstd)

# install_missing [PACKAGE...]: the packages given (by default the ones above) that are not installed.
install_missing() {
  local wanted=("$@") missing=() p
  [ $# -gt 0 ] || wanted=("${DEBIAN_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  command -v apt-get >/dev/null || die "apt-get not found: install ${missing[*]} by hand (Debian 12 expected)"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || die "missing packages (${missing[*]}) and no sudo: run as root or install them"
    sudo="sudo"
  fi
  stage "installing ${missing[*]} (a few minutes the first time)"
  local log; log=$(mktemp /tmp/ventora-install.XXXXXX.log)
  stage "  updating the package lists"
  if $sudo apt-get update -qq >"$log" 2>&1; then
    stage "  downloading and unpacking ${#missing[@]} package(s) and what they need"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >>"$log" 2>&1 \
      && { rm -f "$log"; return 0; }
  fi
  tail -n 5 "$log" >&2
  die "could not install packages through apt (no network or no apt access?); see $log"
}

# Ninja's own [n/N] lines as the build goes: one line rewritten in place on a terminal, every
# line otherwise; the rest (compiler output) only goes to the log.
build_progress() {
  local line shown=0 width=${COLUMNS:-100}
  while IFS= read -r line; do
    [[ $line == \[*/*\]* ]] || continue
    if [ $shown -eq 0 ]; then stage "building (the first build takes several minutes)"; shown=1; fi
    if [ -t 1 ]; then printf '\r\033[K%s' "${line:0:$((width - 1))}"; else echo "$line"; fi
  done
  if [ $shown -eq 1 ] && [ -t 1 ]; then printf '\n'; fi
}

build() {
  local log; log=$(mktemp /tmp/ventora-build.XXXXXX.log)
  [ -f "$BUILD_DIR/build.ninja" ] || stage "configuring the build (cmake)"
  if ! cmake -S "$VENTORA_ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${VENTORA_BUILD_TYPE:-RelWithDebInfo} \
         -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    die "configuring the build failed; full log in $log"
  fi
  cmake --build "$BUILD_DIR" 2>&1 | tee -a "$log" | build_progress
  if [ "${PIPESTATUS[0]}" -ne 0 ]; then
    grep -E 'error|Error' "$log" | head -n 20 >&2
    die "build failed; full log in $log"
  fi
  rm -f "$log"
}

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

free_port_from() {
  local p=$1
  while ! port_free "$p"; do p=$((p + 1)); done
  echo "$p"
}

# random_secret [LENGTH [CHARACTERS]]: LENGTH (24) random characters of the set (tr's notation,
# letters and digits by default); random bytes are read until there are enough of them.
random_secret() {
  local length=${1:-24} set=${2:-A-Za-z0-9} s=""
  while [ ${#s} -lt "$length" ]; do
    s+=$(head -c 256 /dev/urandom | LC_ALL=C tr -dc "$set")
  done
  echo "${s:0:$length}"
}

# Whether this is a checkout of the sources (else the copy the package installs in /usr/lib/ventora).
from_sources() { [ -f "$VENTORA_ROOT/CMakeLists.txt" ]; }

# package: the Debian package of what build made, in $BUILD_DIR, named on a line.
package() {
  local log; log=$(mktemp /tmp/ventora-package.XXXXXX.log)
  stage "making the Debian package"
  rm -f "$BUILD_DIR"/ventora_*.deb
  if ! (cd "$BUILD_DIR" && cpack -G DEB) >"$log" 2>&1; then
    die "making the package failed; see $(keep_log "$log" package)"
  fi
  rm -f "$log"
  local deb; deb=$(ls "$BUILD_DIR"/ventora_*.deb)
  stage "package: $deb"
}

# db_write_config DIR PORT: the instance's my.cnf. Table names are stored in lower case so every
# statement finds them however it spells them. Each instance has a temporary folder of its own: a
# starting server deletes every #sql* file in its tmpdir, also another server's query in flight.
db_write_config() {
  local dir=$1 port=$2
  mkdir -p "$dir/data" "$dir/tmp"
  cat >"$dir/my.cnf" <<CNF
[mysqld]
user=$(id -un)
datadir=$dir/data
tmpdir=$dir/tmp
socket=$dir/mysqld.sock
port=$port
bind-address=127.0.0.1
pid-file=$dir/mysqld.pid
log-error=$dir/mysqld.err
character-set-server=utf8mb4
collation-server=utf8mb4_unicode_ci
skip-name-resolve
lower_case_table_names=1
innodb_buffer_pool_size=256M
innodb_flush_log_at_trx_commit=2
[client]
socket=$dir/mysqld.sock
port=$port
CNF
}

# db_create DIR PORT PASSWORD: a new data folder whose root logs in with PASSWORD.
db_create() {
  local dir=$1 port=$2 pw=$3
  db_write_config "$dir" "$port"
  # The root password's file is the owner's alone while it exists.
  (umask 077; cat >"$dir/init.sql") <<SQL
UPDATE mysql.global_priv SET priv=JSON_SET(priv,'$.plugin','mysql_native_password',
  '$.authentication_string',PASSWORD('$pw')) WHERE User='root';
SQL
  stage "creating the database server's files in $dir"
  # The server skips name resolution; so does the installer, or a host name that does not resolve stops it.
  if ! mariadb-install-db --defaults-file="$dir/my.cnf" --auth-root-authentication-method=normal \
        --skip-name-resolve --skip-test-db --extra-file="$dir/init.sql" >"$dir/install.log" 2>&1; then
    die "mariadb-install-db failed; see $(keep_log "$dir/install.log" install-db)"
  fi
  rm -f "$dir/init.sql"
}

# The server program: in /usr/sbin, which an ordinary user's PATH leaves out.
mariadbd_program() { command -v mariadbd || { [ -x /usr/sbin/mariadbd ] && echo /usr/sbin/mariadbd; }; }

db_running() { [ -f "$1/mysqld.pid" ] && kill -0 "$(cat "$1/mysqld.pid")" 2>/dev/null; }

# db_own_tmpdir DIR: an instance made before each had a temporary folder of its own gets one
# (read when the server next starts).
db_own_tmpdir() {
  local dir=$1
  mkdir -p "$dir/tmp"
  grep -q '^tmpdir=' "$dir/my.cnf" 2>/dev/null || sed -i "/^datadir=/a tmpdir=$dir/tmp" "$dir/my.cnf"
}

# db_start DIR PASSWORD: start the instance (unless it runs) and wait until it answers with that password.
db_start() {
  local dir=$1 pw=$2 i tries=300
  if db_running "$dir"; then
    tries=3
  else
    db_own_tmpdir "$dir"
    setsid "$(mariadbd_program)" --defaults-file="$dir/my.cnf" </dev/null >/dev/null 2>&1 &
  fi
  for i in $(seq 1 $tries); do
    if MYSQL_PWD=$pw mariadb --defaults-file="$dir/my.cnf" -uroot -e 'select 1' >/dev/null 2>&1; then return 0; fi
    if ! db_running "$dir" && [ "$i" -gt 30 ]; then break; fi
    sleep 0.1
  done
  if db_running "$dir"; then
    die "the database server in $dir refuses the root password of the settings file (database/password)"
  fi
  die "the database server in $dir did not start (port taken?); see $(keep_log "$dir/mysqld.err" mysqld)"
}

db_stop() {
  local dir=$1 pid
  db_running "$dir" || return 1
  pid=$(cat "$dir/mysqld.pid")
  kill "$pid" 2>/dev/null
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null
  return 0
}
