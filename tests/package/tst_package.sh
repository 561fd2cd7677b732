#!/usr/bin/env bash
# The Debian package, installed into a scratch root (dpkg -x) and run from
# there with a scratch HOME: "olmu-cli open" creates the data folder under
# that home from the delivered files, "olmu-cli where" names it, and nothing
# is written beside the programs.
#   tst_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

deb="$(bash "$source/tests/package/build_package.sh" "$build" "$scratch/paquet" | tail -1)"
root="$scratch/racine"
dpkg -x "$deb" "$root"
home="$scratch/home"
mkdir -p "$home"
before="$(cd "$root" && find . | sort)"

run() {
  env -u OLMU_DATA -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u DISPLAY -u WAYLAND_DISPLAY \
    -u QT_QPA_PLATFORM HOME="$home" "$@"
}
fail() { echo "ÉCHEC : $*" >&2; exit 1; }

run "$root/usr/bin/olmu" --version | grep -q '^Olmu ' || fail "olmu --version"
run "$root/usr/bin/olmu-cli" open >"$scratch/open.txt" || fail "olmu-cli open: $(cat "$scratch/open.txt")"
grep -q '^Datas.ABS$' "$scratch/open.txt" || fail "open n'a pas listé Datas.ABS"
data="$home/.local/share/Olmu"
[ -f "$data/Datas.ABS" ] && [ -f "$data/Qualite.ABS" ] || fail "dossier de données non créé"

run "$root/usr/bin/olmu-cli" where >"$scratch/where.txt"
grep -qx "Dossier de données : $data (dossier de l'utilisateur)" "$scratch/where.txt" \
  || fail "where : $(cat "$scratch/where.txt")"
grep -qx "Fichier de réglages : $data/olmu.ini" "$scratch/where.txt" || fail "where : réglages"
run "$root/usr/bin/olmu-cli" where --json | grep -q "\"dossierDonnees\": \"$data\"" \
  || fail "where --json"
# The installed program announces updates only.
[ -f "$root/usr/share/olmu/installation-systeme" ] || fail "marque d'installation absente"

after="$(cd "$root" && find . | sort)"
[ "$before" = "$after" ] || fail "fichiers écrits dans l'installation : $(diff <(echo "$before") <(echo "$after"))"
echo "paquet installé et utilisé : $deb"
