// The chart's picture: reduced traces paint the same pixels as every point, and the cairo
// back end writes readable image files (or fails with a reason).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "chart/cairo_painter.h"
#include "chart/chart_error.h"
#include "chart/plot_canvas.h"
#include "chart/trace_reduction.h"
#include "temp_dir.h"

using namespace hyx::chart;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<PointD> noisyWave(int n, double noiseAmplitude) {
    std::vector<PointD> pts;
    unsigned seed = 12345;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double noise = ((seed >> 16) % 1000) / 1000.0 - 0.5;
        pts.push_back({i * 0.01, std::sin(i * 0.0005) * 40 + noise * noiseAmplitude +
                                     (i % 977 == 0 ? 30 : 0)});
    }
    return pts;
}

bool samePixels(CairoPainter& a, CairoPainter& b) {
    const std::uint8_t* pa = a.pixels();
    const std::uint8_t* pb = b.pixels();
    const int h = static_cast<int>(a.height()), w = static_cast<int>(a.width());
    for (int y = 0; y < h; ++y)
        if (std::memcmp(pa + y * a.stride(), pb + y * b.stride(), static_cast<std::size_t>(w) * 4))
            return false;
    return true;
}

}  // namespace

TEST(ChartReduction, ReducedMarkersPaintTheSamePicture) {
    const ClipRect clip{40, 30, 700, 500};
    const PointD scale{0.7, -5}, shift{40, 280};
    struct Case {
        double size, noise;
        std::size_t atMost;
    } cases[] = {{1, 0, 10000}, {2, 0, 10000}, {1, 6, 30000}};
    for (const auto& c : cases) {
        const auto pts = noisyWave(100000, c.noise);
        const double size = c.size;
        const double half = 2.5 * size, d = 5 * size;
        auto full = CairoPainter::image(800, 600), reduced = CairoPainter::image(800, 600);
        std::vector<PointD> all;
        for (const auto& p : pts)
            all.push_back({std::trunc(scale.x * p.x + shift.x - half),
                           std::trunc(scale.y * p.y + shift.y - half)});
        std::vector<PointD> kept;
        std::vector<std::uint64_t> scratch;
        reduceMarkers(pts, scale, shift, half, d, clip, kept, scratch);
        EXPECT_LE(kept.size(), c.atMost) << size;
        for (auto* p : {full.get(), reduced.get()}) {
            p->setClip(clip.x, clip.y, clip.w, clip.h);
            p->setPen({0, 0, 255}, 1, PenStyle::Solid);
            p->setBrush({0, 0, 255});
        }
        full->drawMarkers(all, d);
        reduced->drawMarkers(kept, d);
        EXPECT_TRUE(samePixels(*full, *reduced)) << size;
    }
}

// Thousands of markers in one call (painted as the union of the marker's copies) paint the
// pixels the same markers paint drawn one at a time, at the clip's edges too.
TEST(ChartReduction, ManyMarkersPaintAsEachDrawnAlone) {
    const ClipRect clip{40, 30, 700, 500};
    for (const double size : {1.0, 2.0}) {
        const double half = 2.5 * size, d = 5 * size;
        const auto pts = noisyWave(60000, 20);
        std::vector<PointD> kept;
        std::vector<std::uint64_t> scratch;
        reduceMarkers(pts, {0.7, -5}, {20, 300}, half, d, clip, kept, scratch);
        ASSERT_GE(kept.size(), 5000u) << size;
        auto together = CairoPainter::image(800, 600), alone = CairoPainter::image(800, 600);
        for (auto* p : {together.get(), alone.get()}) {
            p->clear(kWhite);
            p->setClip(clip.x, clip.y, clip.w, clip.h);
            p->setPen({0, 128, 0}, 1, PenStyle::Solid);
            p->setBrush({0, 128, 0});
        }
        together->drawMarkers(kept, d);
        for (const auto& c : kept) alone->drawMarkers({c}, d);
        EXPECT_TRUE(samePixels(*together, *alone)) << size;
    }
}

