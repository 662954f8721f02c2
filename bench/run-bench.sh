#!/bin/sh
# Builds the benchmarks (Release, in their own build folder) and prints their measurements
# against their goals. Exits non-zero when a goal is missed or a measurement failed.
#
# The main goals are whole processes on a test of 1,000,000 DVS records, medians of runs that
# alternate with the reference (python3 reading the file and calling pickle.loads on it):
#   `hyxtool table --format csv` and `--format json` against the reference, and their peak
#   memory; `hyxtool export` to .xls of that file (peak memory); the .xlsx export of a
#   100,000-record test against our .xls export of it; the desktop program opening the large
#   test to a painted grid and its Select All + Calculate Models (both timed inside the
#   program, which prints them); `hyxtool fit` and `hyxtool info` (no goal).
# Also: open + process in one process against pickle.loads, the chart drawing of 100,000
# records against 1,000, and a 5,000-record download from hyx-sim against the line's limit.
# The test files are made inside the build folder on the first run. The desktop program runs
# under xvfb-run when there is no DISPLAY, with a scratch data folder.
set -eu

usage() {
    echo "usage: bench/run-bench.sh [--quick] [--runs N] [BUILD_DIR]"
    echo "  --quick    skip the download benchmark (about 40 s of real time)"
    echo "  --runs N   alternated runs of each whole process (default 5)"
    echo "  BUILD_DIR  build folder (default: build-bench beside the sources)"
}

here=$(cd "$(dirname "$0")/.." && pwd)
quick=0
build=""
runs=5
while [ $# -gt 0 ]; do
    case $1 in
    --quick) quick=1 ;;
    --runs) shift; runs=${1:?--runs needs a number} ;;
    -h | --help) usage; exit 0 ;;
    -*) usage >&2; exit 2 ;;
    *) build=$1 ;;
    esac
    shift
done
build=${build:-"$here/build-bench"}
desktopRuns=3

targets="bench_open_process bench_chart_render hygrana hyxtool"
[ $quick -eq 1 ] || targets="$targets bench_download_speed hyx-sim"
echo "== building $targets in $build (Release)"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DHYX_BUILD_GUI=ON \
    -DHYX_BUILD_BENCH=ON >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j2 --target $targets >/dev/null
cd "$build"
file="$build/big-1m.hyx"      # 1,000,000 records
file100k="$build/big.hyx"     # 100,000 records (also the chart benchmark's file)
scratch="$build/bench-out"
mkdir -p "$scratch"

