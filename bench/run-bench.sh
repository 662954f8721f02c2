#!/bin/sh
# Builds the benchmarks (Release, in their own build folder) and prints their ratios with goals:
#   open + process + table/series vs Python's pickle.loads of the same file,
#   the desktop program opening that file to a painted grid vs pickle.loads,
#   a 5,000-record download from hyx-sim vs the 115200-baud line's limit,
#   the chart of that file drawn at 1600x900 vs the chart of a 1,000-record file (and the
#   hover search time on the large one),
#   the table export of that file to .xls and .xlsx against our own .csv export of it (one run
#   each, with their peak memory),
# and whole processes side by side, each the best of several runs, against one whole-process
# reference (python3 reading the file and calling pickle.loads on it): `hyxtool table --format
# csv`, `hyxtool info`, the desktop program from start to a painted grid and exit, and the
# window's Select All + Calculate Models (timed inside the program) against `hyxtool fit`.
# The 100,000-record test file is made inside the build folder on the first run. The desktop
# program runs under xvfb-run when there is no DISPLAY, with a scratch data folder.
set -eu

usage() {
    echo "usage: bench/run-bench.sh [--quick] [BUILD_DIR]"
    echo "  --quick    skip the download benchmark (about 40 s of real time)"
    echo "  BUILD_DIR  build folder (default: build-bench beside the sources)"
}

here=$(cd "$(dirname "$0")/.." && pwd)
quick=0
build=""
for a in "$@"; do
    case $a in
    --quick) quick=1 ;;
    -h | --help) usage; exit 0 ;;
    -*) usage >&2; exit 2 ;;
    *) build=$a ;;
    esac
done
build=${build:-"$here/build-bench"}
desktopRuns=3
processRuns=5

targets="bench_open_process bench_chart_render hygrana hyxtool"
[ $quick -eq 1 ] || targets="$targets bench_download_speed hyx-sim"
echo "== building $targets in $build (Release)"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DHYX_BUILD_GUI=ON \
    -DHYX_BUILD_BENCH=ON >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j2 --target $targets >/dev/null
cd "$build"
file="$build/big.hyx"

# Pulls the first number after a line's label out of a benchmark's output.
field() {
    printf "%s\n" "$1" | sed -n "s|^$2[^0-9]*\([0-9][0-9.]*\).*|\1|p" | head -n 1
}

echo "== open + process vs pickle.loads"
openOut=$(./bench/bench_open_process "$file" 100000) || openOut=""
printf '%s\n' "$openOut"
ours=$(field "$openOut" "open + table + series:")
pickle=$(field "$openOut" "pickle.loads:")
openRatio=$(field "$openOut" "ratio ours/pickle:")

echo "== chart render at 1600x900: 100,000 records vs 1,000 records, and the hover search"
chartOut=$(./bench/bench_chart_render "$file" "$build/chart-small.hyx") || chartOut=""
printf '%s\n' "$chartOut"
chartBig=$(field "$chartOut" "render large:")
chartRatio=$(field "$chartOut" "ratio large/small:")
hoverTime=$(field "$chartOut" "hover search:")

echo "== desktop open to a painted grid (best of $desktopRuns)"
home="$build/bench-home"  # run logs and settings of these runs stay here
mkdir -p "$home"
if [ -n "${DISPLAY:-}" ]; then set -- ./hygrana; else set -- xvfb-run -a ./hygrana; fi
desktop=""
i=0
while [ $i -lt $desktopRuns ]; do
    i=$((i + 1))
    t=$(XDG_DATA_HOME="$home" timeout 300 "$@" --bench-open "$file" 2>/dev/null | tail -n 1) || t=""
    case $t in
    [0-9]*) echo "run $i: $t s"
            desktop=$(awk -v a="$desktop" -v b="$t" 'BEGIN { print (a == "" || b < a) ? b : a }') ;;
    *) echo "run $i failed: ${t:-no time printed} (run log in $home)" ;;
    esac
