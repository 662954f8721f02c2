// The chart without a display: ranges, ticks, layout, hit test, pan and zoom, hover search and
// label, and the traces built from the refresh's series.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart/axis_ranges.h"
#include "chart/chart_content.h"
#include "chart/chart_error.h"
#include "chart/chart_layout.h"
#include "chart/colour.h"
#include "chart/plot_canvas.h"
#include "chart/pointer_state.h"
#include "chart/ticks.h"
#include "model/quantities.h"
#include "model/time_base.h"
#include "tools/isotherm_file.h"

using namespace hyx;
using namespace hyx::chart;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();

// A surface that draws nothing and measures text as 5 pixels per character at 10 points.
class MeasuringPainter : public Painter {
public:
    MeasuringPainter(double w, double h) : w_(w), h_(h) {}
    double w_, h_;
    Font font;
    int markerCalls = 0;
    double width() const override { return w_; }
    double height() const override { return h_; }
    void clear(Colour) override {}
    void setPen(Colour, double, PenStyle) override {}
    void setBrush(Colour) override {}
    void setNoBrush() override {}
    void drawLine(double, double, double, double) override {}
    void drawPolyline(const std::vector<PointD>&) override {}
    void drawRectangle(double, double, double, double) override {}
    void drawCircle(double, double, double) override {}
    void drawMarkers(const std::vector<PointD>&, double) override { ++markerCalls; }
    void drawCheckBox(double, double, double, bool) override { ++checkBoxes; }
    int checkBoxes = 0;
    void setFont(const Font& f) override { font = f; }
    void setTextColour(Colour) override {}
    void setTextBackground(const Colour*) override {}
    TextSize textExtent(std::string_view text) override {
        return {static_cast<double>(text.size()) * 5 * font.points / 10, 13 * font.points / 10};
    }
    void drawText(std::string_view, double, double) override {}
    void drawRotatedText(std::string_view, double, double, double) override {}
    void setClip(double, double, double, double) override {}
    void resetClip() override {}
};

TracePtr trace(std::vector<PointD> pts, int outputID = 0, std::string legend = "t") {
    MarkerAttributes a;
    a.legend = std::move(legend);
    a.size = 1;
    return std::make_shared<PolyMarkersDeluxe>(std::vector<std::vector<PointD>>{std::move(pts)}, a,
                                               0, outputID);
}

GraphicsList axesOf(std::vector<std::vector<TracePtr>> axes) {
    GraphicsList l;
    for (auto& a : axes) {
        PlotGraphics g;
        g.objects = std::move(a);
        g.xLabel = "Cumulative Time (hr)";
        g.yLabel = "axis";
        g.format = "%.2f";
        l.axes.push_back(std::move(g));
    }
    return l;
}

// A chart of three axes on an 800 x 600 surface, numeric x axis 1000 .. 1100 (points every
// unit, or every 50 units when sparse).
struct ThreeAxes {
    MeasuringPainter painter{800, 600};
    PlotCanvas chart;
    explicit ThreeAxes(int every = 1) {
        chart.setPainter(&painter);
        chart.xAxisType = "Cumulative Time (hr)";
        std::vector<PointD> a, b, c;
        for (int i = 0; i <= 100; i += every) {
            a.push_back({1000.0 + i, 0.1 + 0.008 * i});
            b.push_back({1000.0 + i, 100.0 + i});
            c.push_back({1000.0 + i, -5.0 + 0.1 * i});
        }
        chart.Draw(axesOf({{trace(a, 0)}, {trace(b, 2)}, {trace(c, 3)}}));
        chart.dirtyZoom = true;
        chart.Redraw();
        chart.Redraw();
    }
    Range x() const { return *chart.last_draw->x; }
    Range y(int i) const { return (*chart.last_draw->y)[i]; }
    PointD plotCentre() const {
        const auto& L = *chart.layout();
        const double top = L.y[0].hi * L.yScale[0] + L.yShift[0];
        return {(chart.axes_starts[0] + chart.plotEnd) / 2, (top + chart.x_axis_start) / 2};
    }
};

}  // namespace

