#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Velmora
# needs. Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6opengl6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libffi-dev libmecab-dev mecab mecab-ipadic-utf8
  libx11-dev libxtst-dev xvfb x11-utils
  python3 lua5.4 clang-format
  fonts-dejavu-core
  libpcre2-dev
  clang
  desktop-file-utils shared-mime-info xdg-utils man-db lintian librsvg2-bin
  libkf5syntaxhighlighting-tools
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
