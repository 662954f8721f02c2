#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
echo "run-tests: running ctest"
cd build
ctest -j2 --output-on-failure --timeout 900
