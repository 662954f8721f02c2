#include "chart/plot_canvas.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "chart/axis_ranges.h"
#include "chart/trace_reduction.h"
#include "model/quantities.h"
#include "model/time_base.h"

namespace hyx::chart {

namespace {

constexpr const char* kAbsoluteTime = "Absolute Time";
constexpr double kLegendSymbol = 5;
constexpr double kHoverRadius = 10.0;
constexpr double kCell = 16;  // hover index bucket, larger than the hover radius

const std::vector<Colour>& defaultAxisColours() {
    static const std::vector<Colour> c{{0, 0, 255}, {255, 0, 0}, {0, 128, 0}, {0, 0, 0}};
    return c;
}

Font font(double points, double scale, bool bold = false) {
    return {points * scale, bold};
}

// The line of a joined trace, clipped to the plot box.
void drawJoined(Painter& p, const PolyMarkersDeluxe& t, const ClipRect& clip, double scale) {
    p.setClip(clip.x, clip.y, clip.w, clip.h);
    p.setPen(t.attr.fill(), t.attr.width * scale);
    std::vector<PointD> run;
    for (const auto& g : t.line_groups) {
        // A point that is not a finite number breaks the line.
        for (const auto& pt : g) {
            if (std::isfinite(pt.x) && std::isfinite(pt.y)) {
                run.push_back(t.toScreen(pt));
                continue;
            }
            if (run.size() > 1) p.drawPolyline(run);
            run.clear();
        }
        if (run.size() > 1) p.drawPolyline(run);
        run.clear();
    }
    p.resetClip();
    p.setPen(t.attr.colour, t.attr.width * scale);
}

// Outlined octagons in the bounding squares whose top left corners are given.
void drawOctagons(Painter& p, const std::vector<PointD>& corners, double half) {
    constexpr double kPi = 3.14159265358979323846;
    std::vector<PointD> outline(9);
    for (const auto& c : corners) {
        for (int k = 0; k <= 8; ++k) {
            const double a = kPi / 8 + k * kPi / 4;
            outline[k] = {c.x + half + half * std::cos(a), c.y + half + half * std::sin(a)};
        }
        p.drawPolyline(outline);
    }
}

}  // namespace

PlotCanvas::PlotCanvas() : axis_colors(defaultAxisColours()) {
    timeFormatFunc = [](std::int64_t t) { return quorToAsciiClean(t); };
}

void PlotCanvas::reset() {
    last_draw.reset();
    layout_.reset();
    axis_colors = defaultAxisColours();
    hoverMarker.reset();
    bold_axis = -1;
    selectedLine.reset();
    lastClosestPoint.reset();
    indexValid_ = false;
}

void PlotCanvas::show() {
    if (onShow) onShow();
}

void PlotCanvas::Draw(GraphicsList list, std::optional<Range> xRange,
                      std::optional<std::vector<Range>> yRanges) {
    emptyPlot = list.empty();
    num_axis = static_cast<int>(list.size());
    if (xRange && xRange->lo == xRange->hi) return;
    if (yRanges && !yRanges->empty() && yRanges->front().lo == yRanges->front().hi) return;
    drawPass(std::move(list), xRange, std::move(yRanges));
}

void PlotCanvas::Redraw() {
    if (!last_draw) return;
    StoredDrawing d = *last_draw;
    drawPass(std::move(d.list), d.x, std::move(d.y));
}

double PlotCanvas::legendTextWidth(Painter& p, const std::string& text) const {
    p.setFont(font(kLegendFont, 1));
    return p.textExtent(text).width;
}

void PlotCanvas::drawPass(GraphicsList list, std::optional<Range> xRange,
                          std::optional<std::vector<Range>> yRanges) {
    indexValid_ = false;
    lastClosestPoint.reset();
    const std::size_t n = list.size();
    if (yRanges && yRanges->size() != n) yRanges.reset();
    if (xRange && yRanges && last_draw && !rangesAcceptable(*xRange, *yRanges)) {
        xRange = last_draw->x;
        yRanges = last_draw->y;
        if (yRanges && yRanges->size() != n) yRanges.reset();
    }
    if (!painter_) {
        last_draw = StoredDrawing{std::move(list), std::nullopt, std::nullopt};
        return;
    }
    Painter& p = *painter_;
    p.resetClip();
    p.clear(kWhite);
    legendBoxes.clear();
    if (list.empty()) {
        last_draw = StoredDrawing{std::move(list), std::nullopt, std::nullopt};
        layout_.reset();
        show();
        return;
    }
    const bool timeAxis = xAxisType == kAbsoluteTime;
    const double scale = list.axes.front().printerScale;
    Layout L;
    L.W = p.width();
    L.H = p.height();

    // Legend columns and height (measured in the 10-point font).
    std::size_t traces = 0;
    double widest = 0;
    p.setFont(font(kLabelFont, scale));
    for (const auto& a : list.axes)
        for (const auto& t : a.objects) {
            ++traces;
            widest = std::max(widest, 45 + p.textExtent(t->attr.legend).width);
        }
    int cols = widest > 0 ? static_cast<int>(std::floor(L.W / widest)) : 1;
    cols = std::max(1, std::min(cols, static_cast<int>(std::max<std::size_t>(traces, 1))));
    numLegendCols = cols;
    double legendText = 0;
    p.setFont(font(kLegendFont, scale));
    for (const auto& t : list.axes.front().objects)
        legendText = std::max(legendText, p.textExtent(t->attr.legend).height);
    const double rows = std::ceil(static_cast<double>(traces) / cols);
    L.legendHeight = legendEnabled ? rows * 1.1 * std::max(kLegendSymbol, legendText) : 0;
    startPlotY = L.legendHeight + 20;

    if (L.W < 300 || L.H < L.legendHeight + 100) {
        last_draw = StoredDrawing{std::move(list), std::nullopt, std::nullopt};
        layout_.reset();
        show();
        return;
    }

    // Complete the ranges and store the drawing.
    Range x = xRange ? *xRange : generateXRange(list, timeAxis);
    std::vector<Range> y = yRanges ? *yRanges : generateYRanges(list, overlapAxes, timeAxis);
    last_draw = StoredDrawing{list, x, y};
    auto fix = [](Range& r) {
        if (r.lo > r.hi) std::swap(r.lo, r.hi);
        if (r.lo == r.hi) r.hi = r.lo + 0.001;
    };
    fix(x);
    for (auto& r : y) fix(r);
    L.x = x;
    L.y = y;

    for (std::size_t i = 0; i < n; ++i)
        L.yTicks.push_back(numericTicks(y[i], list.axes[i].format, list.axes[i].displayRange));

    // Layout.
    const PlotGraphics& primary = list.axes.front();
    p.setFont(font(kLabelFont, scale));
    TextSize yText;
    if (!L.yTicks[0].empty()) {
        TextSize a = p.textExtent(L.yTicks[0].front().label);
        TextSize b = p.textExtent(L.yTicks[0].back().label);
        yText = {std::max(a.width, b.width), std::max(a.height, b.height)};
    }
    const TextSize xLabel = p.textExtent(primary.xLabel);
    const TextSize yLabel = p.textExtent(primary.yLabel);
    L.plotBoxSize = {0.97 * L.W, 0.97 * L.H};
    L.plotBoxOrigin = {0.015 * L.W, 0.985 * L.H};
    L.lhs = yText.width + yLabel.height;
    L.bottom = std::max(48.0, yText.height / 2) + xLabel.height;
    L.top = yText.height / 2 + startPlotY;
    double widestPrimary = 0, widestExtra = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (const auto& t : L.yTicks[i]) {
            const double w = p.textExtent(t.label).width;
            (i == 0 ? widestPrimary : widestExtra) =
                std::max(i == 0 ? widestPrimary : widestExtra, w);
        }
    const double primaryStrip = 33 + widestPrimary;
    yaxis_width = widestExtra + 15;
    plotWidth = L.W - primaryStrip - static_cast<double>(n - 1) * yaxis_width;
    plotStart = primaryStrip;
    plotEnd = primaryStrip + plotWidth;
    if (dirtyZoom || !list.scalex) list.scalex = plotWidth / (x.hi - x.lo);
    L.xScale = *list.scalex;
    last_draw->list.scalex = list.scalex;
    const double plotH = 0.97 * L.H - L.bottom - L.top;
    for (std::size_t i = 0; i < n; ++i) {
        L.yScale.push_back(-plotH / (y[i].hi - y[i].lo));
        L.yShift.push_back(-y[i].lo * L.yScale[i] + 0.985 * L.H - L.bottom);
    }
    L.xShift = -x.lo * L.xScale + 0.015 * L.W + L.lhs;
    layout_ = L;
    prevPlotBox_ = L.plotBoxSize;

    const double axisX = x.lo * L.xScale + L.xShift;
    const double bottomY = y[0].lo * L.yScale[0] + L.yShift[0];
    const double topY = y[0].hi * L.yScale[0] + L.yShift[0];

    // X label, centred between the margins.
    p.setFont(font(kLabelFont, scale));
    p.setTextColour(kBlack);
    p.setTextBackground(nullptr);
    p.drawText(primary.xLabel, (axisX + plotEnd - xLabel.width) / 2,
               L.plotBoxOrigin.y - xLabel.height);

    if (hoverMarker) emphasise(list);

    // Primary y label, rotated, in the primary axis colour.
    const Colour c0 = axis_colors.empty() ? kBlack : axis_colors[0];
    p.setFont(font(kLabelFont, scale, bold_axis == 0));
    p.setTextColour(c0);
    const TextSize yl = p.textExtent(primary.yLabel);
    p.drawRotatedText(primary.yLabel, 0.015 * L.W + 4, (topY + bottomY) / 2 + yl.width / 2, 90);

    if (legendEnabled) drawLegend(p, list);

    if (x.hi > x.lo) {
        if (timeAxis) {
            p.setFont(font(kTickFont, scale));
            const double needed = p.textExtent("12:00 AM").width / L.xScale;
            for (double t : timeTickValues(x, timeTickStep(needed)))
                L.xTicks.push_back({t, timeFormatFunc(static_cast<std::int64_t>(std::fabs(t)))});
        } else {
            for (const auto& t : numericTicks(x))
                L.xTicks.push_back({t.value, formatTickValue("%.2f", t.value)});
        }
        layout_->xTicks = L.xTicks;
        drawAxes(p, list, L, timeAxis);
    }

    for (std::size_t i = 0; i < n; ++i)
        for (const auto& t : list.axes[i].objects) {
            t->scale = {L.xScale, L.yScale[i]};
            t->shift = {L.xShift, L.yShift[i]};
        }
    dirtyZoom = false;

    p.setClip(axisX, topY, plotEnd - axisX, bottomY - topY);
    drawTraces(p, list, L);
    p.resetClip();
    drawHoverLabel(p, list);
    last_draw->list = list;
    show();
}

void PlotCanvas::emphasise(const GraphicsList& list) {
    for (std::size_t i = 0; i < list.size(); ++i)
        for (const auto& t : list.axes[i].objects)
            if (t->port == hoverMarker->port && t->outputID == hoverMarker->outputID) {
                t->bold = true;
                selectedLine = t;
                bold_axis = static_cast<int>(i);
                return;
            }
}

void PlotCanvas::drawLegend(Painter& p, const GraphicsList& list) {
    const double W = p.width();
    const double colWidth = W / numLegendCols;
    int i = 0;
    for (std::size_t a = 0; a < list.size(); ++a)
        for (const auto& t : list.axes[a].objects) {
            const int col = i % numLegendCols, row = i / numLegendCols;
            const double x = col * colWidth + 10, y = row * 13 + 25;
            legendBoxes.push_back({x, y, 12, 12, t, static_cast<int>(a)});
            p.drawCheckBox(x, y, 12, t->visible);
            if (t->visible && t->attr.isLine()) {
                p.setPen(t->attr.colour, t->attr.width);
                p.drawLine(x + 14, y + 6, x + 22, y + 6);
            } else if (t->visible) {
                const double d = 5 * t->attr.size;
                p.setPen(t->attr.colour, t->attr.width);
                p.setBrush(t->attr.fill());
                p.drawMarkers({{std::trunc(x + 18 - d / 2), std::trunc(y + 6 - d / 2)}}, d);
            }
            p.setFont(font(kLegendFont, list.axes[a].printerScale));
            p.setTextColour(kBlack);
            p.drawText(t->attr.legend, x + 24, y);
            ++i;
        }
}

void PlotCanvas::drawAxes(Painter& p, const GraphicsList& list, const Layout& L, bool timeAxis) {
    const std::size_t n = list.size();
    const double scale = list.axes.front().printerScale;
    const double axisX = L.x.lo * L.xScale + L.xShift;
    const double bottomY = L.y[0].lo * L.yScale[0] + L.yShift[0];
    const double topY = L.y[0].hi * L.yScale[0] + L.yShift[0];
    const double half = (bottomY - topY) / 2 + 1;

    // X ticks, full-height grid lines (black, then dotted light grey over them), labels.
    p.setFont(font(kTickFont, scale));
    p.setTextColour(kBlack);
    for (const PenStyle style : {PenStyle::Solid, PenStyle::Dot}) {
        p.setPen(style == PenStyle::Solid ? kBlack : kLightGrey, 1, style);
        for (const auto& t : L.xTicks) {
            const double sx = t.value * L.xScale + L.xShift;
            if (sx > plotEnd) continue;
            p.drawLine(sx, bottomY, sx, bottomY - half);
            p.drawLine(sx, topY, sx, topY + half);
        }
    }
    for (const auto& t : L.xTicks) {
        const double sx = t.value * L.xScale + L.xShift;
        if (sx > plotEnd) continue;
        if (timeAxis) {
            double ly = bottomY + 3;
            for (const auto& line : timeTickLines(t.label)) {
                const TextSize s = p.textExtent(line);
                p.drawText(line, sx - s.width / 2, ly);
                ly += s.height;
            }
        } else {
            const TextSize s = p.textExtent(t.label);
            p.drawText(t.label, sx - s.width / 2, bottomY + 3);
        }
    }
    p.setPen(kBlack);
    p.drawLine(axisX, topY, plotEnd, topY);

    // Primary y axis.
    axes_starts.assign(n, 0);
    axes_starts[0] = axisX;
    x_axis_start = bottomY;
    p.setPen(kLightGrey, 1, PenStyle::Dot);
    p.drawLine(axisX, topY, axisX, bottomY);
    const Colour c0 = axis_colors.empty() ? kBlack : axis_colors[0];
    p.setFont(font(kTickFont, scale, bold_axis == 0));
    p.setTextColour(c0);
    for (const auto& t : L.yTicks[0]) {
        const double sy = t.value * L.yScale[0] + L.yShift[0];
        p.setPen(kLightGrey, 1, PenStyle::Dot);
        p.drawLine(axisX, sy, plotEnd, sy);
        const TextSize s = p.textExtent(t.label);
        p.drawText(t.label, axisX - s.width - 3, sy - s.height / 2);
    }
    p.setPen(kBlack);
    p.drawLine(axisX, topY, axisX, bottomY);
    p.drawLine(axisX, bottomY, plotEnd, bottomY);

    // Further y axes, each in its strip right of the plot.
    for (std::size_t k = 1; k < n; ++k) {
        const Colour ck = axis_colors.empty() ? kBlack : axis_colors[k % axis_colors.size()];
        const double ax = plotEnd + static_cast<double>(k - 1) * yaxis_width;
        axes_starts[k] = ax;
        p.setPen(ck);
        p.drawLine(ax, topY, ax, bottomY);
        p.setFont(font(kTickFont, list.axes[k].printerScale, bold_axis == static_cast<int>(k)));
        p.setTextColour(ck);
        const TextSize yl = p.textExtent(list.axes[k].yLabel);
        p.drawRotatedText(list.axes[k].yLabel, ax + yaxis_width - 16,
                          (topY + bottomY) / 2 + yl.width / 2, 90);
        for (const auto& t : L.yTicks[k]) {
            const double sy = t.value * L.yScale[k] + L.yShift[k];
            if (sy < topY - 0.5 || sy > bottomY + 0.5) continue;
            p.drawLine(ax - 3, sy, ax, sy);
            const TextSize s = p.textExtent(t.label);
            p.drawText(t.label, ax + 6, sy - s.height / 2);
        }
    }
}

void PlotCanvas::drawTraces(Painter& p, const GraphicsList& list, const Layout& L) {
    const double axisX = L.x.lo * L.xScale + L.xShift;
    const double bottomY = L.y[0].lo * L.yScale[0] + L.yShift[0];
    const double topY = L.y[0].hi * L.yScale[0] + L.yShift[0];
    const ClipRect clip{axisX, topY, plotEnd - axisX, bottomY - topY};
    for (const auto& axis : list.axes)
        for (const auto& t : axis.objects) {
            if (!t->visible) continue;
            if (t->attr.joined) drawJoined(p, *t, clip, axis.printerScale);
            if (t->attr.marker == "none") continue;
            const double half = t->symExtent(axis.printerScale);
            p.setPen(t->attr.colour, t->attr.width * axis.printerScale);
            p.setBrush(t->attr.fill());
            t->reducedCache.resize(t->line_groups.size());
            for (std::size_t gi = 0; gi < t->line_groups.size(); ++gi) {
                auto& r = t->reducedCache[gi];
                const bool same = r.half == half && r.scale.x == t->scale.x &&
                                  r.scale.y == t->scale.y && r.shift.x == t->shift.x &&
                                  r.shift.y == t->shift.y && r.clip[0] == clip.x &&
                                  r.clip[1] == clip.y && r.clip[2] == clip.w && r.clip[3] == clip.h;
                if (!same) {
                    reduceMarkers(t->line_groups[gi], t->scale, t->shift, half, 2 * half, clip,
                                  r.corners, scratch_);
                    r = {t->scale,
                         t->shift,
                         half,
                         {clip.x, clip.y, clip.w, clip.h},
                         std::move(r.corners)};
                }
                if (r.corners.empty()) continue;
                if (t->attr.marker == "octagon")
                    drawOctagons(p, r.corners, half);
                else
                    p.drawMarkers(r.corners, 2 * half);
            }
        }
}

void PlotCanvas::drawHoverLabel(Painter& p, const GraphicsList& list) {
    if (!hoverMarker) return;
    const PolyMarkersDeluxe* trace = nullptr;
    for (const auto& a : list.axes) {
        for (const auto& t : a.objects)
            if (t->port == hoverMarker->port && t->outputID == hoverMarker->outputID) {
                trace = t.get();
                break;
            }
        if (trace) break;
    }
    if (!trace) return;
    const PointD s = trace->toScreen({hoverMarker->pointX, hoverMarker->pointY});
    p.setFont(font(kHoverFont, 1, true));
    p.setTextColour(hoverMarker->textColor);
    p.setTextBackground(&kWhite);
    p.setPen(kBlack);
    p.drawCircle(s.x, s.y, 5);
    std::vector<std::string> lines;
    std::string text = hoverMarker->text;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? nl : nl - start);
        const auto b = line.find_first_not_of(" \t\r");
        const auto e = line.find_last_not_of(" \t\r");
        lines.push_back(b == std::string::npos ? std::string() : line.substr(b, e - b + 1));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    double w = 0, h = 0;
    for (const auto& l : lines) {
        const TextSize ts = p.textExtent(l);
        w = std::max(w, ts.width);
        h = std::max(h, ts.height);
    }
    const double L = h + 2;
    const double nL = static_cast<double>(lines.size()) * L;
    p.drawRectangle(s.x + 3, s.y - nL + 2, w + 5, nL + 3);
    for (std::size_t i = 0; i < lines.size(); ++i)
        p.drawText(lines[i], s.x + 5, s.y - nL + 3 + static_cast<double>(i) * L);
    p.setTextBackground(nullptr);
}

