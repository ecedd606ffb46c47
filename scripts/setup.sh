#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Velmora
# needs. Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6opengl6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libffi-dev libmecab-dev mecab mecab-ipadic-utf8
  libx11-dev libxtst-dev xvfb x11-utils xdotool trayer
  openbox
  python3 lua5.4 clang-format valgrind
  fonts-dejavu-core
  qt6-translations-l10n
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav
  libfluidsynth-dev fluid-soundfont-gm libtag1-dev libcdio-dev libcdio-paranoia-dev libsndfile1-dev
  sound-theme-freedesktop
  sox libsox-fmt-mp3 lame ffmpeg midicsv python3-mido libcdio-utils gstreamer1.0-tools fluidsynth aubio-tools
  xdg-utils shared-mime-info file nkf desktop-file-utils libglib2.0-bin
  libcurl4-openssl-dev curl openssl libarchive-dev zip unzip libarchive-tools python3-pyftpdlib
  libgcab-dev gcab cabextract
  lhasa unar vsftpd
  fonts-ipafont-gothic fonts-ipafont-mincho imagemagick
  libpcre2-dev libxml2-utils
  qt6-webengine-dev
  clang
  desktop-file-utils shared-mime-info xdg-utils man-db lintian librsvg2-bin
  libkf5syntaxhighlighting-tools
  dbus python3-dbus python3-gi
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
  # The FTP tests start vsftpd themselves on 127.0.0.1; the system service its
  # package starts would leave an FTP server listening on the machine.
  if [[ " ${missing[*]} " == *" vsftpd "* ]] && [ -d /run/systemd/system ]; then
    $SUDO systemctl disable --now vsftpd || true
  fi
fi