done
desktopRatio=""
if [ -n "$desktop" ] && [ -n "$pickle" ]; then
    desktopRatio=$(awk -v a="$desktop" -v b="$pickle" 'BEGIN { printf "%.2f", a / b }')
fi

# Wall-clock seconds of one run of a command, its output discarded.
seconds() {
    s0=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || return 1
    s1=$(date +%s.%N)
    awk -v a="$s0" -v b="$s1" 'BEGIN { printf "%.4f", b - a }'
}

# Best of processRuns runs of a whole process.
best() {
    b=""
    n=0
    while [ $n -lt $processRuns ]; do
        n=$((n + 1))
        t=$(seconds "$@") || { echo ""; return 0; }
        b=$(awk -v a="$b" -v c="$t" 'BEGIN { print (a == "" || c < a) ? c : a }')
    done
    echo "$b"
}

ratio() {
    if [ -n "$1" ] && [ -n "$2" ]; then awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; fi
}

echo "== whole processes (best of $processRuns)"
pyRef=$(best /usr/bin/python3 -c "import pickle, sys
pickle.loads(open(sys.argv[1], 'rb').read().replace(b'\\r\\n', b'\\n'), encoding='latin1')" "$file")
echo "python3 reading + pickle.loads: ${pyRef:-failed} s"
tableTime=$(best ./hyxtool table --format csv "$file")
echo "hyxtool table --format csv:    ${tableTime:-failed} s"
infoTime=$(best ./hyxtool info "$file")
echo "hyxtool info:                  ${infoTime:-failed} s"
fitTime=$(best ./hyxtool fit "$file")
echo "hyxtool fit:                   ${fitTime:-failed} s"
if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "peak memory of hyxtool table: %M KB" ./hyxtool table --format csv "$file" \
        2>&1 >/dev/null | tail -n 1
fi
tableRatio=$(ratio "$tableTime" "$pyRef")

echo "== table export (one run each)"
exportDir="$build/bench-export"
mkdir -p "$exportDir"
csvTime=$(seconds ./hyxtool export "$file" -o "$exportDir/big.csv") || csvTime=""
xlsTime=$(seconds ./hyxtool export "$file" -o "$exportDir/big.xls") || xlsTime=""
xlsxTime=$(seconds ./hyxtool export "$file" -o "$exportDir/big.xlsx") || xlsxTime=""
echo "hyxtool export .csv:           ${csvTime:-failed} s"
echo "hyxtool export .xls:           ${xlsTime:-failed} s"
echo "hyxtool export .xlsx:          ${xlsxTime:-failed} s"
# Peak resident memory in MB of one export.
peakMb() {
    [ -x /usr/bin/time ] || return 0
    /usr/bin/time -f "%M" ./hyxtool export "$file" -o "$1" 2>&1 >/dev/null | tail -n 1 |
        awk '/^[0-9]+$/ { printf "%.0f", $1 / 1024 }'
}
xlsPeak=$(peakMb "$exportDir/big.xls")
xlsxPeak=$(peakMb "$exportDir/big.xlsx")
echo "peak memory .xls / .xlsx:      ${xlsPeak:-?} MB / ${xlsxPeak:-?} MB"
xlsRatio=$(ratio "$xlsTime" "$csvTime")
xlsxRatio=$(ratio "$xlsxTime" "$csvTime")
infoRatio=$(ratio "$infoTime" "$pyRef")

# The desktop program as a whole process (start, open, painted grid, exit), and the window's
# fit timed inside it; all runs share one display.
desktopScript='
n=0
while [ $n -lt "$1" ]; do
    n=$((n + 1))
    s0=$(date +%s.%N)
    ./hygrana --bench-open "$2" >/dev/null 2>&1 || { echo "open failed"; continue; }
    s1=$(date +%s.%N)
    awk -v a="$s0" -v b="$s1" "BEGIN { printf \"open %.4f\\n\", b - a }"
    t=$(./hygrana --bench-fit "$2" 2>/dev/null | tail -n 1)
    echo "fit $t"
done'
if [ -n "${DISPLAY:-}" ]; then set -- sh -c; else set -- xvfb-run -a sh -c; fi
procOut=$(XDG_DATA_HOME="$home" timeout 900 "$@" "$desktopScript" sh "$desktopRuns" "$file") \
    || procOut=""
minOf() {
    printf '%s\n' "$procOut" | awk -v k="$1" '$1 == k && $2 ~ /^[0-9]/ {
        if (m == "" || $2 < m) m = $2 } END { print m }'
}
desktopProc=$(minOf open)
windowFit=$(minOf fit)
echo "hygrana start to painted grid to exit: ${desktopProc:-failed} s"
echo "window Select All + Calculate Models:  ${windowFit:-failed} s (inside the program)"
desktopProcRatio=$(ratio "$desktopProc" "$pyRef")
fitRatio=$(ratio "$windowFit" "$fitTime")

