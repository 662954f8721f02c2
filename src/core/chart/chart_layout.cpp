#include "chart/chart_layout.h"

#include <algorithm>
#include <cmath>

namespace hyx::chart {

namespace {

constexpr double kPad = 4;          // between texts and edges
constexpr double kTickLength = 3;   // the tick marks of further y axes
constexpr double kLegendTop = 6;    // above the first legend row
constexpr double kLegendSide = 10;  // left of each legend column
constexpr double kMinWidth = 300, kMinPlotHeight = 100;

Font font(double points, double scale) {
    return {points * scale, false};
}

// The legend entries (positions from the top left) and the bottom of the legend band.
double layoutLegend(const GraphicsList& list, const LayoutRequest& r, const MeasureText& measure,
                    ChartLayout& L) {
    L.legend.clear();
    if (!r.legend || list.empty()) return 0;
    const double scale = list.axes.front().printerScale;
    const Font f = font(kLegendFont, scale);
    double widest = 0, textHeight = 0;
    for (std::size_t a = 0; a < list.size(); ++a)
        for (const auto& t : list.axes[a].objects) {
            if (r.omitHiddenEntries && !t->visible) continue;
            const TextSize s = measure(f, t->attr.legend);
            L.legend.push_back({0, 0, 12, 12, t, static_cast<int>(a), s.width});
            widest = std::max(widest, 24 + s.width + 16);
            textHeight = std::max(textHeight, s.height);
        }
    if (L.legend.empty()) return 0;
    int cols = widest > 0 ? static_cast<int>(std::floor((r.width - kLegendSide) / widest)) : 1;
    cols = std::clamp(cols, 1, static_cast<int>(L.legend.size()));
    L.legendColumns = cols;
    const double rowHeight = std::max(13.0, textHeight + 2);
    const double colWidth = r.width / cols;
    for (std::size_t i = 0; i < L.legend.size(); ++i) {
        const int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        L.legend[i].x = col * colWidth + kLegendSide;
        L.legend[i].y = kLegendTop + row * rowHeight;
    }
    const double rows = std::ceil(static_cast<double>(L.legend.size()) / cols);
    return kLegendTop + rows * rowHeight;
}

double widestLabel(const std::vector<Tick>& ticks, const Font& f, const MeasureText& measure) {
    double w = 0;
    for (const auto& t : ticks) w = std::max(w, measure(f, t.label).width);
    return w;
}

double markerInset(const GraphicsList& list) {
    double half = 0;
    for (const auto& a : list.axes)
        for (const auto& t : a.objects)
            if (t->attr.marker != "none")
                half = std::max(half,
                                t->symExtent(a.printerScale) + t->attr.width * a.printerScale / 2);
    return half > 0 ? std::ceil(half) + 1 : 0;
}

// Labels of the x ticks that fall on the frame.
std::vector<Tick> xTicksOf(const ChartLayout& L, const LayoutRequest& r, const Font& tickFont,
                           const MeasureText& measure) {
    std::vector<Tick> out;
    auto onFrame = [&](double v) {
        const double sx = v * L.xScale + L.xShift;
        return sx >= L.left - 0.5 && sx <= L.right + 0.5;
    };
    if (!(L.x.hi > L.x.lo)) return out;
    if (r.timeAxis) {
        // A label and a gap per step, so neighbouring labels never touch.
        const double needed = (measure(tickFont, "12:00 AM").width + 12) / L.xScale;
        for (double t : timeTickValues(L.x, timeTickStep(needed))) {
            if (!onFrame(t)) continue;
            const auto secs = static_cast<std::int64_t>(std::fabs(t));
            out.push_back({t, r.timeFormat ? r.timeFormat(secs) : std::to_string(secs)});
        }
    } else {
        std::vector<Tick> all;
        double widest = 0;
        for (const auto& t : numericTicks(L.x)) {
            if (!onFrame(t.value)) continue;
            all.push_back({t.value, formatTickValue("%.2f", t.value)});
            widest = std::max(widest, measure(tickFont, all.back().label).width);
        }
        // On a narrow plot every k-th tick, so neighbouring labels never touch.
        std::size_t k = 1;
        if (all.size() > 1) {
            const double spacing = std::fabs(all[1].value - all[0].value) * L.xScale;
            if (spacing > 0) k = static_cast<std::size_t>(std::ceil((widest + 8) / spacing));
        }
        for (std::size_t i = 0; i < all.size(); i += std::max<std::size_t>(k, 1))
            out.push_back(all[i]);
    }
    return out;
}

}  // namespace

MeasureText measureWith(Painter& painter) {
    return [&painter](const Font& f, std::string_view text) {
        painter.setFont(f);
        return painter.textExtent(text);
    };
}

double minimumPlotWidth(double width) {
    return std::max(120.0, 0.4 * width);
}

bool isTimeAxis(std::string_view xAxisType) {
    return xAxisType == "Absolute Time" || xAxisType == "Cumulative Time (hr)";
}

bool roomToDraw(const GraphicsList& list, const LayoutRequest& r, const MeasureText& measure) {
    ChartLayout scratch;
    const double legend = layoutLegend(list, r, measure, scratch);
    return r.width >= kMinWidth && r.height >= legend + kMinPlotHeight;
}

ChartLayout computeLayout(const GraphicsList& list, const LayoutRequest& r,
                          const MeasureText& measure) {
    ChartLayout L;
    L.W = r.width;
    L.H = r.height;
    L.timeAxis = r.timeAxis;
    L.x = r.x;
    L.y = r.y;
    const std::size_t n = list.size();
    if (n == 0) return L;
    const PlotGraphics& primary = list.axes.front();
    const double scale = primary.printerScale;
    const Font labelFont = font(kLabelFont, scale), tickFont = font(kTickFont, scale);

    L.legendBottom = layoutLegend(list, r, measure, L);
    for (std::size_t i = 0; i < n; ++i)
        L.yTicks.push_back(numericTicks(r.y[i], list.axes[i].format, list.axes[i].displayRange));

    // Measured texts: tick labels in the tick font, axis labels in their own fonts.
    const double tickH = measure(tickFont, "0").height;
    L.tickLineHeight = tickH;
    const TextSize xLabel = measure(labelFont, primary.xLabel);
    const TextSize yLabel = measure(labelFont, primary.yLabel.empty() ? "0" : primary.yLabel);
    const double widestPrimary = widestLabel(L.yTicks[0], tickFont, measure);
    double widestExtra = 0, extraLabelH = 0;
    for (std::size_t k = 1; k < n; ++k) {
        widestExtra = std::max(widestExtra, widestLabel(L.yTicks[k], tickFont, measure));
        extraLabelH = std::max(extraLabelH, measure(tickFont, list.axes[k].yLabel).height);
    }

    // Left: the rotated y label, then the tick labels right-aligned against the axis line.
    L.primaryLabelX = kPad;
    L.left = kPad + (primary.yLabel.empty() ? 0 : yLabel.height + kPad) + widestPrimary + 3;
    // Further axes: tick, gap, tick labels, gap, rotated label, gap.
    L.stripWidth = kTickLength + 3 + widestExtra + kPad + extraLabelH + kPad;
    // Right: room for half the last x tick label (refined below once the ticks are known).
    const double halfXLabel = measure(tickFont, r.timeAxis ? "12:00 AM" : "0000.00").width / 2;
    double right = r.width - std::max(kPad, halfXLabel);
    std::size_t shown = n - 1;
    const double minPlot = minimumPlotWidth(r.width);
    while (shown > 0 &&
           r.width - kPad - static_cast<double>(shown) * L.stripWidth - L.left < minPlot)
        --shown;
    if (shown > 0) right = r.width - static_cast<double>(shown) * L.stripWidth;
    L.right = std::max(right, L.left + 1);

    // Top and bottom: the legend band, half a tick label above the frame; below it the tick
    // labels (three lines for times) and the x label.
    L.top = (L.legendBottom > 0 ? L.legendBottom + kPad : kPad) + tickH / 2 + kPad;
    const double tickLines = r.timeAxis ? 3 : 1;
    L.xLabelY = r.height - kPad - xLabel.height;
    L.bottom = L.xLabelY - kPad - tickLines * tickH - 3;
    L.bottom = std::max(L.bottom, L.top + 1);

    L.inset = std::min(markerInset(list), std::min(L.plotWidth(), L.plotHeight()) / 4);
    const double span = r.x.hi - r.x.lo;
    L.xScale = r.xScale ? *r.xScale : (L.plotWidth() - 2 * L.inset) / span;
    L.xShift = L.left + L.inset - r.x.lo * L.xScale;
    for (std::size_t i = 0; i < n; ++i) {
        L.yScale.push_back(-(L.plotHeight() - 2 * L.inset) / (r.y[i].hi - r.y[i].lo));
        L.yShift.push_back(L.bottom - L.inset - r.y[i].lo * L.yScale[i]);
    }

    L.axisX.assign(n, 0);
    L.axisShown.assign(n, false);
    L.axisX[0] = L.left;
    L.axisShown[0] = true;
    for (std::size_t k = 1; k < n; ++k) {
        L.axisShown[k] = k <= shown;
        // Axes without a strip lie beyond the edge: nothing there to hit.
        L.axisX[k] =
            L.right + static_cast<double>(k - 1) * L.stripWidth + (L.axisShown[k] ? 0 : r.width);
    }
    L.xTicks = xTicksOf(L, r, tickFont, measure);
    return L;
}

}  // namespace hyx::chart
