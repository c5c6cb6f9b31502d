#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors (preset
# "asan", build-asan/), and runs every test under them. Leaks and undefined behaviour fail the test that
# shows them. The endurance test's virtual shift is one hour here (ZETRA_LONG_RUN_HOURS in the preset):
# unoptimised and instrumented, an hour takes about a minute, so eight would overrun the test's time-out.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan "$@"
