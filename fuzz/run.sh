#!/bin/sh
# Builds the fuzz targets with clang and runs one of them for a while.
# usage: fuzz/run.sh [TARGET] [SECONDS]     (default: object_stream for 300 seconds)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
target=${1:-object_stream}
seconds=${2:-300}
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DHYX_FUZZ=ON -DHYX_BUILD_GUI=OFF \
    -DHYX_BUILD_TESTS=OFF -DHYX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target "fuzz_$target"
corpus="$build/corpus-$target"
mkdir -p "$corpus"
seeds="$root/tests/fixtures/$target"
[ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
cd "$build"
exec "./fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 "$corpus"
