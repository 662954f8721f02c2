#!/usr/bin/env bash
# Configures and builds into ./build (or $HYX_BUILD_DIR) with two jobs. Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${HYX_BUILD_DIR:-build}"
launcher=()
if command -v ccache >/dev/null; then
  # Checkouts at the same depth share compiled objects.
  export CCACHE_BASEDIR="$(cd .. && pwd)" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
echo "build: configuring $dir/"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
echo "build: compiling (two jobs)"
cmake --build "$dir" -j2
