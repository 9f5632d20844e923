#!/usr/bin/env bash
# A private Firebird 3 server for the database tests, kept entirely in one folder:
#
#   firebird.sh start DIR    fresh server: empties DIR, makes the security database with a new SYSDBA
#                            password, creates the test database from tools/firebird-fixture.sql, starts
#                            the server on a free loopback port and writes DIR/connection.conf
#   firebird.sh stop DIR     stops the server of DIR (nothing when none runs); the files stay
#   firebird.sh resume DIR   starts the stopped server of DIR again, same port and database
#   firebird.sh restart DIR  stop, then resume
#
# The server reads its configuration, security database, messages and plugins from DIR (FIREBIRD with
# FIREBIRD_BOOT_BUILD), keeps its lock files, temporary files and log there, and listens on 127.0.0.1 only,
# so it clashes with nothing: the system's own Firebird instance and its files are never touched.
# connection.conf holds host=, port=, database=, user=, password= and dir= lines. DIR/client is a root for
# the tests' own 32-bit client library (FIREBIRD=DIR/client with FIREBIRD_BOOT_BUILD=1, FIREBIRD_LOCK and
# FIREBIRD_TMP below it), so that the client's log stays in DIR as well.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cmd="${1:-}"
dir="${2:-}"
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop|resume|restart DIR" >&2; exit 2; }

server=/usr/sbin/firebird
fblib=/usr/lib/x86_64-linux-gnu/firebird/3.0
client_msg=/usr/lib/i386-linux-gnu/firebird/3.0/firebird.msg
security_sql=/usr/share/firebird/3.0/security.sql
for f in "$server" "$fblib/plugins/libEngine12.so" /usr/bin/isql-fb "$security_sql" "$client_msg"; do
  [ -e "$f" ] || { echo "firebird.sh: $f missing; run tools/setup.sh" >&2; exit 1; }
done

mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
settings="$dir/connection.conf"
pidfile="$dir/firebird.pid"

# The server's own environment; the tests' client library reads none of it.
fbenv=(FIREBIRD="$dir" FIREBIRD_BOOT_BUILD=1 FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp" FIREBIRD_MSG="$dir"
       LANG=C ISC_USER= ISC_PASSWORD=)
serverenv() { env "${fbenv[@]}" "$@"; }
setting() { sed -n "s/^$1=//p" "$settings" 2>/dev/null | head -n 1; }

# The server runs in a session of its own, whose id is the pid in firebird.pid.
running() {
  local pid
  pid=$(cat "$pidfile" 2>/dev/null || true)
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$server" ]
}
group_alive() { kill -0 -- "-$1" 2>/dev/null; }

stop_server() {
  local pid i
  if running; then
    pid=$(cat "$pidfile")
    kill -TERM -- "-$pid" 2>/dev/null || true
    for i in $(seq 1 100); do
      group_alive "$pid" || break
      sleep 0.05
    done
    group_alive "$pid" && kill -KILL -- "-$pid" 2>/dev/null || true
    for i in $(seq 1 40); do
      group_alive "$pid" || break
      sleep 0.05
    done
  fi
  rm -f "$pidfile"
}

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Starts the server on the port of firebird.conf and waits until it answers a query as SYSDBA.
launch() {
  local port password i pid
  port=$(setting port)
  password=$(setting password)
  port_free "$port" || { echo "firebird.sh: port $port is taken" >&2; return 1; }
  ( cd "$dir" && exec setsid env "${fbenv[@]}" "$server" </dev/null >>"$dir/server.out" 2>&1 ) &
  pid=$!
  echo "$pid" >"$pidfile"
  for i in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || break
    if ! port_free "$port"; then
      # The password goes in the environment, not on a command line that others can list.
      if echo "select count(*) from guests;" | serverenv ISC_USER=SYSDBA ISC_PASSWORD="$password" \
          isql-fb -q "127.0.0.1/$port:$dir/data/zolvane.fdb" >/dev/null 2>&1; then
        return 0
      fi
    fi
    sleep 0.05
  done
  echo "firebird.sh: the server did not come up on port $port; see $dir/firebird3.0.log" >&2
  stop_server
  return 1
}

create() {
  # Only a folder of ours is emptied.
  if [ -n "$(ls -A "$dir")" ] && [ ! -e "$dir/.zolvane-firebird" ]; then
    echo "firebird.sh: $dir is not empty and not a server folder of ours" >&2
    return 1
  fi
  stop_server
  find "$dir" -mindepth 1 -delete
  : >"$dir/.zolvane-firebird"
  mkdir -p "$dir/lock" "$dir/tmp" "$dir/data"
  # Copies, not links: the server refuses plugins whose real path lies outside its root.
  cp -r "$fblib/plugins" "$fblib/intl" "$dir/"
  cp "$fblib/firebird.msg" /etc/firebird/3.0/plugins.conf "$dir/"
  : >"$dir/databases.conf"
  # The root of the tests' 32-bit client library, so that its log too stays here.
  mkdir -p "$dir/client/lock" "$dir/client/tmp"
  cp "$client_msg" "$dir/client/"

  local password port attempt
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  # The security database, made as the Debian package makes the system's own, and SYSDBA's password.
  serverenv isql-fb -q <<<"create database '$dir/security3.fdb';"
  serverenv isql-fb -q -user SYSDBA -i "$security_sql" "$dir/security3.fdb"
  serverenv isql-fb -q -user SYSDBA "$dir/security3.fdb" \
    <<<"create or alter user SYSDBA password '$password' using plugin Srp; commit;"
  # The host's schema and a few rows, written in UTF-8 into a windows-1251 database.
  serverenv isql-fb -q -user SYSDBA -ch UTF8 -b <<SQL
create database '$dir/data/zolvane.fdb' default character set WIN1251;
input '$here/firebird-fixture.sql';
SQL

  for attempt in 1 2 3 4 5; do
    port=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 40000 ))
    port_free "$port" || continue
    # One server process (not one per attachment), so that stopping it ends every attachment at once.
    cat >"$dir/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
ServerMode = Super
SecurityDatabase = $dir/security3.fdb
TempDirectories = $dir/tmp
WireCrypt = Enabled
DefaultDbCachePages = 256
CONF
    (
      umask 077
      cat >"$settings" <<CONF
host=127.0.0.1
port=$port
database=$dir/data/zolvane.fdb
user=SYSDBA
password=$password
dir=$dir
CONF
    )
    launch && return 0
  done
  echo "firebird.sh: no free port found" >&2
  return 1
}

case "$cmd" in
  start) create ;;
  stop) stop_server ;;
  resume) running || launch ;;
  restart) stop_server; launch ;;
  *) echo "usage: $0 start|stop|resume|restart DIR" >&2; exit 2 ;;
esac