void PlotCanvas::OnSize() {
    indexValid_ = false;
    if (!painter_) return;
    if (!last_draw) {
        painter_->clear(kWhite);
        show();
        return;
    }
    const PointD box{0.97 * painter_->width(), 0.97 * painter_->height()};
    if (prevPlotBox_ && layout_ && last_draw->hasRanges()) {
        const double mx = layout_->rhs, my = layout_->bottom + layout_->top;
        const double fx = (box.x - mx) / (prevPlotBox_->x - mx);
        const double fy = (box.y - my) / (prevPlotBox_->y - my);
        if (fx > 0 && fy > 0 && std::isfinite(fx) && std::isfinite(fy)) {
            Range& x = *last_draw->x;
            x.hi = x.lo + x.span() * fx;
            for (auto& r : *last_draw->y) r.hi = r.lo + r.span() * fy;
        }
    }
    if (!last_draw->list.empty()) Redraw();
    dirtyZoom = true;
}

PointD PlotCanvas::PositionScreenToUser(PointD s, int axis) const {
    if (!layout_ || axis < 0 || static_cast<std::size_t>(axis) >= layout_->yScale.size()) return {};
    return {(s.x - layout_->xShift) / layout_->xScale,
            (s.y - layout_->yShift[axis]) / layout_->yScale[axis]};
}

