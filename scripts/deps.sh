#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the host need; quick when all are present.
set -euo pipefail

PKGS=(
  cmake g++ ninja-build ccache pkg-config
  libsdl2-dev libgl-dev libgl1-mesa-dri libglu1-mesa-dev libegl-dev
  libopenal-dev libogg-dev libvorbis-dev libluajit-5.1-dev luajit libtinyxml-dev
  libopenjp2-7-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev libsqlite3-dev
  libprotobuf-dev protobuf-compiler libcurl4-openssl-dev libboost-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool libx11-dev libxfixes-dev xfonts-base procps
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
