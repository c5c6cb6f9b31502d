#!/usr/bin/env bash
# Starts the real program on the simulated sensor under a virtual X server, checks from its log that
# it finds the sensor, sets it up and shows the nominal, and reads the main window's title as the X
# server holds it.
set -euo pipefail
program="$1"

# Everything below runs inside the virtual X server, so that the window can be asked about.
if [ -z "${ZETRA_E2E_INSIDE:-}" ]; then
  ZETRA_E2E_INSIDE=1 QT_QPA_PLATFORM=xcb exec timeout 30 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

work=$(mktemp -d)
cp "$program" "$work/zetra"   # the settings file goes beside the executable: keep it out of the build
# A data folder of its own: one program runs per data folder, and a user's own program may be running.
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"

QT_LOGGING_RULES="zetra.*.info=true" timeout 15 "$work/zetra" --simulator >"$work/log" 2>&1 &
runner=$!
trap 'kill "$runner" 2>/dev/null || true; rm -rf "$work"' EXIT

for _ in $(seq 1 100); do
  grep -q "sensor set up: nominal 50 Nm, decimal point 2" "$work/log" && break
  sleep 0.1
done

# A second start on the same data folder is refused and brings the first one's window up.
second_status=0
second=$(LC_ALL=C.UTF-8 timeout 10 "$work/zetra" --simulator 2>&1) || second_status=$?

# The titles of the program's top-level windows, read in UTF-8.
titles=""
for window in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
  if LC_ALL=C.UTF-8 xprop -id "$window" WM_CLASS 2>/dev/null | grep -q '"zetra"'; then
    titles+="$(LC_ALL=C.UTF-8 xprop -id "$window" -notype _NET_WM_NAME)"$'\n'
  fi
done

kill "$runner" 2>/dev/null || true
wait "$runner" 2>/dev/null || true

cat "$work/log"
echo "window titles:"
echo "$titles"
grep -q "sensor found at index 0" "$work/log"
grep -q "sensor set up: nominal 50 Nm, decimal point 2" "$work/log"
grep -q 'connection state: "running"' "$work/log"
echo "second start ($second_status): $second"
[ "$second_status" -eq 0 ]
grep -q "Программа уже запущена" <<<"$second"
grep -q "a second start asked for the window" "$work/log"
if grep -qi "error escaped" "$work/log"; then exit 1; fi
# Exactly the caption, nothing appended by the toolkit.
grep -qxF '_NET_WM_NAME = " ЗЕТРА (USB) - Контроль нагрузки"' <<<"$titles"
echo "set-up seen"