# Pulls the first number after a line's label out of a benchmark's output.
field() {
    printf "%s\n" "$1" | sed -n "s|^$2[^0-9]*\([0-9][0-9.]*\).*|\1|p" | head -n 1
}
ratio() {
    if [ -n "$1" ] && [ -n "$2" ]; then awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; fi
}
median() {  # of the numbers given as arguments
    printf '%s\n' "$@" | grep -E '^[0-9.]+$' | sort -g |
        awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# Wall-clock seconds of one run of a command, its output discarded; empty on failure.
seconds() {
    s0=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || return 0
    s1=$(date +%s.%N)
    awk -v a="$s0" -v b="$s1" 'BEGIN { printf "%.4f", b - a }'
}
# Peak resident memory in MB of one run of a command.
peakMb() {
    [ -x /usr/bin/time ] || return 0
    /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -n 1 |
        awk '/^[0-9]+$/ { printf "%.0f", $1 / 1024 }'
}

echo "== open + process in one process vs pickle.loads (1,000,000 records)"
openOut=$(./bench/bench_open_process "$file" 1000000) || openOut=""
printf '%s\n' "$openOut"
ours=$(field "$openOut" "open + table + series:")
openRatio=$(field "$openOut" "ratio ours/pickle:")
./bench/bench_open_process "$file100k" 100000 >/dev/null || true

echo "== chart render at 1600x900: 100,000 records vs 1,000 records, and the hover search"
chartOut=$(./bench/bench_chart_render "$file100k" "$build/chart-small.hyx") || chartOut=""
printf '%s\n' "$chartOut"
chartBig=$(field "$chartOut" "render large:")
chartRatio=$(field "$chartOut" "ratio large/small:")
hoverTime=$(field "$chartOut" "hover search:")

echo "== whole processes on 1,000,000 records ($runs alternated runs, medians)"
py="" csv="" json="" fit="" info=""
n=0
while [ $n -lt "$runs" ]; do
    n=$((n + 1))
    t=$(seconds /usr/bin/python3 -c "import pickle, sys
pickle.loads(open(sys.argv[1], 'rb').read().replace(b'\\r\\n', b'\\n'), encoding='latin1')" "$file")
    py="$py $t"
    csv="$csv $(seconds ./hyxtool table --format csv "$file")"
    json="$json $(seconds ./hyxtool table --format json "$file")"
    fit="$fit $(seconds ./hyxtool fit "$file")"
    info="$info $(seconds ./hyxtool info "$file")"
    echo "run $n: python $t s, csv ${csv##* } s, json ${json##* } s, fit ${fit##* } s, info ${info##* } s"
done
# shellcheck disable=SC2086
{ pyRef=$(median $py); csvTime=$(median $csv); jsonTime=$(median $json); fitTime=$(median $fit)
  infoTime=$(median $info); }
csvRatio=$(ratio "$csvTime" "$pyRef")
jsonRatio=$(ratio "$jsonTime" "$pyRef")
fitRatio=$(ratio "$fitTime" "$pyRef")
infoRatio=$(ratio "$infoTime" "$pyRef")
csvPeak=$(peakMb ./hyxtool table --format csv "$file")
jsonPeak=$(peakMb ./hyxtool table --format json "$file")
pyPeak=$(peakMb /usr/bin/python3 -c "import pickle, sys
pickle.loads(open(sys.argv[1], 'rb').read().replace(b'\\r\\n', b'\\n'), encoding='latin1')" "$file")

echo "== table export"
xls1mTime=$(seconds ./hyxtool export "$file" -o "$scratch/big-1m.xls")
xls1mPeak=$(peakMb ./hyxtool export "$file" -o "$scratch/big-1m.xls")
xls="" xlsx=""
n=0
while [ $n -lt 3 ]; do
    n=$((n + 1))
    xls="$xls $(seconds ./hyxtool export "$file100k" -o "$scratch/big.xls")"
    xlsx="$xlsx $(seconds ./hyxtool export "$file100k" -o "$scratch/big.xlsx")"
done
# shellcheck disable=SC2086
{ xlsTime=$(median $xls); xlsxTime=$(median $xlsx); }
xlsxRatio=$(ratio "$xlsxTime" "$xlsTime")
echo "1,000,000 records to .xls: ${xls1mTime:-failed} s, peak ${xls1mPeak:-?} MB"
echo "100,000 records to .xls: ${xlsTime:-failed} s, to .xlsx: ${xlsxTime:-failed} s"

echo "== desktop program on 1,000,000 records (medians of $desktopRuns, timed inside it)"
home="$build/bench-home"  # run logs and settings of these runs stay here
mkdir -p "$home"
desktopScript='
n=0
while [ $n -lt "$1" ]; do
    n=$((n + 1))
    echo "open $(./hygrana --bench-open "$2" 2>/dev/null | tail -n 1)"
    echo "fit $(./hygrana --bench-fit "$2" 2>/dev/null | tail -n 1)"
done'
if [ -n "${DISPLAY:-}" ]; then set -- sh -c; else set -- xvfb-run -a sh -c; fi
procOut=$(XDG_DATA_HOME="$home" timeout 900 "$@" "$desktopScript" sh "$desktopRuns" "$file") \
    || procOut=""
printf '%s\n' "$procOut"
# shellcheck disable=SC2046
{ desktopOpen=$(median $(printf '%s\n' "$procOut" | awk '$1 == "open" { print $2 }'))
  windowFit=$(median $(printf '%s\n' "$procOut" | awk '$1 == "fit" { print $2 }')); }

download=""
downloadRatio=""
if [ $quick -eq 0 ]; then
    echo "== download vs the line's limit"
    downOut=$(./bench/bench_download_speed 5000) || downOut=""
    printf '%s\n' "$downOut"
    download=$(field "$downOut" "download")
    downloadRatio=$(field "$downOut" "ratio")
fi

missed=0
# row LABEL MEASURED UNIT VALUE OP GOAL  (VALUE is compared with GOAL; "-" GOAL: no goal)
row() {
    if [ "$6" = "-" ]; then
        verdict=""
    elif [ -z "$4" ]; then
        verdict="FAILED"; missed=1
    else
        verdict=$(awk -v r="$4" -v op="$5" -v g="$6" \
            'BEGIN { ok = op == "<=" ? r <= g : op == "<" ? r < g : r >= g; print ok ? "met" : "MISSED" }')
        [ "$verdict" = met ] || missed=1
    fi
    printf '%-40s %12s %8s %3s %-6s %s\n' "$1" "${2:+$2 $3}" "${4:--}" "$5" "$6" "$verdict"
}

echo
printf '%-40s %12s %8s %10s %s\n' "benchmark (1,000,000 records unless said)" "measured" "value" "goal" ""
printf '%-40s %12s\n' "python3 read + pickle.loads (reference)" "${pyRef:+$pyRef s}"
row "hyxtool table --format csv / reference" "$csvTime" s "$csvRatio" "<=" 1.0
row "hyxtool table --format json / reference" "$jsonTime" s "$jsonRatio" "<=" 1.3
row "hyxtool table csv peak memory (MB)" "$csvPeak" MB "$csvPeak" "<" 250
row "hyxtool table json peak memory (MB)" "$jsonPeak" MB "$jsonPeak" "<" 250
printf '%-40s %12s\n' "python3 read + pickle.loads peak memory" "${pyPeak:+$pyPeak MB}"
row "hyxtool export .xls peak memory (MB)" "$xls1mPeak" MB "$xls1mPeak" "<" 400
row ".xlsx / .xls export, 100,000 records" "$xlsxTime" s "$xlsxRatio" "<=" 3.0
row "desktop open to painted grid (s)" "$desktopOpen" s "$desktopOpen" "<" 1.0
row "desktop Select All + Calculate Models (s)" "$windowFit" s "$windowFit" "<" 0.3
row "hyxtool fit / reference" "$fitTime" s "$fitRatio" "" -
row "hyxtool info / reference" "$infoTime" s "$infoRatio" "" -
row "open + process in one process / pickle" "$ours" s "$openRatio" "" -
row "chart render 100k vs 1k records" "$chartBig" s "$chartRatio" "<=" 2.0
printf '%-40s %12s\n' "chart hover search (100,000 records)" "${hoverTime:+$hoverTime s}"
if [ $quick -eq 1 ]; then
    printf '%-40s %12s %8s %3s %-6s %s\n' "download vs wire limit" "" "-" ">=" 0.9 skipped
else
    row "download vs wire limit" "$download" s "$downloadRatio" ">=" 0.9
fi
exit $missed
