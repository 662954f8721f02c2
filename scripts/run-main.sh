#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: a summary of the bundled sample test,
# then the desktop program on it (under Xvfb with a screenshot when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
sample="resources/samples/sample.hyx"
echo "run-main: hyxtool info $sample"
build/hyxtool info "$sample"
echo "run-main: hyxtool fit $sample"
build/hyxtool fit "$sample"
echo "run-main: starting the desktop program"
exec scripts/run-desktop.sh
