#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: hyxtool on the bundled sample test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
sample="resources/samples/sample.hyx"
echo "run-main: hyxtool info $sample"
build/hyxtool info "$sample"
echo "run-main: hyxtool fit $sample"
build/hyxtool fit "$sample"
