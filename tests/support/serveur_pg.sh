#!/bin/sh
# A throwaway PostgreSQL server for the tests labelled "postgresql":
#   serveur_pg.sh start DOSSIER PORT   initdb in DOSSIER, server on a Unix
#                                      socket in DOSSIER (no TCP), account
#                                      olmu_test trusted on that socket only
#   serveur_pg.sh stop DOSSIER         stops it and removes DOSSIER
# The server refuses to run as root: it then runs as the user "postgres".
# Without PostgreSQL nothing starts and the tests say they are skipped.
set -u
action=$1
dir=$2
port=${3:-54329}

bindir=
if command -v pg_config >/dev/null 2>&1 && [ -x "$(pg_config --bindir)/initdb" ]; then
  bindir=$(pg_config --bindir)
fi
if [ -z "$bindir" ]; then
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V); do
    [ -x "$d/initdb" ] && bindir=$d
  done
fi

as_server() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

case $action in
start)
  if [ -d "$dir/data" ]; then
    as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1
  fi
  rm -rf "$dir"
  if [ -z "$bindir" ]; then
    echo "PostgreSQL n'est pas installé : les tests PostgreSQL seront ignorés."
    exit 0
  fi
  if [ "$(id -u)" = 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "Aucun utilisateur postgres pour faire tourner le serveur : tests ignorés."
    exit 0
  fi
  mkdir -p "$dir" || exit 1
  [ "$(id -u)" = 0 ] && chown postgres "$dir"
  as_server "$bindir/initdb" -D "$dir/data" -U olmu_test --auth=trust -E UTF8 \
    --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log"; exit 1; }
  # One account needs its password: the tests of the password's sources.
  as_server sh -c "printf 'local all olmu_mdp scram-sha-256\n' | cat - '$dir/data/pg_hba.conf' \
    >'$dir/data/hba' && mv '$dir/data/hba' '$dir/data/pg_hba.conf'" || exit 1
  as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-k $dir -p $port -c listen_addresses= -c fsync=off -c max_connections=60" start \
    >/dev/null || { cat "$dir/server.log"; exit 1; }
  echo "$port" >"$dir/port"
  ;;
stop)
  if [ -d "$dir/data" ] && [ -n "$bindir" ]; then
    as_server "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1
  fi
  rm -rf "$dir"
  ;;
esac
exit 0