TEST(ChartRanges, MinIntervalRule) {
    struct Case {
        double lo, hi;
        bool time;
        Range want;
    } cases[] = {
        {1, 3, false, {1, 3}},     {3, 1, false, {1, 3}},        {-inf, 2, false, {1.5, 2.5}},
        {2, inf, true, {-58, 62}}, {nan_, 4, false, {3.5, 4.5}}, {5, 5, true, {-55, 65}},
        {5, 5, false, {4.5, 5.5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(minInterval(c.lo, c.hi, c.time), c.want) << c.lo << " " << c.hi;
    }
}

TEST(ChartRanges, StackedBandsAndConstantQuantity) {
    // Three axes stacked: axis i's data fill band i of four from the bottom.
    GraphicsList l =
        axesOf({{trace({{0, 0}, {1, 10}})}, {trace({{0, 5}, {1, 6}})}, {trace({{0, -1}, {1, 1}})}});
    auto ys = generateYRanges(l, false, false);
    ASSERT_EQ(ys.size(), 3u);
    const double lows[] = {0, 5, -1}, highs[] = {10, 6, 1};
    for (int i = 0; i < 3; ++i) {
        const double fLo = (lows[i] - ys[i].lo) / ys[i].span();
        const double fHi = (highs[i] - ys[i].lo) / ys[i].span();
        EXPECT_NEAR(fLo, i / 4.0, 1e-12);
        EXPECT_GT(fHi, fLo);
        EXPECT_LE(fHi, (i + 1) / 4.0);
    }
    // Overlapping axes keep their own interval; a constant one is widened.
    GraphicsList flat = axesOf({{trace({{0, 7}, {10, 7}})}});
    EXPECT_EQ(generateYRanges(flat, true, true)[0], (Range{-53, 67}));
    EXPECT_EQ(generateYRanges(flat, true, false)[0], (Range{6.5, 7.5}));
    EXPECT_EQ(generateXRange(flat, false), (Range{0, 10}));
}

TEST(ChartRanges, AbsurdRangesAndRangeText) {
    const std::vector<Range> okY{{0, 1}};
    for (const bool time : {true, false}) {
        EXPECT_TRUE(rangesAcceptable({0, 10}, okY, time));
        EXPECT_FALSE(rangesAcceptable({0, 0.0005}, okY, time));
        EXPECT_FALSE(rangesAcceptable({0, 2e9}, okY, time));
        EXPECT_FALSE(rangesAcceptable({2153567991, 2153567999}, okY, time));
        EXPECT_FALSE(rangesAcceptable({0, 10}, {{0, 1}, {3, 3.0001}}, time));
        EXPECT_TRUE(rangesAcceptable({0, 10}, {{-5, -1}}, time));
    }
    // Only a time axis must start at 0 or later; water potential lies below 0.
    EXPECT_FALSE(rangesAcceptable({-1, 10}, okY, true));
    EXPECT_TRUE(rangesAcceptable({-300, -10}, okY, false));

    EXPECT_EQ(parseRangeText("(10, 2)"), (Range{10, 2}));
    EXPECT_EQ(parseRangeText("(0.100, 0.900)"), (Range{0.1, 0.9}));
    EXPECT_EQ(parseRangeText("[-1,+2]"), (Range{-1, 2}));
    for (const char* bad : {"", "()", "(1)", "(a, 2)", "(1, 2, 3)", "(1,)", "(nan, 1)"})
        EXPECT_FALSE(parseRangeText(bad).has_value()) << bad;
}

TEST(ChartTicks, NumericTicksAndFormats) {
    auto x = numericTicks({0, 70});
    ASSERT_EQ(x.size(), 8u);
    EXPECT_EQ(x.front().value, 0);
    EXPECT_EQ(x.back().value, 70);
    EXPECT_EQ(formatTickValue("%.2f", x[1].value), "10.00");

    auto y = numericTicks({0.1, 0.9}, "%.4f");
    ASSERT_EQ(y.size(), 9u);
    EXPECT_EQ(y.front().label, "0.1000");
    EXPECT_EQ(y.back().label, "0.9000");

    struct Case {
        Range r;
        double grid;
        const char* format;
    } cases[] = {
        {{0, 7}, 1, "%1.0f"},       {{0, 700}, 100, "%2.0f"},  {{0, 14}, 2, "%1.0f"},
        {{0, 0.35}, 0.05, "%4.2f"}, {{0, 7e6}, 1e6, "%+7.1e"}, {{0, 7e-6}, 1e-6, "%+7.1e"},
    };
    for (const auto& c : cases) {
        TickGrid g = tickGrid(c.r);
        EXPECT_NEAR(g.grid, c.grid, c.grid * 1e-9) << c.r.hi;
        EXPECT_EQ(g.format, c.format) << c.r.hi;
    }
    // The display range drops ticks unless none would remain.
    auto some = numericTicks({0, 10}, "%.0f", DisplayRange{2.0, std::nullopt});
    EXPECT_EQ(some.front().label, "2");
    auto all = numericTicks({0, 10}, "%.0f", DisplayRange{50.0, std::nullopt});
    EXPECT_EQ(all.size(), 6u);  // every 2
}

TEST(ChartTicks, TimeSteps) {
    struct Case {
        double needed, step;
    } cases[] = {{30, 60},
                 {60, 120},
                 {11250, 21600},
                 {6171, 7200},
                 {86399, 86400},
                 {3e5, 604800},
                 {31449599, 31449600},
                 {31449600, 314496000},
                 {4e8, 104 * 604800.0}};
    for (const auto& c : cases) EXPECT_EQ(timeTickStep(c.needed), c.step) << c.needed;
    // A day on 700 pixels with "12:00 AM" about 50 pixels wide: every two hours.
    EXPECT_EQ(timeTickStep(50 / (700.0 / 86400)), 7200);

    auto ticks = timeTickValues({100, 110}, 60);
    ASSERT_EQ(ticks.size(), 1u);  // one even beyond the upper end
    EXPECT_EQ(ticks[0], 120);
    EXPECT_EQ(timeTickValues({0, 7200}, 3600).size(), 3u);

    EXPECT_EQ(timeTickLines("05 Mar 2014 02:00 PM"),
              (std::vector<std::string>{"05 Mar", "2014", "02:00 PM"}));
    EXPECT_EQ(timeTickLines("05 Mar 2014 14:00"),
              (std::vector<std::string>{"05 Mar", "2014", "14:00"}));
}

TEST(ChartColours, TraceTints) {
    struct Case {
        int index;
        Colour colour;
    } cases[] = {{0, {0, 0, 255}},     {1, {178, 178, 255}}, {2, {127, 127, 255}},
                 {3, {76, 76, 255}},   {4, {229, 229, 255}}, {5, {242, 242, 255}},
                 {12, {242, 242, 255}}};
    for (const auto& c : cases) EXPECT_EQ(genTraceColor("blue", c.index), c.colour) << c.index;
    EXPECT_EQ(genTraceColor("red", 4), (Colour{255, 229, 229}));
    EXPECT_EQ(genTraceColor("Gold", 1), (Colour{239, 216, 193}));
    for (const auto& name : traceBaseColours()) EXPECT_TRUE(namedColour(name)) << name;
    EXPECT_EQ(traceBaseColours()[1], "red");
    EXPECT_THROW(colourFromName("no such colour"), ChartError);
    MarkerAttributes a;
    EXPECT_THROW(a.set("shape", "circle"), ChartError);
    a.set("colour", "lime green");
    EXPECT_EQ(a.fill(), (Colour{50, 204, 50}));
}

TEST(ChartLayout, TooSmallAreaDrawsNothingUntilWidened) {
    MeasuringPainter p(250, 400);
    PlotCanvas chart;
    chart.setPainter(&p);
    chart.Draw(axesOf({{trace({{0, 1}, {10, 2}})}}));
    ASSERT_TRUE(chart.last_draw);
    EXPECT_FALSE(chart.last_draw->hasRanges());
    EXPECT_FALSE(chart.layout());
    p.w_ = 700;
    chart.OnSize();
    ASSERT_TRUE(chart.last_draw->hasRanges());
    EXPECT_EQ(*chart.last_draw->x, (Range{0, 10}));
}

TEST(ChartLayout, LegendColumnsAndGeometry) {
    // Eight traces whose legends are 140 pixels wide (in the legend font) on 600 pixels:
    // entries of 180 pixels in three columns, three rows.
    MeasuringPainter p(600, 500);
    PlotCanvas chart;
    chart.setPainter(&p);
    std::vector<TracePtr> ts;
    for (int i = 0; i < 8; ++i) ts.push_back(trace({{0, 1}, {1, 2}}, 0, std::string(40, 'a' + i)));
    chart.Draw(axesOf({ts}));
    EXPECT_EQ(chart.numLegendCols, 3);
    ASSERT_EQ(chart.legendBoxes.size(), 8u);
    EXPECT_EQ(chart.legendBoxes[4].x, 200 + 10);
    EXPECT_EQ(chart.legendBoxes[4].y, 6 + 13);
    EXPECT_EQ(chart.legendBoxes[7].y, 6 + 2 * 13);
    EXPECT_NEAR(chart.startPlotY, 6 + 3 * 13, 1e-9);
    EXPECT_GT(chart.layout()->top, chart.startPlotY);

    ThreeAxes t;
    ASSERT_EQ(t.chart.axes_starts.size(), 3u);
    EXPECT_EQ(t.chart.axes_starts[1], t.chart.plotEnd);
    EXPECT_EQ(t.chart.axes_starts[2], t.chart.plotEnd + t.chart.yaxis_width);
    EXPECT_NEAR(t.chart.plotEnd + 2 * t.chart.yaxis_width, 800, 1e-9);
}

// Layout cases on narrow and small charts: every text where it is measured to fit.
TEST(ChartLayout, AxesFromMeasuredTextOnNarrowCharts) {
    const auto measure = [](const Font& f, std::string_view t) {
        return TextSize{static_cast<double>(t.size()) * 5 * f.points / 10, 13 * f.points / 10};
    };
    struct Case {
        double width;
        int axes;
        bool time;
    } cases[] = {{800, 6, false}, {480, 6, false}, {320, 6, true},
                 {300, 1, false}, {510, 2, true},  {240, 1, false}};
    for (const auto& k : cases) {
        std::vector<std::vector<TracePtr>> axes;
        for (int a = 0; a < k.axes; ++a) axes.push_back({trace({{0, 0.5}, {90000, 9.5}})});
        GraphicsList list = axesOf(axes);
        LayoutRequest r;
        r.width = k.width;
        r.height = 400;
        r.x = {0, 90000};  // 25 hours
        r.y.assign(static_cast<std::size_t>(k.axes), Range{0, 10});
        r.timeAxis = k.time;
        r.timeFormat = [](std::int64_t t) { return quorToAsciiClean(t); };
        const ChartLayout L = computeLayout(list, r, measure);
        const std::string name = std::to_string(int(k.width)) + "/" + std::to_string(k.axes);
        EXPECT_GE(L.plotWidth(), minimumPlotWidth(k.width) - 1e-9) << name;
        // Shown strips fit on the surface; dropped ones lie beyond it.
        for (int a = 1; a < k.axes; ++a) {
            if (L.axisShown[a]) {
                EXPECT_LE(L.axisX[a] + L.stripWidth, k.width + 1e-9) << name << " axis " << a;
            } else {
                EXPECT_GT(L.axisX[a], k.width) << name << " axis " << a;
            }
        }
        // The rotated y label ends before the widest tick label starts.
        const Font tick{kTickFont, false};
        double widest = 0;
        for (const auto& t : L.yTicks[0]) widest = std::max(widest, measure(tick, t.label).width);
        EXPECT_LE(L.primaryLabelX + measure({kLabelFont, false}, "axis").height,
                  L.left - 3 - widest + 1e-9)
            << name;
        // Data at the range ends keep a whole marker inside the frame.
        const PointD lo = L.toScreen({0, 0}, 0), hi = L.toScreen({90000, 10}, 0);
        EXPECT_GE(lo.x - L.left, 2.5) << name;
        EXPECT_GE(L.right - hi.x, 2.5) << name;
        EXPECT_GE(L.bottom - lo.y, 2.5) << name;
        EXPECT_GE(hi.y - L.top, 2.5) << name;
        // Several x ticks, also for 25 hours of absolute time on about 500 pixels.
        EXPECT_GE(L.xTicks.size(), k.width >= 480 ? 4u : 3u) << name;
        // Neighbouring numeric x tick labels never touch.
        for (std::size_t i = 1; i < L.xTicks.size() && !k.time; ++i) {
            const double gap = (L.xTicks[i].value - L.xTicks[i - 1].value) * L.xScale;
            const double halves = (measure(tick, L.xTicks[i].label).width +
                                   measure(tick, L.xTicks[i - 1].label).width) /
                                  2;
            EXPECT_GT(gap, halves) << name << " tick " << i;
        }
        // The last x tick label is not cut at the right edge.
        if (!L.xTicks.empty() && !k.time) {
            const Tick& last = L.xTicks.back();
            const double sx = last.value * L.xScale + L.xShift;
            EXPECT_LE(sx + measure(tick, last.label).width / 2, k.width + 1e-9) << name;
        }
    }
}

TEST(ChartInteraction, NegativeRangesOnlyOffTimeAxes) {
    // Water potential as the principal axis lies below 0: zoom, pan and a typed range work;
    // on a time axis the x range still stays at 0 or above.
    for (const bool time : {false, true}) {
        MeasuringPainter p(800, 600);
        PlotCanvas chart;
        chart.setPainter(&p);
        chart.xAxisType = time ? "Cumulative Time (hr)" : "Water Potential (MPa)";
        chart.Draw(axesOf({{trace({{-300, 0.1}, {-10, 0.9}})}}));
        chart.specifyPeriod(-250, -50);
        EXPECT_EQ(*chart.last_draw->x == (Range{-250, -50}), !time) << time;
        if (time) continue;
        const Range y0 = (*chart.last_draw->y)[0];
        const auto& L = *chart.layout();
        const PointD mid{(L.left + L.right) / 2, (L.top + L.bottom) / 2};
        chart.ZoomIn(mid, {ClickArea::All, -1});
        EXPECT_NEAR(chart.last_draw->x->span(), 100, 1e-6);
        EXPECT_NEAR((*chart.last_draw->y)[0].span(), y0.span() / 2, 1e-9);
        const Range x1 = *chart.last_draw->x;
        chart.pan(mid, {mid.x + 40, mid.y}, {ClickArea::All, -1});
        EXPECT_LT(chart.last_draw->x->lo, x1.lo);
    }
}

TEST(ChartRender, PrintedChartHasNoCheckBoxesAndKeepsTheScreenState) {
    ThreeAxes t;
    t.chart.last_draw->list.axes[1].objects[0]->visible = false;
    t.chart.Redraw();
    const auto boxes = t.chart.legendBoxes.size();
    const double scale = t.chart.layout()->xScale;
    t.painter.checkBoxes = 0;
    t.chart.Redraw();
    EXPECT_EQ(t.painter.checkBoxes, 3);
    MeasuringPainter print(800, 600);
    ASSERT_TRUE(t.chart.renderPrinted(print));
    EXPECT_EQ(print.checkBoxes, 0);
    EXPECT_EQ(t.chart.legendBoxes.size(), boxes);
    EXPECT_EQ(t.chart.layout()->xScale, scale);
    // A printed chart written without a window leaves hidden traces out of its legend.
    t.chart.printed = true;
    t.chart.Redraw();
    EXPECT_EQ(t.chart.legendBoxes.size(), 2u);
    EXPECT_EQ(t.painter.checkBoxes, 3);
}

TEST(ChartInteraction, PointerStates) {
    using M = PointerState::Motion;
    struct Step {
        char event;  // 'd' press, 'm' motion with the button, 'h' motion without, 'u' release
        PointD at;
        M::Kind motion = M::None;
    };
    struct Case {
        const char* name;
        PointerState::Mode mode;
        std::vector<Step> steps;
        bool click;
        bool box;
    } cases[] = {
        {"click", PointerState::Mode::Pan, {{'d', {10, 10}}, {'u', {11, 10}}}, true, false},
        {"pan",
         PointerState::Mode::Pan,
         {{'d', {10, 10}}, {'m', {20, 10}, M::Pan}, {'m', {30, 15}, M::Pan}, {'u', {30, 15}}},
         false,
         false},
        {"box",
         PointerState::Mode::Box,
         {{'d', {10, 10}}, {'m', {40, 30}, M::BoxChanged}, {'u', {50, 40}}},
         false,
         true},
        {"hover", PointerState::Mode::Box, {{'h', {5, 5}, M::Hover}}, false, false},
    };
    for (const auto& c : cases) {
        PointerState s;
        s.setMode(c.mode);
        PointerState::Release last;
        for (const auto& st : c.steps) {
            if (st.event == 'd') s.press(st.at);
            if (st.event == 'm' || st.event == 'h') {
                const M m = s.motion(st.at, st.event == 'm');
                EXPECT_EQ(m.kind, st.motion) << c.name;
                if (m.kind == M::BoxChanged) {
                    EXPECT_TRUE(s.rubberBand()) << c.name;
                }
            }
            if (st.event == 'u') last = s.release(st.at);
        }
        EXPECT_EQ(last.click, c.click) << c.name;
        EXPECT_EQ(last.box.has_value(), c.box) << c.name;
        EXPECT_FALSE(s.rubberBand()) << c.name;
        EXPECT_EQ(s.state(), PointerState::State::Rest) << c.name;
    }
    // A pan step runs from the previous position, not from the press.
    PointerState s;
    s.press({0, 0});
    s.motion({10, 0}, true);
    const M m = s.motion({25, 0}, true);
    EXPECT_EQ(m.from.x, 10);
    EXPECT_EQ(m.to.x, 25);
}

TEST(ChartInteraction, HitTest) {
    ThreeAxes t;
    auto& c = t.chart;
    const double mid = t.plotCentre().y;
    EXPECT_EQ(c.GetClickAxis({400, c.startPlotY - 5}).kind, ClickArea::Legend);
    EXPECT_EQ(c.GetClickAxis({400, c.x_axis_start + 5}).kind, ClickArea::X);
    EXPECT_EQ(c.GetClickAxis({c.axes_starts[0] + 5, mid}).kind, ClickArea::All);
    EXPECT_EQ(c.GetClickAxis({c.axes_starts[0] - 5, mid}), (ClickArea{ClickArea::Axis, 0}));
    EXPECT_EQ(c.GetClickAxis({c.axes_starts[1] + 5, mid}), (ClickArea{ClickArea::Axis, 1}));
    EXPECT_EQ(c.GetClickAxis({c.axes_starts[2] + 5, mid}), (ClickArea{ClickArea::Axis, 2}));
}

TEST(ChartInteraction, ZoomAboutThePointer) {
    struct Case {
        const char* name;
        bool in;
        int area;  // -2 all, -1 x, k axis
        double xFactor;
        double yFactor[3];
    } cases[] = {
        {"in over the plot", true, -2, 0.5, {0.5, 0.5, 0.5}},
        {"out over the plot", false, -2, 2, {2, 2, 2}},
        {"in over the x axis", true, -1, 0.5, {1, 1, 1}},
        {"in over y axis 1", true, 1, 1, {1, 0.5, 1}},
    };
    for (const auto& k : cases) {
        ThreeAxes t;
        const PointD at = t.plotCentre();
        const Range x0 = t.x();
        const Range y0[3] = {t.y(0), t.y(1), t.y(2)};
        const PointD u0 = t.chart.PositionScreenToUser(at, 0);
        ClickArea area = k.area == -2   ? ClickArea{ClickArea::All, -1}
                         : k.area == -1 ? ClickArea{ClickArea::X, -1}
                                        : ClickArea{ClickArea::Axis, k.area};
        std::vector<std::string> statuses;
        t.chart.publishStatus = [&](const Status& s) {
            statuses.push_back(s.busy ? s.text : "(ready)");
        };
        if (k.in)
            t.chart.ZoomIn(at, area);
        else
            t.chart.ZoomOut(at, area);
        EXPECT_NEAR(t.x().span(), x0.span() * k.xFactor, 1e-9) << k.name;
        if (k.xFactor != 1) {
            EXPECT_NEAR((t.x().lo + t.x().hi) / 2, u0.x, 1e-9) << k.name;
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(t.y(i).span(), y0[i].span() * k.yFactor[i], 1e-9) << k.name << i;
        EXPECT_EQ(statuses.front(), "Zoom...");
        EXPECT_EQ(statuses.back(), "(ready)");
    }
    // Below an x span of 0.001 the ranges stay.
    ThreeAxes t;
    t.chart.specifyPeriod(1010, 1010.0015);
    const Range before = t.x();
    t.chart.ZoomIn(t.plotCentre(), {ClickArea::All, -1});
    EXPECT_EQ(t.x(), before);
}

TEST(ChartInteraction, PanByDragging) {
    {
        ThreeAxes t;
        t.chart.specifyPeriod(1020, 1060);
        const Range x0 = t.x(), y1 = t.y(1);
        PointD a = t.plotCentre(), b{a.x + 40, a.y + 30};
        t.chart.pan(a, b, {ClickArea::All, -1});
        EXPECT_LT(t.x().lo, x0.lo);
        EXPECT_NEAR(t.x().span(), x0.span(), 1e-9);
        EXPECT_GT(t.y(1).lo, y1.lo);  // dragging down shows higher values
    }
    {
        ThreeAxes t;
        t.chart.specifyPeriod(1020, 1060);
        const Range y0 = t.y(0), y2 = t.y(2);
        const PointD a{t.chart.axes_starts[2] + 5, t.plotCentre().y};
        t.chart.pan(a, {a.x, a.y - 25}, {ClickArea::Axis, 2});
        EXPECT_EQ(t.y(0), y0);
        EXPECT_LT(t.y(2).lo, y2.lo);
    }
    {
        // At x = 0 a drag to the right cannot move the range below 0; vertical still applies.
        ThreeAxes t;
        t.chart.specifyPeriod(0, 100);
        const Range x0 = t.x(), y0 = t.y(0);
        PointD a = t.plotCentre();
        t.chart.pan(a, {a.x + 50, a.y + 20}, {ClickArea::All, -1});
        EXPECT_EQ(t.x(), x0);
        EXPECT_NE(t.y(0), y0);
    }
}

TEST(ChartInteraction, ResizeKeepsTheDataScale) {
    ThreeAxes t;
    const double before = t.chart.layout()->xScale;
    const Range x0 = t.x();
    t.painter.w_ = 1000;
    t.chart.OnSize();
    EXPECT_GT(t.x().span(), x0.span());
    EXPECT_NEAR(t.chart.layout()->xScale, before, 1e-9);
}

TEST(ChartInteraction, HoverSearchAndLabel) {
    ThreeAxes t(50);
    auto& c = t.chart;
    int published = 0;
    TooltipRequest last;
    Subscription sub(topics::buildTooltip, [&](const TooltipRequest& r) {
        ++published;
        last = r;
    });
    const TracePtr tr = c.last_draw->list.axes[0].objects[0];
    const PointD p = tr->toScreen(tr->line_groups[0][1]);
    struct Case {
        double dx;
        bool label;
    } cases[] = {{8, true}, {12, false}};
    for (const auto& k : cases) {
        published = 0;
        c.OnMotion({p.x + k.dx, p.y}, false);
        c.OnHoverTimer();
        EXPECT_EQ(published, k.label ? 1 : 0) << k.dx;
    }
    c.OnMotion({p.x + 8, p.y}, false);
    c.OnHoverTimer();
    ASSERT_EQ(published, 1);
    EXPECT_EQ(last.point.x, 1050);
    EXPECT_EQ(last.xAxisType, "Cumulative Time (hr)");
    EXPECT_EQ(last.trace->outputID, 0);

    // The label is drawn and its axis emphasised; a hidden trace never gets one.
    HoverMarker m;
    m.outputID = 0;
    m.pointX = last.point.x;
    m.pointY = last.point.y;
    m.text = hoverLabelText(c.xAxisType, last.point, 0, {});
    c.UpdateTooltip(m);
    EXPECT_EQ(c.bold_axis, 0);
    c.ClearTooltip();
    EXPECT_EQ(c.bold_axis, -1);
    c.toggleVisibility(tr);
    published = 0;
    c.OnMotion({p.x + 1, p.y}, false);
    c.OnHoverTimer();
    EXPECT_FALSE(c.lastClosestPoint && c.lastClosestPoint->trace == tr);
}

TEST(ChartInteraction, LegendClickTogglesTheTrace) {
    ThreeAxes t;
    auto& c = t.chart;
    const LegendBox b = c.legendBoxes[1];
    const PointD at{b.x + 5, b.y + 5};
    EXPECT_EQ(c.GetClickAxis(at).kind, ClickArea::Legend);
    c.OnMotion(at, false);
    EXPECT_EQ(c.bold_axis, 1);  // hovering the entry emphasises its axis
    c.OnLeftDown(at);
    c.OnLeftUp(at);
    EXPECT_FALSE(b.trace->visible);
    c.OnLeftDown(at);
    c.OnLeftUp(at);
    EXPECT_TRUE(b.trace->visible);
    // No pan and no zoom in the legend band.
    const Range x0 = t.x();
    c.ZoomIn(at, c.GetClickAxis(at));
    c.pan(at, {at.x + 30, at.y}, c.GetClickAxis(at));
    EXPECT_EQ(t.x(), x0);
}

TEST(ChartHoverLabel, TextByAxisType) {
    struct Case {
        const char* axis;
        PointD point;
        int outputID;
        const char* text;
    } cases[] = {
        {"Cumulative Time (hr)", {12.3449, 0.50123}, WATERACT, " 0.5012Aw (12.34 hrs) "},
        {"Water Activity", {0.5, 12.34}, WEIGHTMG, " 12.3mg (0.5000 Aw) "},
        {"Water Potential (MPa)", {-3.14159, 2.5}, PERMC, " 2.50% mc (-3.14 MPa) "},
        {"Something", {1, 1}, PERDMDT, " 1.000% dm/dt (1.00) "},
        {"Absolute Time", {409321604, 0.25}, WATERACT, " 0.2500Aw (20 Dec 2012 12:26 PM) "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hoverLabelText(c.axis, c.point, c.outputID, {}), c.text) << c.axis;
}

namespace {

RefreshData refresh(int documents, bool models = false) {
    RefreshData r;
    for (int j = 0; j < documents; ++j) {
        DrawnDocument d;
        d.key = "/data/run" + std::to_string(j + 1) + (models ? ".isotherm" : ".hyx");
        auto& s = d.series.series;
        s["ctimes"] = {0, 1, 2};
        s["timestamps"] = {409321604, 409325204, 409328804};
        s["Water Activity"] = {0.1, 0.2, 0.3};
        s["Water Potential (MPa)"] = {-300, -200, -150};
        s["Weight"] = {100, nan_, 102};
        s["% dm/dt"] = {inf, 0.1, 0.2};
        if (models) {
            s["DLP"] = {1, 2, 3};
            s["GAB"] = {1.5, 2.5, nan_};
            s["BET"] = {nan_, 2, nan_};
        }
        r.plots.push_back(std::move(d));
    }
    return r;
}

std::vector<std::string> yLabels(const ChartContent& c) {
    std::vector<std::string> out;
    for (const auto& a : c.list.axes) out.push_back(a.yLabel);
    return out;
}

}  // namespace

TEST(ChartContentTest, AxesTracesAndColours) {
    ViewState view;
    {
        ChartContent c = buildChartContent(refresh(2), view);
        EXPECT_EQ(yLabels(c), (std::vector<std::string>{"Water Activity", "Water Potential (MPa)",
                                                        "Weight", "% dm/dt"}));
        const auto& aw = c.list.axes[0].objects;
        ASSERT_EQ(aw.size(), 2u);
        EXPECT_EQ(aw[0]->attr.legend, "Water Activity (run1)");
        EXPECT_EQ(aw[1]->attr.legend, "Water Activity (run2)");
        EXPECT_EQ(aw[1]->attr.colour, genTraceColor("blue", 1));
        EXPECT_EQ(c.list.axes[2].objects[0]->pointCount(), 2u);        // the NaN weight is dropped
        EXPECT_EQ(c.list.axes[3].objects[0]->line_groups[0][0].y, 0);  // +inf drawn at 0
        EXPECT_EQ(c.list.axes[2].format, "%.2f");
        EXPECT_EQ(c.list.axes[0].format, "%.4f");
    }
    {
        view.setAxisSelections({WATERACT, WEIGHTMG});
        ChartContent c = buildChartContent(refresh(1), view);
        EXPECT_EQ(c.axisColours[1], colourFromName("red"));
        EXPECT_EQ(c.list.axes[1].objects[0]->outputID, WEIGHTMG);
    }
    {
        view.principalAxis = "Absolute Time";
        RefreshData r = refresh(1);
        r.plots[0].series.series.erase("timestamps");
        EXPECT_EQ(buildChartContent(r, view).missingData, "Missing data for 'Absolute Time'");
        view.principalAxis = "Cumulative Time (hr)";
        r.plots[0].series.series["ctimes"].clear();
        EXPECT_TRUE(buildChartContent(r, view).missingData.has_value());
    }
}

TEST(ChartContentTest, ModelCurvesShareOneAxis) {
    ViewState view;
    view.principalAxis = "Water Activity";
    struct Case {
        std::vector<int> axes;
        std::size_t modelTraces;  // 0: no model axis
    } cases[] = {
        {{WATERACT, DLP, GAB, BET}, 3},
        {{WATERACT, DLP, GAB}, 0},
        {{WATERACT, GAB, BET}, 2},
    };
    for (const auto& k : cases) {
        view.setAxisSelections(k.axes);
        ChartContent c = buildChartContent(refresh(1, true), view);
        const bool hasModel = !c.list.axes.empty() && c.list.axes.back().yLabel == kModelAxisLabel;
        EXPECT_EQ(hasModel, k.modelTraces > 0);
        if (hasModel) {
            EXPECT_EQ(c.list.axes.back().objects.size(), k.modelTraces);
            // The model axis takes the colour of the first model series.
            EXPECT_EQ(c.axisColours[c.list.axes.size() - 1], colourFromName("red"));
        }
    }
}

TEST(ChartContentTest, MoistureAxisCarriesTheIsothermsBasis) {
    // The desktop chart, its saved images and hyxtool chart all draw this content.
    const std::string dry = TEST_DATA_DIR "/isotherm/numpy_written.isotherm";  // no basis key
    const std::string wet = TEST_DATA_DIR "/isotherm/wet_basis.isotherm";
    const std::map<std::string, ValuePtr> open = {{dry, GetData(dry)}, {wet, GetData(wet)}};
    ViewState view;
    view.principalAxis = "Water Activity";
    view.setAxisSelections({WATERACT, PERMC});
    const struct {
        std::string current;
        bool multiple;
        const char* label;
    } cases[] = {{wet, false, "% Moisture Content (wb)"},
                 {dry, false, "% Moisture Content (db)"},
                 {wet, true, "% Moisture Content (wb/db)"}};
    for (const auto& k : cases) {
        view.viewMultipleIsotherms = k.multiple;
        const RefreshData data = buildTableAndSeries(open, k.current, view);
        EXPECT_EQ(yLabels(buildChartContent(data, view)).back(), k.label) << k.current;
        if (!k.multiple) {
            EXPECT_EQ(data.labels[7], k.label);  // the grid says the same
        }
    }
}

TEST(ChartContentTest, VisibilityKeptAcrossRefreshes) {
    MeasuringPainter p(900, 600);
    PlotCanvas chart;
    chart.setPainter(&p);
    ViewState view;
    ASSERT_FALSE(drawPlot(chart, refresh(1), view, true, true));
    chart.last_draw->list.axes[2].objects[0]->visible = false;  // Weight off
    const Range x0 = *chart.last_draw->x;
    view.setAxisSelections({WATERACT, WEIGHTMG});
    ASSERT_FALSE(drawPlot(chart, refresh(1), view, true, false));
    EXPECT_FALSE(chart.last_draw->list.axes[1].objects[0]->visible);
    EXPECT_EQ(*chart.last_draw->x, x0);
    EXPECT_EQ(genVisibilities(chart).at("Weight"), std::vector<bool>{false});
    // With two documents the axis has another number of traces: shown again.
    view.viewMultipleIsotherms = true;
    ASSERT_FALSE(drawPlot(chart, refresh(2), view, true, true));
    EXPECT_TRUE(chart.last_draw->list.axes[1].objects[0]->visible);
}
