#!/usr/bin/env bash
# Installs what is missing, checks the formatting (clang-format), builds with warnings as errors
# and runs every test. The unit tests run a second time in a core-only build with the address and
# undefined-behaviour sanitizers (build-asan/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
scripts/build.sh -DHYX_WERROR=ON
echo "run-tests: unit tests under the sanitizers"
HYX_BUILD_DIR=build-asan scripts/build.sh -DCMAKE_BUILD_TYPE=Debug -DHYX_SANITIZE=ON -DHYX_BUILD_GUI=OFF \
  -DHYX_BUILD_BENCH=OFF -DHYX_WERROR=ON
(
  cd build-asan
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  export LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest -L unit -j2 --output-on-failure --timeout 900
)
# The fuzz targets, with the same sanitizers, for a bounded time from the fixed seed files.
echo "run-tests: fuzz targets under the sanitizers"
HYX_FUZZ_SEED=1 fuzz/run.sh object_stream 90
HYX_FUZZ_SEED=1 fuzz/run.sh record_parser 45
echo "run-tests: running ctest"
(cd build && ctest -j2 --output-on-failure --timeout 900)
# The core, the command-line programs and their tests build and pass without wxWidgets.
echo "run-tests: core without the desktop layer"
HYX_BUILD_DIR=build-core scripts/build.sh -DHYX_BUILD_GUI=OFF -DHYX_BUILD_BENCH=OFF -DHYX_WERROR=ON
(cd build-core && ctest -j2 --output-on-failure --timeout 900)
