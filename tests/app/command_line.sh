#!/usr/bin/env bash
# --help and --version answer with no window system at all, as over a remote shell.
set -uo pipefail
program="$1"
version="$2"

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failed=0

check() {
  local option="$1" expected="$2" out status
  out=$("$program" "$option" 2>&1)
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "$option: exit status $status"; echo "$out"; failed=1; return
  fi
  if ! grep -qxF -- "$expected" <<<"$out"; then
    echo "$option: no line \"$expected\" in:"; echo "$out"; failed=1
  fi
}

check --help "ЗЕТРА - Контроль нагрузки"
check --help "  --simulator    Работать с имитатором датчика вместо USB."
check --version "zetra $version"
exit $failed
