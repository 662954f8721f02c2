#!/usr/bin/env bash
# Builds the desktop program and starts it with the bundled sample test. Without a display it
# runs under xvfb-run, saves a screenshot of the main window and exits.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${HYX_BUILD_DIR:-build}"
echo "run-desktop: configuring $build/"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "run-desktop: compiling the desktop program (two jobs)"
cmake --build "$build" -j2 --target hygrana hyx_help_book
sample="$PWD/resources/samples/sample.hyx"
if [ -n "${DISPLAY:-}" ]; then
    exec "$build/hygrana" "$sample"
fi
shot="$PWD/$build/hygrana-main-window.png"
echo "run-desktop: no display; running under xvfb-run"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/hygrana" --screenshot "$shot" "$sample"
echo "run-desktop: screenshot saved to $shot"
