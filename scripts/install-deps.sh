#!/usr/bin/env bash
# Installs every Debian 12 package the build, the program and the tests need.
# Safe to run again: packages already present are skipped by apt-get.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libqt6svg6
  qt6-qpa-plugins libgl-dev
  libxlsxwriter-dev libusb-1.0-0-dev libbenchmark-dev libqt6sql6-sqlite libqt6sql6-psql sqlite3
  postgresql-15 util-linux
  xvfb xauth x11-apps x11-utils imagemagick
  fonts-liberation fonts-crosextra-carlito fonts-dejavu-core
  poppler-utils python3 python3-openpyxl python3-numpy python3-scipy python3-statsmodels git
  clang-14 libclang-rt-14-dev clang-format-14
  umockdev libumockdev-dev g++-mingw-w64-x86-64
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
