#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
echo "run-tests: running ctest"
(cd build && ctest -j2 --output-on-failure --timeout 900)
# The core, the command-line programs and their tests build and pass without wxWidgets.
echo "run-tests: core without the desktop layer"
HYX_BUILD_DIR=build-core scripts/build.sh -DHYX_BUILD_GUI=OFF -DHYX_BUILD_BENCH=OFF
(cd build-core && ctest -j2 --output-on-failure --timeout 900)
