# The local database's backups, for ./run: one a day at start-up, and at once with ./run backup.
# Needs TOOL, DATA_DIR and the local server's port and password ($port, $pw) set by ./run.

# local_backup [--daily]: a backup of dozodo in $DATA_DIR/backups. With --daily, only the day's
# first, and the older daily copies are rotated (the last 7 and the last of each of the 4 weeks
# before this one are kept); without, a copy by hand, kept until the user deletes it.
# The progress of a long one shows on the terminal; the file taken is named on a line.
local_backup() {
  local out
  out=$(VENTORA_DB_PASSWORD=$pw "$TOOL" backup --host 127.0.0.1 --port "$port" --database dozodo \
          --folder "$DATA_DIR/backups" "$@") || return 1
  [ -z "$out" ] || echo "$out" | sed 's/^/ventora: /'
}

# local_restore FILE [--replace]: loads a backup into dozodo, then checks its schema. A database
# it replaces is copied into the backups folder first.
local_restore() {
  VENTORA_DB_PASSWORD=$pw "$TOOL" restore "$@" --host 127.0.0.1 --port "$port" --database dozodo \
    --folder "$DATA_DIR/backups"
}
