#!/usr/bin/env bash
# Installs the Debian 12 packages that building and running the program need ("run"), or those and
# what the tests need as well ("test", the default).
# Safe to run again: packages already present are skipped by apt-get.
set -euo pipefail

# What building and running the program need.
packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libqt6svg6
  qt6-qpa-plugins libgl-dev qt6-translations-l10n
  libxlsxwriter-dev libusb-1.0-0-dev qt6-serialport-dev libqt6sql6-sqlite libqt6sql6-psql libpq-dev
  xvfb xauth
  fonts-liberation fonts-crosextra-carlito fonts-dejavu-core
)
# What the tests, benchmarks, fuzzers and checks add: the tools that read the program's files back,
# the real servers and fake devices they run against, the second compiler and its sanitizers.
test_packages=(
  libbenchmark-dev sqlite3 postgresql-15 util-linux
  x11-apps x11-utils imagemagick
  poppler-utils python3 python3-openpyxl python3-numpy python3-scipy python3-statsmodels
  clang-14 libclang-rt-14-dev clang-format-14
  umockdev libumockdev-dev g++-mingw-w64-x86-64
  dpkg-dev lintian appstream desktop-file-utils
)

case "${1:-test}" in
  run) ;;
  test) packages+=("${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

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
