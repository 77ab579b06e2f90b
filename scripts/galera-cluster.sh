#!/usr/bin/env bash
# A three-node MariaDB Galera cluster on 127.0.0.1, for checking the program against one.
#   scripts/galera-cluster.sh start   start the cluster (installs galera-4, mariadb-server, rsync)
#   scripts/galera-cluster.sh stop    stop it and remove its files
#   scripts/galera-cluster.sh check   start it, run the two-node checks (ctest label "cluster") and
#                                     the whole test suite against it, stop it; extra arguments go
#                                     to ctest (e.g. -R cluster)
# The nodes run as the mysql user: the state transfer's rsync daemon writes as that user. Files,
# ports and the root password are kept in $VENTORA_GALERA_DIR (default /tmp/ventora-galera).
set -uo pipefail
source "$(dirname "$0")/common.sh"

DIR=${VENTORA_GALERA_DIR:-/tmp/ventora-galera}
NODES=3
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

node_dir() { echo "$DIR/node$1"; }
node_client() { local n=$1; shift; MYSQL_PWD=$(cat "$DIR/password") mariadb --defaults-file="$(node_dir "$n")/my.cnf" -uroot "$@"; }
node_status() { node_client "$1" -N -e "show status like '$2'" 2>/dev/null | cut -f2; }

# node_config N: the node's my.cnf; ports come from $DIR/ports (mysql galera ist sst per node).
node_config() {
  local n=$1 dir; dir=$(node_dir "$n")
  read -r port _ _ _ < <(sed -n "${n}p" "$DIR/ports")
  db_write_config "$dir" "$port"
  local members=() i
  for i in $(seq 1 $NODES); do members+=("127.0.0.1:$(sed -n "${i}p" "$DIR/ports" | cut -d' ' -f2)"); done
  local gport ist sst
  read -r _ gport ist sst < <(sed -n "${n}p" "$DIR/ports")
  sed -i 's/^user=.*/user=mysql/' "$dir/my.cnf"
  # The system tables are made by a plain server; the cluster settings come after.
  cp "$dir/my.cnf" "$dir/install.cnf"
  cat >>"$dir/my.cnf" <<CNF
[galera]
innodb_buffer_pool_size=128M
binlog_format=ROW
default_storage_engine=InnoDB
innodb_autoinc_lock_mode=2
wsrep_on=ON
wsrep_provider=$(galera_library)
wsrep_cluster_name=ventora_check
wsrep_cluster_address=gcomm://$(IFS=,; echo "${members[*]}")
wsrep_node_name=node$n
wsrep_node_address=127.0.0.1:$gport
wsrep_provider_options="gmcast.listen_addr=tcp://127.0.0.1:$gport;ist.recv_addr=127.0.0.1:$ist;gcache.size=64M"
wsrep_sst_method=rsync
wsrep_sst_receive_address=127.0.0.1:$sst
CNF
}

galera_library() {
  local f
  for f in /usr/lib/galera/libgalera_smm.so /usr/lib/libgalera_smm.so /usr/lib/*/galera*/libgalera_smm.so; do
    [ -f "$f" ] && { echo "$f"; return; }
  done
  die "libgalera_smm.so not found (package galera-4)"
}

# wait_node N: until the node is part of a primary cluster of the expected size, or it gives up.
wait_node() {
  local n=$1 size=$2 i
  for i in $(seq 1 600); do
    if [ "$(node_status "$n" wsrep_ready)" = ON ] && [ "$(node_status "$n" wsrep_cluster_size)" -ge "$size" ] 2>/dev/null; then
      return 0
    fi
    if ! db_running "$(node_dir "$n")" && [ "$i" -gt 50 ]; then break; fi
    sleep 0.2
  done
  die "node $n did not join the cluster; see $(keep_log "$(node_dir "$n")/mysqld.err" "galera-node$n")"
}

start_node() {
  local n=$1; shift
  as_root setsid mariadbd --defaults-file="$(node_dir "$n")/my.cnf" --user=mysql "$@" </dev/null >/dev/null 2>&1 &
}