PointD PlotCanvas::PositionUserToScreen(PointD u, int axis) const {
    if (!layout_ || axis < 0 || static_cast<std::size_t>(axis) >= layout_->yScale.size()) return {};
    return {u.x * layout_->xScale + layout_->xShift,
            u.y * layout_->yScale[axis] + layout_->yShift[axis]};
}

ClickArea PlotCanvas::GetClickAxis(PointD pt) const {
    if (legendEnabled && pt.y < startPlotY + 20) return {ClickArea::Legend, -1};
    if (pt.y > x_axis_start) return {ClickArea::X, -1};
    const std::size_t n = axes_starts.size();
    if (n == 0) return {ClickArea::All, -1};
    if (pt.x > axes_starts[0] && (n == 1 || pt.x < axes_starts[1])) return {ClickArea::All, -1};
    for (std::size_t k = 0; k + 1 < n; ++k)
        if (pt.x < axes_starts[k + 1]) return {ClickArea::Axis, static_cast<int>(k)};
    return {ClickArea::Axis, static_cast<int>(n - 1)};
}

const LegendBox* PlotCanvas::legendEntryAt(PointD pt) {
    if (!painter_) return nullptr;
    for (const auto& b : legendBoxes)
        if (b.x < pt.x && pt.x < b.x + 24 + legendTextWidth(*painter_, b.trace->attr.legend) &&
            b.y < pt.y && pt.y < b.y + 12)
            return &b;
    return nullptr;
}

