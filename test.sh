#!/usr/bin/env bash
# Sets up everything, builds the program and its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j 2
