#!/bin/sh
# Builds and runs the open/process benchmark in a build folder (default: build).
# The 100,000-record test file is made inside the build folder on the first run.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target bench_open_process
cd "$build"
./bench/bench_open_process "$build/big.hyx" 100000