std::optional<Range> PlotCanvas::rangeOf(const ClickArea& area) const {
    if (!last_draw || !last_draw->hasRanges()) return std::nullopt;
    if (area.kind == ClickArea::X) return last_draw->x;
    if (area.kind == ClickArea::Axis && area.axis >= 0 &&
        static_cast<std::size_t>(area.axis) < last_draw->y->size())
        return (*last_draw->y)[static_cast<std::size_t>(area.axis)];
    return std::nullopt;
}

void PlotCanvas::Zoom(PointD pos, PointD ratio, const ClickArea& area) {
    if (!hasDrawing() || !last_draw->hasRanges() || !layout_) return;
    dirtyZoom = true;
    auto status = [this](int pc, const std::string& text) {
        if (publishStatus) publishStatus(Status::working(text, pc));
    };
    status(1, "Zoom...");
    Range x = *last_draw->x;
    std::vector<Range> y = *last_draw->y;
    const bool legend = area.kind == ClickArea::Legend;
    if (!legend) {
        const double px = PositionScreenToUser(pos, 0).x;
        if (area.kind == ClickArea::All || area.kind == ClickArea::X) {
            const double w = x.span() * ratio.x;
            x = {px - w / 2, px + w / 2};
        }
        if (area.kind != ClickArea::X) {
            const std::size_t n = y.size();
            for (std::size_t i = 0; i < n; ++i) {
                status(static_cast<int>(20 * i / n), "Building...");
                if (area.kind == ClickArea::All || area.axis == static_cast<int>(i)) {
                    const double yi = PositionScreenToUser(pos, static_cast<int>(i)).y;
                    const double h = y[i].span() * ratio.y;
                    y[i] = {yi - h, yi + h};
                }
            }
        }
    }
    status(21, "Drawing...");
    if (x.lo < 0 && x.lo >= -12) x.lo = 0;
    if (!legend) Draw(last_draw->list, x, y);
    if (publishStatus) publishStatus(Status::ready());
    Redraw();
}

