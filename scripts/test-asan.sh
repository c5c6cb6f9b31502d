#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors (preset
# "asan", build-asan/), and runs every test under them. Leaks and undefined behaviour fail the test that
# shows them; the virtual shift of the endurance test is one hour here (ZETRA_LONG_RUN_HOURS in the
# preset), since the sanitizers make it about ten times slower.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan "$@"
