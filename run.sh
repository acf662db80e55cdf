#!/usr/bin/env bash
# Sets up everything, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
exec ./build/bin/tomeharbourage "$@"
