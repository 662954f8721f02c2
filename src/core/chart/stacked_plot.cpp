#include "chart/stacked_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/ticks.h"

namespace hyx::chart {

namespace {

constexpr double kLeft = 62, kRight = 16, kBottom = 38, kTitle = 20, kMargin = 8;
constexpr double kMarker = 6;  // marker diameter, pixels
const Font kTitleFont{9, true}, kAxisFont{8, false}, kTickFont{7, false}, kLegendFont{7, false};

// The span of the plot's points and vertical lines, widened by 5 % on each side.
void spans(const XYPlot& plot, Range& x, Range& y) {
    double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
    for (const auto& s : plot.series)
        for (const auto& p : s.points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    for (const auto& l : plot.lines)
        if (std::isfinite(l.x)) x0 = std::min(x0, l.x), x1 = std::max(x1, l.x);
    auto widen = [](double lo, double hi) {
        if (!std::isfinite(lo) || !std::isfinite(hi)) return Range{0, 1};
        if (hi - lo <= 0) return Range{lo - 1, hi + 1};
        const double pad = 0.05 * (hi - lo);
        return Range{lo - pad, hi + pad};
    };
    x = widen(x0, x1);
    if (!std::isfinite(y0)) y0 = 0, y1 = 1;
    y = widen(y0, y1);
}

struct LegendEntry {
    std::string text;
    Colour colour;
    bool line;
};

std::vector<LegendEntry> legendEntries(const StackedPlots& plots) {
    std::vector<LegendEntry> out;
    if (plots.plots.empty()) return out;
    const XYPlot& first = plots.plots.front();
    for (const auto& s : first.series)
        if (!s.label.empty()) out.push_back({s.label, s.colour, s.style == PlotSeries::Line});
    for (const auto& l : first.lines)
        if (!l.label.empty()) out.push_back({l.label, l.colour, true});
    return out;
}

}  // namespace

Colour plotColour(std::size_t n) {
    static const Colour colours[] = {
        {31, 119, 180}, {255, 127, 14},  {44, 160, 44},   {214, 39, 40},  {148, 103, 189},
        {140, 86, 75},  {227, 119, 194}, {127, 127, 127}, {188, 189, 34}, {23, 190, 207}};
    return colours[n % std::size(colours)];
}

PointD StackedPlotView::Frame::toScreen(PointD p) const {
    return {left + (p.x - x.lo) / x.span() * width,
            top + height - (p.y - y.lo) / y.span() * height};
}

void StackedPlotView::drawLegend(Painter& p, double width, double& top) {
    const auto entries = legendEntries(shown_);
    if (entries.empty()) return;
    p.setFont(kLegendFont);
    const int columns = std::max(1, shown_.legendColumns);
    double cell = 0, lineHeight = 0;
    for (const auto& e : entries) {
        const TextSize t = p.textExtent(e.text);
        cell = std::max(cell, t.width + 26);
        lineHeight = std::max(lineHeight, t.height + 4);
    }
    const int rows = static_cast<int>((entries.size() + columns - 1) / columns);
    const double boxW = std::min(width - 2 * kMargin, cell * columns + 8);
    const double boxH = rows * lineHeight + 6;
    const double x0 = (width - boxW) / 2, y0 = top;
    // Frame with a shadow.
    p.setPen(Colour{180, 180, 180}, 1);
    p.setBrush(Colour{200, 200, 200});
    p.drawRectangle(x0 + 2, y0 + 2, boxW, boxH);
    p.setPen(Colour{120, 120, 120}, 1);
    p.setBrush(kWhite);
    p.drawRectangle(x0, y0, boxW, boxH);
    p.setTextBackground(nullptr);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const double cx = x0 + 4 + static_cast<double>(i % columns) * cell;
        const double cy = y0 + 3 + static_cast<double>(i / columns) * lineHeight;
        const auto& e = entries[i];
        p.setPen(e.colour, 1.5);
        p.setBrush(e.colour);
        if (e.line)
            p.drawLine(cx, cy + lineHeight / 2, cx + 18, cy + lineHeight / 2);
        else
            p.drawCircle(cx + 9, cy + lineHeight / 2, kMarker / 2);
        p.setTextColour(kBlack);
        p.drawText(e.text, cx + 22, cy + 1);
    }
    top += boxH + 6;
}

void StackedPlotView::drawPlot(Painter& p, const XYPlot& plot, const Frame& f) {
    p.setTextBackground(nullptr);
    p.setTextColour(kBlack);
    p.setFont(kTitleFont);
    const TextSize title = p.textExtent(plot.title);
    p.drawText(plot.title, f.left + (f.width - title.width) / 2, f.top - title.height - 3);

    p.setPen(kBlack, 1);
    p.setNoBrush();
    p.drawRectangle(f.left, f.top, f.width, f.height);
    p.setFont(kTickFont);
    for (const auto& t : numericTicks(f.x)) {
        const double sx = f.toScreen({t.value, f.y.lo}).x;
        p.drawLine(sx, f.top + f.height, sx, f.top + f.height + 4);
        const TextSize s = p.textExtent(t.label);
        p.drawText(t.label, sx - s.width / 2, f.top + f.height + 5);
    }
    for (const auto& t : numericTicks(f.y)) {
        const double sy = f.toScreen({f.x.lo, t.value}).y;
        p.drawLine(f.left - 4, sy, f.left, sy);
        const TextSize s = p.textExtent(t.label);
        p.drawText(t.label, f.left - 6 - s.width, sy - s.height / 2);
    }
    p.setFont(kAxisFont);
    const TextSize xl = p.textExtent(plot.xLabel);
    p.drawText(plot.xLabel, f.left + (f.width - xl.width) / 2, f.top + f.height + 18);
    const TextSize yl = p.textExtent(plot.yLabel);
    p.drawRotatedText(plot.yLabel, 4, f.top + (f.height + yl.width) / 2, 90);

    p.setClip(f.left, f.top, f.width, f.height);
    for (const auto& s : plot.series) {
        std::vector<PointD> screen;
        for (const auto& pt : s.points)
            if (std::isfinite(pt.x) && std::isfinite(pt.y)) screen.push_back(f.toScreen(pt));
        if (s.style == PlotSeries::Line) {
            p.setPen(s.colour, 1.5);
            if (screen.size() > 1) p.drawPolyline(screen);
        } else {
            p.setPen(s.colour, 1);
            p.setBrush(s.colour);
            for (auto& c : screen)
                c = {std::round(c.x - kMarker / 2), std::round(c.y - kMarker / 2)};
            p.drawMarkers(screen, kMarker);
        }
    }
    for (const auto& l : plot.lines) {
        if (!std::isfinite(l.x)) continue;
        const double sx = f.toScreen({l.x, f.y.lo}).x;
        p.setPen(l.colour, 1.5, PenStyle::Dot);
        p.drawLine(sx, f.top, sx, f.top + f.height);
    }
    p.resetClip();
}

void StackedPlotView::draw(Painter& p, const StackedPlots& plots) {
    shown_ = plots;
    frames_.clear();
    p.clear(kWhite);
    const double W = p.width(), H = p.height();
    double top = kMargin;
    drawLegend(p, W, top);
    const std::size_t n = shown_.plots.size();
    if (n == 0) return;
    // Each plot has its title above it; the gap is measured in plot heights.
    const double room = H - top - kBottom - n * kTitle;
    const double h = std::max(10.0, room / (n + shown_.gap * static_cast<double>(n - 1)));
    double y = top + kTitle;
    for (const auto& plot : shown_.plots) {
        Frame f{kLeft, y, std::max(10.0, W - kLeft - kRight), h, {}, {}};
        spans(plot, f.x, f.y);
        frames_.push_back(f);
        drawPlot(p, plot, f);
        y += h + shown_.gap * h + kTitle;
    }
    if (label_) {
        p.setFont(kTickFont);
        double w = 0, lh = 0;
        std::vector<std::string> lines;
        std::string rest = label_->second;
        for (std::size_t cut; (cut = rest.find('\n')) != std::string::npos; rest.erase(0, cut + 1))
            lines.push_back(rest.substr(0, cut));
        lines.push_back(rest);
        for (const auto& l : lines) {
            const TextSize s = p.textExtent(l);
            w = std::max(w, s.width), lh = std::max(lh, s.height);
        }
        double x = label_->first.x + 8, yy = label_->first.y + 8;
        if (x + w + 8 > W) x = std::max(0.0, label_->first.x - w - 16);
        if (yy + lh * lines.size() + 6 > H)
            yy = std::max(0.0, label_->first.y - lh * lines.size() - 14);
        p.setPen(kBlack, 1);
        p.setBrush(Colour{255, 255, 225});
        p.drawRectangle(x, yy, w + 8, lh * static_cast<double>(lines.size()) + 6);
        p.setTextColour(kBlack);
        for (std::size_t i = 0; i < lines.size(); ++i)
            p.drawText(lines[i], x + 4, yy + 3 + lh * static_cast<double>(i));
    }
}

std::vector<PlotHit> StackedPlotView::pointsAt(PointD screen, double radius) const {
    std::vector<PlotHit> hits;
    for (std::size_t k = 0; k < frames_.size() && k < shown_.plots.size(); ++k) {
        const Frame& f = frames_[k];
        const auto& series = shown_.plots[k].series;
        for (std::size_t s = 0; s < series.size(); ++s) {
            if (series[s].style != PlotSeries::Markers) continue;
            for (std::size_t i = 0; i < series[s].points.size(); ++i) {
                const PointD pt = series[s].points[i];
                if (!std::isfinite(pt.x) || !std::isfinite(pt.y)) continue;
                const PointD at = f.toScreen(pt);
                if (std::hypot(at.x - screen.x, at.y - screen.y) <= radius)
                    hits.push_back({k, s, i, pt});
            }
        }
    }
    return hits;
}

}  // namespace hyx::chart
