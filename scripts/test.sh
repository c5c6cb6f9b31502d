#!/usr/bin/env bash
# Builds everything and runs every test, then checks the formatting and runs the fuzz targets briefly.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh test
cmake --preset default -DZETRA_BUILD_TESTS=ON -DZETRA_BUILD_BENCH=ON >/dev/null
cmake --build --preset default
ctest --preset default "$@"
./scripts/check-format.sh
./scripts/fuzz.sh 15