// Per run of points in one pixel column: its first and last point and a lowest and a highest
// one are kept, in their order along the line, and nothing else.
TEST(ChartReduction, PolylineKeepsEveryColumnsFirstLastAndExtremes) {
    struct Case {
        const char* what;
        std::vector<PointD> line;
        std::vector<double> keptYs;
    } cases[] = {
        {"one point", {{3.5, 2}}, {2}},
        {"one point per column", {{0.5, 1}, {1.5, 9}, {2.5, 4}}, {1, 9, 4}},
        {"min before max", {{0.1, 5}, {0.2, 1}, {0.3, 2}, {0.7, 9}, {0.9, 4}}, {5, 1, 9, 4}},
        {"max before min", {{0.1, 5}, {0.2, 9}, {0.3, 7}, {0.6, 1}, {0.9, 4}}, {5, 9, 1, 4}},
        {"first and last are the extremes", {{0.1, 0}, {0.4, 3}, {0.6, 2}, {0.9, 8}}, {0, 8}},
        {"a flat column", {{1.2, 3}, {1.3, 3}, {1.4, 3}}, {3, 3}},
        {"negative columns", {{-0.9, 1}, {-0.5, 7}, {-0.1, 2}, {0.1, 5}}, {1, 7, 2, 5}},
        {"a gap splits a column",
         {{0.1, 5}, {0.3, 1}, {NAN, NAN}, {0.5, 9}, {0.8, 2}},
         {5, 1, 9, 2}},
        {"the line comes back to a column",
         {{0.2, 1}, {0.4, 6}, {1.5, 3}, {0.6, 8}, {0.7, 0}, {0.9, 2}},
         {1, 6, 3, 8, 0, 2}},
    };
    for (const auto& c : cases) {
        const auto r = reducePolyline(c.line);
        std::vector<double> ys;
        for (const auto& p : r) ys.push_back(p.y);
        EXPECT_EQ(ys, c.keptYs) << c.what;
    }

    // A long noisy line: at most four points per column, and each column's first, last,
    // lowest and highest value among them.
    const auto wave = noisyWave(20000, 8);
    std::vector<PointD> line;
    for (const auto& p : wave) line.push_back({p.x * 3, p.y});  // about 33 points a column
    const auto r = reducePolyline(line);
    EXPECT_LE(r.size(), 4 * 601u);
    std::size_t k = 0;
    for (std::size_t i = 0; i < line.size();) {
        const double col = std::floor(line[i].x);
        double lo = line[i].y, hi = line[i].y;
        std::size_t j = i;
        for (; j < line.size() && std::floor(line[j].x) == col; ++j) {
            lo = std::min(lo, line[j].y);
            hi = std::max(hi, line[j].y);
        }
        std::vector<double> kept;
        for (; k < r.size() && std::floor(r[k].x) == col; ++k) kept.push_back(r[k].y);
        ASSERT_FALSE(kept.empty()) << col;
        EXPECT_LE(kept.size(), 4u) << col;
        EXPECT_EQ(kept.front(), line[i].y) << col;
        EXPECT_EQ(kept.back(), line[j - 1].y) << col;
        EXPECT_EQ(*std::min_element(kept.begin(), kept.end()), lo) << col;
        EXPECT_EQ(*std::max_element(kept.begin(), kept.end()), hi) << col;
        i = j;
    }
    EXPECT_EQ(k, r.size());
}

TEST(ChartImages, RasterFilesByFormat) {
    hyx::testsupport::TempDir dir;
    auto p = CairoPainter::image(320, 200);
    p->setPen({255, 0, 0}, 1, PenStyle::Solid);
    p->drawLine(0, 0, 319, 199);
    p->setFont({10, false});
    p->drawText("Weight", 10, 10);
    struct Case {
        const char* name;
        ImageFormat format;
        std::string magic;
    } cases[] = {
        {"c.png", ImageFormat::Png, "\x89PNG"},
        {"c.bmp", ImageFormat::Bmp, "BM"},
        {"c.jpg", ImageFormat::Jpeg, "\xFF\xD8\xFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatFromExtension(c.name), c.format);
        p->writeImage(dir.file(c.name), c.format);
        const std::string bytes = readAll(dir.file(c.name));
        EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic) << c.name;
    }
    const std::string bmp = readAll(dir.file("c.bmp"));
    ASSERT_GE(bmp.size(), 54u);
    std::int32_t w = 0, h = 0;
    std::memcpy(&w, bmp.data() + 18, 4);
    std::memcpy(&h, bmp.data() + 22, 4);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(bmp.size(), 54u + 320 * 3 * 200);
    EXPECT_FALSE(formatFromExtension("chart.gif").has_value());
    EXPECT_EQ(formatFromExtension("RUN1.JPG"), ImageFormat::Jpeg);
}

TEST(ChartImages, UnwritableFolderFailsWithTheReason) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    hyx::testsupport::TempDir dir;
    const std::string locked = dir.file("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    auto p = CairoPainter::image(100, 100);
    for (auto f : {ImageFormat::Png, ImageFormat::Bmp, ImageFormat::Jpeg}) {
        try {
            p->writeImage(locked + "/chart.img", f);
            ADD_FAILURE() << "written into a read-only folder";
        } catch (const ChartError& e) {
            EXPECT_NE(std::string(e.what()).find("chart.img"), std::string::npos) << e.what();
        }
    }
    auto pdf = CairoPainter::pdf(locked + "/chart.pdf", 100, 100);
    EXPECT_THROW(pdf->finish(), ChartError);
    chmod(locked.c_str(), 0755);
}

TEST(ChartImages, DocumentsAreWrittenOnFinish) {
    hyx::testsupport::TempDir dir;
    PlotCanvas chart;
    for (const char* name : {"c.svg", "c.pdf"}) {
        auto p = std::string(name) == "c.svg" ? CairoPainter::svg(dir.file(name), 600, 400)
                                              : CairoPainter::pdf(dir.file(name), 600, 400);
        chart.setPainter(p.get());
        GraphicsList l;
        PlotGraphics g;
        g.xLabel = "Cumulative Time (hr)";
        g.yLabel = "Weight";
        g.format = "%.2f";
        g.objects.push_back(std::make_shared<PolyMarkersDeluxe>(
            std::vector<std::vector<PointD>>{{{0, 1}, {1, 2}, {2, 1.5}}}, MarkerAttributes{}));
        l.axes.push_back(g);
        chart.xAxisType = "Cumulative Time (hr)";
        chart.Draw(l);
        chart.setPainter(nullptr);
        p->finish();
        const std::string bytes = readAll(dir.file(name));
        EXPECT_NE(bytes.find(std::string(name) == "c.svg" ? "<svg" : "%PDF"), std::string::npos);
    }
}
