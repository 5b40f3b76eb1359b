#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests, on a Unix socket in a folder of its own and
# without TCP: initdb, pg_ctl and a database "upfold" owned by the superuser "upfold".
#   pg_cluster.sh start DIR   makes DIR afresh (stopping a cluster left there), starts the server
#   pg_cluster.sh stop DIR    stops the server and removes DIR
# Run as root, the server runs as the postgres user (through runuser), so DIR must be reachable
# by that user. The tests connect with postgresql:///upfold?host=DIR&user=upfold.
set -euo pipefail
action=${1:-} dir=${2:-}
if [ -z "$dir" ] || { [ "$action" != start ] && [ "$action" != stop ]; }; then
  echo "usage: pg_cluster.sh start|stop DIR" >&2
  exit 2
fi

bindir=""
for candidate in /usr/lib/postgresql/*/bin; do
  [ -x "$candidate/initdb" ] && bindir=$candidate
done
[ -n "$bindir" ] || bindir=$(dirname "$(command -v initdb)")

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

case $action in
  stop)
    stop
    ;;
  start)
    stop
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    chmod 700 "$dir"
    as_server "$bindir/initdb" -D "$dir/data" -U upfold --auth=trust -E UTF8 --locale=C \
      --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    # Durability is not what these tests are about: a cluster that dies takes its tests with it.
    as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-k $dir -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    as_server "$bindir/createdb" -h "$dir" -U upfold upfold
    ;;
esac