void PlotCanvas::pan(PointD from, PointD to, const ClickArea& area) {
    if (!hasDrawing() || !last_draw->hasRanges() || !layout_) return;
    if (area.kind == ClickArea::Legend) return;
    Range x = *last_draw->x;
    std::vector<Range> y = *last_draw->y;
    const double dx = PositionScreenToUser(to, 0).x - PositionScreenToUser(from, 0).x;
    if (x.lo - dx >= 0 && x.hi - dx <= kMaxXStart) x = {x.lo - dx, x.hi - dx};
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (area.kind == ClickArea::Axis && area.axis != static_cast<int>(i)) continue;
        const double dy = PositionScreenToUser(to, static_cast<int>(i)).y -
                          PositionScreenToUser(from, static_cast<int>(i)).y;
        y[i] = {y[i].lo - dy, y[i].hi - dy};
    }
    Draw(last_draw->list, x, y);
}

void PlotCanvas::specifyPeriod(double lo, double hi) {
    if (!hasDrawing() || !last_draw->hasRanges()) return;
    dirtyZoom = true;
    Draw(last_draw->list, Range{lo, hi}, last_draw->y);
    Redraw();
}

void PlotCanvas::specifyAxis(int k, double lo, double hi) {
    if (!hasDrawing() || !last_draw->hasRanges() || k < 0 ||
        static_cast<std::size_t>(k) >= last_draw->y->size())
        return;
    std::vector<Range> y = *last_draw->y;
    y[static_cast<std::size_t>(k)] = {lo, hi};
    dirtyZoom = true;
    Draw(last_draw->list, last_draw->x, y);
    Redraw();
}

