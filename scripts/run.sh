#!/usr/bin/env bash
# Builds the program and starts it on the built-in simulated sensor.
# Without a display (a server, a container) it runs under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh run
# Only the program: the tests and benchmarks need packages of their own (scripts/test.sh).
cmake --preset default -DZETRA_BUILD_TESTS=OFF -DZETRA_BUILD_BENCH=OFF >/dev/null
cmake --build --preset default --target zetra

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running under xvfb-run." >&2
  exec xvfb-run -a -s "-screen 0 1280x800x24" build/bin/zetra --simulator "$@"
fi
exec build/bin/zetra --simulator "$@"
