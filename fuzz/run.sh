#!/bin/sh
# Builds the fuzz targets with clang and runs one of them for a while.
# usage: fuzz/run.sh [TARGET] [SECONDS]     (default: object_stream for 300 seconds)
# With HYX_FUZZ_SEED set (the test command's sanitizer pass), a run is reproducible: it starts
# from the seed files alone in a fresh corpus, with that random seed, and its exit status
# says whether it found a fault (the crash input lands in build-fuzz/).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
target=${1:-object_stream}
seconds=${2:-300}
build="$root/build-fuzz"
launcher=""
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$(cd "$root/.." && pwd)" CCACHE_NOHASHDIR=1
    launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DHYX_FUZZ=ON -DHYX_BUILD_GUI=OFF \
    -DHYX_BUILD_TESTS=OFF -DHYX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher >/dev/null
cmake --build "$build" -j2 --target "fuzz_$target" >/dev/null
# Seeds: the target's own folder of fixtures; the object stream also takes the probe's inputs.
seeds="$root/tests/fixtures/$target"
extra=""
[ "$target" = object_stream ] && extra="$root/tests/fixtures/probe"
if [ -n "${HYX_FUZZ_SEED:-}" ]; then
    corpus=$(mktemp -d "$build/corpus-$target.XXXXXX")
    trap 'rm -rf "$corpus"' EXIT
    seedOption="-seed=$HYX_FUZZ_SEED"
else
    corpus="$build/corpus-$target"
    mkdir -p "$corpus"
    seedOption=""
fi
for d in "$seeds" $extra; do
    [ -d "$d" ] || continue
    for f in "$d"/*; do
        case "$f" in *.py) continue ;; esac
        [ -f "$f" ] && cp -n "$f" "$corpus"/ 2>/dev/null || true
    done
done
cd "$build"
# shellcheck disable=SC2086
"./fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 $seedOption "$corpus" 2>"$build/fuzz-$target.log" || {
    tail -n 40 "$build/fuzz-$target.log" >&2
    echo "fuzz: fuzz_$target found a fault (see $build/fuzz-$target.log)" >&2
    exit 1
}
grep -E "^stat::number_of_executed_units" "$build/fuzz-$target.log" | sed "s/^/fuzz_$target: /"