void PlotCanvas::UpdateTooltip(std::optional<HoverMarker> marker) {
    hoverMarker = std::move(marker);
    if (!hoverMarker) {
        if (selectedLine) selectedLine->bold = false;
        selectedLine.reset();
        bold_axis = -1;
    }
    Redraw();
    Redraw();
}

void PlotCanvas::toggleVisibility(TracePtr trace) {
    if (!trace) return;
    trace->visible = !trace->visible;
    Redraw();
}

void PlotCanvas::buildHoverIndex() {
    indexValid_ = true;
    entries_.clear();
    hoverTraces_.clear();
    anyVisiblePoint_ = false;
    if (!last_draw || !painter_ || !layout_) {
        cellsX_ = cellsY_ = 0;
        cellStart_.assign(1, 0);
        return;
    }
    const double W = painter_->width(), H = painter_->height();
    cellsX_ = static_cast<int>(std::ceil((W + 2 * kCell) / kCell)) + 1;
    cellsY_ = static_cast<int>(std::ceil((H + 2 * kCell) / kCell)) + 1;
    const std::size_t cells = static_cast<std::size_t>(cellsX_) * static_cast<std::size_t>(cellsY_);
    auto cellOf = [&](double sx, double sy) -> std::ptrdiff_t {
        if (!(sx >= -kCell && sx < W + kCell && sy >= -kCell && sy < H + kCell)) return -1;
        const auto cx = static_cast<std::size_t>((sx + kCell) / kCell);
        const auto cy = static_cast<std::size_t>((sy + kCell) / kCell);
        return static_cast<std::ptrdiff_t>(cy * static_cast<std::size_t>(cellsX_) + cx);
    };
    // Two passes (count, then place) so that every bucket is one run of a flat array.
    std::vector<std::uint32_t> counts(cells + 1, 0);
    const auto& axes = last_draw->list.axes;
    for (std::size_t a = 0; a < axes.size(); ++a)
        for (const auto& t : axes[a].objects) {
            if (!t->visible || t->empty() || t->attr.isLine()) continue;
            anyVisiblePoint_ = true;
            hoverTraces_.push_back({t, static_cast<int>(a)});
            for (const auto& g : t->line_groups)
                for (const auto& pt : g) {
                    const PointD s = t->toScreen(pt);
                    const auto c = cellOf(s.x, s.y);
                    if (c >= 0) ++counts[static_cast<std::size_t>(c) + 1];
                }
        }
    for (std::size_t i = 1; i <= cells; ++i) counts[i] += counts[i - 1];
    cellStart_ = counts;
    entries_.resize(counts[cells]);
    std::vector<std::uint32_t> fill(counts.begin(), counts.end() - 1);
    for (std::size_t ti = 0; ti < hoverTraces_.size(); ++ti) {
        const auto& t = hoverTraces_[ti].trace;
        for (std::size_t gi = 0; gi < t->line_groups.size(); ++gi) {
            const auto& g = t->line_groups[gi];
            for (std::size_t i = 0; i < g.size(); ++i) {
                const PointD s = t->toScreen(g[i]);
                const auto c = cellOf(s.x, s.y);
                if (c < 0) continue;
                entries_[fill[static_cast<std::size_t>(c)]++] = {
                    static_cast<float>(s.x), static_cast<float>(s.y),
                    static_cast<std::uint32_t>(ti), static_cast<std::uint32_t>(i),
                    static_cast<std::uint32_t>(gi)};
            }
        }
    }
}

