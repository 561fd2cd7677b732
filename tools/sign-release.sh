#!/usr/bin/env bash
# Prepares a release for the update server: writes Olmu.INF (version, date,
# what's new, licence, size and SHA-256 of each file) and its signature
# Olmu.INF.sig into OUTDIR, beside copies of the files.
#
#   tools/sign-release.sh VERSION NEWS.txt LICENCE.txt OUTDIR FILE...
#
# The secret key is read from $OLMU_RELEASE_KEY (default
# ~/.olmu-release/olmu-release.key) and must never be put in the repository.
# OLMU_SIGN: path of the built olmu-sign tool (default build/tools/olmu-sign).
set -euo pipefail
if [ $# -lt 5 ]; then
  sed -n '2,12p' "$0"; exit 1
fi
version=$1 news=$2 licence=$3 out=$4; shift 4
key=${OLMU_RELEASE_KEY:-$HOME/.olmu-release/olmu-release.key}
sign=${OLMU_SIGN:-$(dirname "$0")/../build/tools/olmu-sign}
[ -r "$key" ] || { echo "Clé secrète introuvable : $key" >&2; exit 1; }
repo=$(cd "$(dirname "$0")/.." && pwd)
case "$(cd "$(dirname "$key")" && pwd)/" in
  "$repo"/*) echo "La clé secrète ne doit pas se trouver dans le dépôt." >&2; exit 1;;
esac
mkdir -p "$out"
cp -- "$@" "$out"/
files=()
for f in "$@"; do files+=("$out/$(basename -- "$f")"); done
"$sign" control "$version" "$news" "$licence" "${files[@]}" > "$out/Olmu.INF"
"$sign" sign "$key" "$out/Olmu.INF"
echo "Publier le contenu de $out dans le dossier /Olmu du site web."