start() {
  if [ -f "$DIR/ports" ] && db_running "$(node_dir 1)"; then
    echo "ventora: the cluster in $DIR is already running"; return 0
  fi
  install_missing galera-4 mariadb-server rsync
  id mysql >/dev/null 2>&1 || die "the mysql user is missing (it comes with mariadb-server)"
  as_root rm -rf "$DIR"
  mkdir -p "$DIR"
  local p=34300 i mysql gal ist sst
  : >"$DIR/ports"
  for i in $(seq 1 $NODES); do
    mysql=$(free_port_from $p); gal=$(free_port_from $((mysql + 100))); ist=$(free_port_from $((gal + 100)))
    sst=$(free_port_from $((ist + 100)))
    echo "$mysql $gal $ist $sst" >>"$DIR/ports"
    p=$((mysql + 1))
  done
  (umask 077; random_secret 20 >"$DIR/password")
  for i in $(seq 1 $NODES); do node_config "$i"; done

  # The first node gets the system tables and the root password; the others copy it all from the
  # cluster when they join (state transfer through rsync).
  local first; first=$(node_dir 1)
  (umask 077; cat >"$first/init.sql") <<SQL
UPDATE mysql.global_priv SET priv=JSON_SET(priv,'$.plugin','mysql_native_password',
  '$.authentication_string',PASSWORD('$(cat "$DIR/password")')) WHERE User='root';
SQL
  chmod 755 "$DIR"
  as_root chown -R mysql: "$DIR"/node*
  stage "creating the first node's files"
  if ! as_root mariadb-install-db --defaults-file="$first/install.cnf" --user=mysql --auth-root-authentication-method=normal \
        --skip-name-resolve --skip-test-db --extra-file="$first/init.sql" >"$DIR/install.log" 2>&1; then
    die "mariadb-install-db failed; see $(keep_log "$DIR/install.log" galera-install-db)"
  fi
  as_root rm -f "$first/init.sql"
  stage "starting node 1 (a new cluster)"
  start_node 1 --wsrep-new-cluster
  wait_node 1 1
  for i in $(seq 2 $NODES); do
    stage "starting node $i (joins through a state transfer)"
    start_node "$i"
    wait_node "$i" "$i"
  done
  stage "cluster of $NODES nodes up: ports $(cut -d' ' -f1 "$DIR/ports" | tr '\n' ' ')(root password in $DIR/password)"
}

stop() {
  local i pid
  for i in $(seq $NODES -1 1); do
    local dir; dir=$(node_dir "$i")
    db_running "$dir" || continue
    pid=$(cat "$dir/mysqld.pid")
    as_root kill "$pid" 2>/dev/null
    for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -0 "$pid" 2>/dev/null && as_root kill -9 "$pid"
  done
  as_root rm -rf "$DIR"
}

check() {
  build
  start
  trap stop EXIT
  local tmp; tmp=$(mktemp -d /tmp/ventora-galera-test.XXXXXX)
  local pw; pw=$(cat "$DIR/password")
  export VENTORA_TEST_DB_HOST=127.0.0.1 VENTORA_TEST_DB_PORT=$(sed -n 1p "$DIR/ports" | cut -d' ' -f1)
  export VENTORA_TEST_DB2_HOST=127.0.0.1 VENTORA_TEST_DB2_PORT=$(sed -n 2p "$DIR/ports" | cut -d' ' -f1)
  export VENTORA_TEST_DB_USER=root VENTORA_TEST_DB_PASSWORD=$pw
  export VENTORA_CONFIG=$tmp/ventora.ini XDG_DATA_HOME=$tmp/data QT_QPA_PLATFORM=offscreen
  stage "running the two-node checks and the test suite against the cluster"
  # The print-queue checks need a print server, not a cluster (scripts/cups-check.sh).
  (cd "$BUILD_DIR" && ctest --output-on-failure -j2 -LE '^cups$' "$@")
  local rc=$?
  rm -rf "$tmp"
  return $rc
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  check) shift; check "$@" ;;
  *) die "usage: scripts/galera-cluster.sh start|stop|check [ctest arguments]" ;;
esac