std::optional<ClosestPoint> PlotCanvas::GetClosestPoint(PointD pos) {
    if (!indexValid_) buildHoverIndex();
    if (entries_.empty() || cellsX_ == 0) return std::nullopt;
    const int cx = static_cast<int>(std::floor((pos.x + kCell) / kCell));
    const int cy = static_cast<int>(std::floor((pos.y + kCell) / kCell));
    const IndexEntry* best = nullptr;
    double bestD = 0;
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x) {
            if (x < 0 || y < 0 || x >= cellsX_ || y >= cellsY_) continue;
            const std::size_t c = static_cast<std::size_t>(y) * static_cast<std::size_t>(cellsX_) +
                                  static_cast<std::size_t>(x);
            for (std::uint32_t e = cellStart_[c]; e < cellStart_[c + 1]; ++e) {
                const IndexEntry& en = entries_[e];
                // Distances from the exact screen positions, as the drawing computed them.
                const auto& t = hoverTraces_[en.trace].trace;
                const PointD s = t->toScreen(t->line_groups[en.group][en.index]);
                const double d = std::hypot(s.x - pos.x, s.y - pos.y);
                const bool better =
                    !best || d < bestD ||
                    (d == bestD && std::tie(en.trace, en.group, en.index) <
                                       std::tie(best->trace, best->group, best->index));
                if (better) {
                    best = &en;
                    bestD = d;
                }
            }
        }
    if (!best || bestD > kCell) return std::nullopt;
    const auto& it = hoverTraces_[best->trace];
    ClosestPoint cp;
    cp.trace = it.trace;
    cp.axis = it.axis;
    cp.group = best->group;
    cp.index = best->index;
    cp.point = it.trace->line_groups[best->group][best->index];
    cp.screen = it.trace->toScreen(cp.point);
    cp.distance = bestD;
    return cp;
}

