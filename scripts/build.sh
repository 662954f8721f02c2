#!/usr/bin/env bash
# Configures and builds into ./build with two jobs. Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "build: configuring build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
echo "build: compiling (two jobs)"
cmake --build build -j2
