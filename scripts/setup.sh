#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test Olmu. Idempotent.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config git lld
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
  qt6-charts-dev libqt6opengl6-dev libxkbcommon-dev
  qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  libgl-dev
  libcurl4-openssl-dev libsodium-dev libxlsxwriter-dev libsimpleini-dev
  qtkeychain-qt6-dev
  python3 python3-pyftpdlib python3-openssl openssl
  libsqlite3-dev sqlite3
  fonts-dejavu-core fonts-wine
  qt6-image-formats-plugins
  xvfb xauth
  libzip-dev
  qt6-translations-l10n
  dpkg-dev lintian desktop-file-utils appstream
  libqt6sql6-psql postgresql
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
