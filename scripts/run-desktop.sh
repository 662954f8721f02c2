#!/usr/bin/env bash
# Builds the desktop program and starts it with the bundled sample test. The instrument
# simulator runs in the background for as long as the program does, and its line is offered
# in the port choice. Without a display it runs under xvfb-run, saves a screenshot of the main
# window and exits.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${HYX_BUILD_DIR:-build}"
echo "run-desktop: configuring $build/"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "run-desktop: compiling the desktop program and the simulator (two jobs)"
cmake --build "$build" -j2 --target hygrana hyx_help_book hyx-sim
sample="$PWD/resources/samples/sample.hyx"

simdir="$(mktemp -d "${TMPDIR:-/tmp}/hyx-desktop-XXXXXX")"
simpid=""
cleanup() {
    if [ -n "$simpid" ]; then
        kill "$simpid" 2>/dev/null || true
        wait "$simpid" 2>/dev/null || true
    fi
    rm -rf "$simdir"
}
trap cleanup EXIT INT TERM

"$build/hyx-sim" --records 300 >"$simdir/sim.out" 2>"$simdir/sim.err" &
simpid=$!
simport=""
for _ in $(seq 1 100); do
    if [ -s "$simdir/sim.out" ]; then
        simport="$(head -n 1 "$simdir/sim.out")"
        break
    fi
    if ! kill -0 "$simpid" 2>/dev/null; then break; fi
    sleep 0.1
done
if [ -n "$simport" ]; then
    echo "run-desktop: simulated instrument on $simport (listed under \"Connect Via\")"
    export HYX_EXTRA_PORTS="$simport${HYX_EXTRA_PORTS:+:$HYX_EXTRA_PORTS}"
else
    echo "run-desktop: the simulator did not start; continuing without it" >&2
    cat "$simdir/sim.err" >&2 || true
fi

if [ -n "${DISPLAY:-}" ]; then
    "$build/hygrana" "$sample"
    exit $?
fi
shot="$PWD/$build/hygrana-main-window.png"
echo "run-desktop: no display; running under xvfb-run"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/hygrana" --screenshot "$shot" "$sample"
echo "run-desktop: screenshot saved to $shot"