bool PlotCanvas::OnMotion(PointD pos, bool leftDown) {
    if (!hasDrawing()) return false;
    bold_axis = -1;
    hoverMarker.reset();
    const ClickArea area = GetClickAxis(pos);
    if (area.kind == ClickArea::Legend) {
        for (const auto& a : last_draw->list.axes)
            for (const auto& t : a.objects) t->bold = false;
        selectedLine.reset();
        if (const LegendBox* b = legendEntryAt(pos)) {
            b->trace->bold = true;
            selectedLine = b->trace;
            bold_axis = b->axis;
        }
        Redraw();
    } else if (selectedLine) {
        selectedLine->bold = false;
        selectedLine.reset();
        Redraw();
        Redraw();
    }
    if (!leftDown) {
        lastPosition = pos;
        lastClosestPoint.reset();
        return true;
    }
    if (dragEnabled && dragging_ && area.kind != ClickArea::Legend) {
        pan(dragFrom_, pos, area);
        dragFrom_ = pos;
    }
    return false;
}

void PlotCanvas::OnLeftDown(PointD pos) {
    dragFrom_ = pos;
    dragging_ = true;
}

void PlotCanvas::OnLeftUp(PointD pos) {
    dragging_ = false;
    if (!hasDrawing()) return;
    if (const LegendBox* b = legendEntryAt(pos)) {
        TracePtr t = b->trace;
        toggleVisibility(t);
    }
    Redraw();
}

void PlotCanvas::OnLeave() {
    if (!hasDrawing()) return;
    ClearTooltip();
}

void PlotCanvas::OnHoverTimer() {
    if (!hasDrawing()) return;
    lastClosestPoint = GetClosestPoint(lastPosition);
    if (!lastClosestPoint || lastClosestPoint->distance > kHoverRadius) {
        if (anyVisiblePoint_) ClearTooltip();
        return;
    }
    messageBus().publish(topics::buildTooltip,
                         TooltipRequest{this, lastClosestPoint->point, xAxisType,
                                        lastClosestPoint->trace, lastClosestPoint->screen});
}

HoverMarker hoverMarkerFor(const TooltipRequest& r, std::string text) {
    HoverMarker m;
    m.port = r.trace->port;
    m.outputID = r.trace->outputID;
    m.pointX = r.point.x;
    m.pointY = r.point.y;
    m.scaledX = r.scaled.x;
    m.scaledY = r.scaled.y;
    m.text = std::move(text);
    return m;
}

std::string hoverLabelText(const std::string& xAxisType, PointD point, int outputID,
                           const std::function<std::string(std::int64_t)>& timeFormat) {
    char buf[64];
    std::string xText;
    if (xAxisType == kAbsoluteTime) {
        xText = timeFormat ? timeFormat(static_cast<std::int64_t>(point.x))
                           : quorToAsciiClean(static_cast<std::int64_t>(point.x));
    } else {
        const char* fmt = "%.2f";
        if (xAxisType == "Cumulative Time (hr)")
            fmt = "%.2f hrs";
        else if (xAxisType == "Water Activity")
            fmt = "%.4f Aw";
        else if (xAxisType.rfind("Water Potential", 0) == 0)
            fmt = "%.2f MPa";
        std::snprintf(buf, sizeof buf, fmt, point.x);
        xText = buf;
    }
    std::string yText, unit;
    if (outputID >= 0 && outputID < kQuantityCount) {
        yText = formatNumber(pyFormat(outputID), point.y).value_or("***");
        unit = enumTypes()[static_cast<std::size_t>(outputID)].units;
    } else {
        std::snprintf(buf, sizeof buf, "%.2f", point.y);
        yText = buf;
    }
    return " " + yText + unit + " (" + xText + ") ";
}

}  // namespace hyx::chart
