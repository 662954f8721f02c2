// The chart's drawing time against the number of records: a 100,000-record test and a
// 1,000-record test drawn at 1600 x 900 (all six quantities, best of several runs each), and
// the hover search on the large file (the first search after a drawing, which builds the
// search index, and the searches after it).
//
// usage: bench_chart_render [BIG_FILE [SMALL_FILE]]
//   The files default to big.hyx (100,000 records) and chart-small.hyx (1,000 records) in the
//   current folder and are made when they do not exist.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench_file.h"
#include "chart/cairo_painter.h"
#include "chart/chart_content.h"
#include "model/object_stream.h"
#include "model/series_builder.h"
#include "support/memory_tuning.h"

namespace {

using namespace hyx;
using Clock = std::chrono::steady_clock;
constexpr int kRuns = 7;
constexpr int kWidth = 1600, kHeight = 900;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

struct Timing {
    double draw = 1e9;    // a new drawing (drawPlot: draw and the two redraws)
    double redraw = 1e9;  // one redraw (what a pan or zoom step costs)
    std::size_t points = 0;
};

Timing timeChart(const std::filesystem::path& path, chart::PlotCanvas& canvas,
                 chart::CairoPainter& picture) {
    ViewState view;
    std::map<std::string, ValuePtr> open{{path.string(), readObjectStreamFile(path)}};
    const RefreshData data = buildTableAndSeries(open, path.string(), view);
    Timing t;
    canvas.setPainter(&picture);
    for (int run = 0; run < kRuns; ++run) {
        const auto t0 = Clock::now();
        chart::drawPlot(canvas, data, view, false, false);
        const auto t1 = Clock::now();
        canvas.Redraw();
        const auto t2 = Clock::now();
        t.draw = std::min(t.draw, seconds(t0, t1));
        t.redraw = std::min(t.redraw, seconds(t1, t2));
    }
    for (const auto& a : canvas.last_draw->list.axes)
        for (const auto& tr : a.objects) t.points += tr->pointCount();
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    hyx::tuneAllocatorForLargeTables();  // as the programs do at start
    const std::filesystem::path big = argc > 1 ? argv[1] : "big.hyx";
    const std::filesystem::path small = argc > 2 ? argv[2] : "chart-small.hyx";
    try {
        for (const auto& [path, n] : {std::pair{big, 100000}, std::pair{small, 1000}})
            if (!std::filesystem::exists(path)) {
                std::printf("making %s with %d records...\n", path.c_str(), n);
                makeBenchFile(path, n);
            }
        auto picture = chart::CairoPainter::image(kWidth, kHeight);
        chart::PlotCanvas bigChart, smallChart;
        const Timing s = timeChart(small, smallChart, *picture);
        const Timing b = timeChart(big, bigChart, *picture);
        std::printf("chart %dx%d, small: %zu points, draw %.4f s, redraw %.4f s\n", kWidth, kHeight,
                    s.points, s.draw, s.redraw);
        std::printf("chart %dx%d, large: %zu points, draw %.4f s, redraw %.4f s\n", kWidth, kHeight,
                    b.points, b.draw, b.redraw);
        std::printf("render large:           %.4f s\n", b.draw);
        std::printf("render small:           %.4f s\n", s.draw);
        std::printf("ratio large/small:      %.2f\n", b.draw / s.draw);

        // Hover: positions across the plot, the first search after a drawing and the rest.
        bigChart.setPainter(picture.get());
        bigChart.Redraw();
        const auto& L = *bigChart.layout();
        const double x0 = bigChart.axes_starts[0], x1 = bigChart.plotEnd;
        const double y0 = L.y[0].hi * L.yScale[0] + L.yShift[0], y1 = bigChart.x_axis_start;
        const auto f0 = Clock::now();
        auto hit = bigChart.GetClosestPoint({(x0 + x1) / 2, (y0 + y1) / 2});
        const auto f1 = Clock::now();
        constexpr int kSearches = 2000;
        int found = hit ? 1 : 0;
        const auto h0 = Clock::now();
        for (int i = 0; i < kSearches; ++i) {
            const double fx = (i * 7919 % 1000) / 1000.0, fy = (i * 104729 % 997) / 997.0;
            found += bigChart.GetClosestPoint({x0 + fx * (x1 - x0), y0 + fy * (y1 - y0)}) ? 1 : 0;
        }
        const auto h1 = Clock::now();
        std::printf("hover first search:     %.4f s (builds the index of the drawing)\n",
                    seconds(f0, f1));
        std::printf("hover search:           %.6f s per search (%d of %d near a point)\n",
                    seconds(h0, h1) / kSearches, found, kSearches + 1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_chart_render: %s\n", e.what());
        return 1;
    }
    return 0;
}
