#!/usr/bin/env bash
# Starts the real program on the simulated sensor under a virtual X server and checks from its log
# that it finds the sensor, sets it up and shows the nominal.
set -euo pipefail
program="$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/zetra"   # the settings file goes beside the executable: keep it out of the build

QT_LOGGING_RULES="zetra.*.info=true" QT_QPA_PLATFORM=xcb \
  timeout 15 xvfb-run -a -s "-screen 0 1280x800x24" "$work/zetra" --simulator >"$work/log" 2>&1 &
runner=$!

for _ in $(seq 1 100); do
  grep -q "sensor set up: nominal 50 Nm, decimal point 2" "$work/log" && break
  sleep 0.1
done
kill "$runner" 2>/dev/null || true
wait "$runner" 2>/dev/null || true

cat "$work/log"
grep -q "sensor found at index 0" "$work/log"
grep -q "sensor set up: nominal 50 Nm, decimal point 2" "$work/log"
grep -q 'connection state: "running"' "$work/log"
if grep -qi "error escaped" "$work/log"; then exit 1; fi
echo "set-up seen"