download=""
downloadRatio=""
if [ $quick -eq 0 ]; then
    echo "== download vs the line's limit"
    downOut=$(./bench/bench_download_speed 5000) || downOut=""
    printf '%s\n' "$downOut"
    download=$(field "$downOut" "download")
    downloadRatio=$(field "$downOut" "ratio")
fi

# row LABEL MEASURED RATIO OP GOAL [SKIPPED]
row() {
    if [ -n "${6:-}" ]; then
        verdict="skipped"
    elif [ -z "$3" ]; then
        verdict="FAILED"
    else
        verdict=$(awk -v r="$3" -v op="$4" -v g="$5" \
            'BEGIN { ok = op == "<=" ? r <= g : r >= g; print ok ? "met" : "MISSED" }')
    fi
    printf '%-34s %10s %8s %3s %-5s %s\n' "$1" "${2:+$2 s}" "${3:--}" "$4" "$5" "$verdict"
}

echo
printf '%-34s %10s %8s %9s %s\n' "benchmark" "time" "ratio" "goal" ""
row "open + process vs pickle.loads" "$ours" "$openRatio" "<=" 1.0
row "desktop open vs pickle.loads" "$desktop" "$desktopRatio" "<=" 2.0
row "table csv vs python process" "$tableTime" "$tableRatio" "<=" 0.5
row "info vs python process" "$infoTime" "$infoRatio" "<=" 0.5
row "desktop process vs python process" "$desktopProc" "$desktopProcRatio" "<=" 0.5
row "window fit vs hyxtool fit" "$windowFit" "$fitRatio" "<=" 1.5
row "chart render 100k vs 1k records" "$chartBig" "$chartRatio" "<=" 2.0
printf '%-34s %10s\n' "chart hover search (100k records)" "${hoverTime:+$hoverTime s}"
row "xls export vs our csv export" "$xlsTime" "$xlsRatio" "<=" 1.5
printf '%-34s %10s %8s %9s %s\n' "xlsx export vs our csv export" "${xlsxTime:+$xlsxTime s}" \
    "${xlsxRatio:--}" "" "(no goal)"
for m in "xls:$xlsPeak" "xlsx:$xlsxPeak"; do
    mb=${m#*:}
    verdict=$( [ -n "$mb" ] && [ "$mb" -lt 150 ] && echo met || echo MISSED)
    printf '%-34s %10s %8s %3s %-5s %s\n' "${m%%:*} export peak memory" "${mb:+$mb MB}" "-" "<" \
        "150MB" "$verdict"
done
if [ $quick -eq 1 ]; then
    row "download vs wire limit" "" "" ">=" 0.9 skipped
else
    row "download vs wire limit" "$download" "$downloadRatio" ">=" 0.9
fi
[ -n "$openRatio" ] && [ -n "$desktopRatio" ] && [ -n "$tableRatio" ] && [ -n "$infoRatio" ] &&
    [ -n "$desktopProcRatio" ] && [ -n "$fitRatio" ] && [ -n "$chartRatio" ] && [ -n "$xlsRatio" ] &&
    { [ $quick -eq 1 ] || [ -n "$downloadRatio" ]; }
