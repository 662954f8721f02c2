#include "chart/chart_renderer.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "chart/trace_reduction.h"
#include "support/parallel.h"

namespace hyx::chart {

namespace {

constexpr Colour kHintGrey{110, 110, 110};

Font font(double points, double scale, bool bold = false) {
    return {points * scale, bold};
}

Colour axisColour(const RenderStyle& s, std::size_t k) {
    return s.axisColours.empty() ? kBlack : s.axisColours[k % s.axisColours.size()];
}

ClipRect frameOf(const ChartLayout& L) {
    return {L.left, L.top, L.right - L.left, L.bottom - L.top};
}

// The line of a joined trace, broken where a point is not a finite number. Each piece is
// reduced per column of the surface (pixels, or points on a page) to the points that shape it,
// so a long trace strokes about four points per column.
void drawJoined(Painter& p, const PolyMarkersDeluxe& t, const ChartLayout& L, std::size_t axis,
                double scale) {
    p.setPen(t.attr.fill(), t.attr.width * scale);
    std::vector<PointD> run;
    auto stroke = [&] {
        if (run.size() > 1) p.drawPolyline(reducePolyline(run));
        run.clear();
    };
    for (const auto& g : t.line_groups) {
        for (const auto& pt : g) {
            if (std::isfinite(pt.x) && std::isfinite(pt.y))
                run.push_back(L.toScreen(pt, axis));
            else
                stroke();
        }
        stroke();
    }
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

void drawLegend(Painter& p, const GraphicsList& list, const ChartLayout& L,
                const RenderStyle& style) {
    for (const auto& e : L.legend) {
        const PolyMarkersDeluxe& t = *e.trace;
        if (style.checkBoxes) p.drawCheckBox(e.x, e.y, 12, t.visible);
        if (t.visible && t.attr.isLine()) {
            p.setPen(t.attr.colour, t.attr.width);
            p.drawLine(e.x + 12, e.y + 6, e.x + 22, e.y + 6);
        } else if (t.visible && t.attr.marker != "none") {
            const double d = 5 * t.attr.size;
            p.setPen(t.attr.colour, t.attr.width);
            p.setBrush(t.attr.fill());
            p.drawMarkers({{std::trunc(e.x + 18 - d / 2), std::trunc(e.y + 6 - d / 2)}}, d);
        }
        p.setFont(font(kLegendFont, list.axes[static_cast<std::size_t>(e.axis)].printerScale));
        p.setTextColour(kBlack);
        p.drawText(t.attr.legend, e.x + 24, e.y);
    }
}

void drawXAxis(Painter& p, const PlotGraphics& primary, const ChartLayout& L, bool timeAxis) {
    const double scale = primary.printerScale;
    p.setFont(font(kTickFont, scale));
    p.setTextColour(kBlack);
    // Full-height grid lines: black, then dotted light grey over them.
    for (const PenStyle style : {PenStyle::Solid, PenStyle::Dot}) {
        p.setPen(style == PenStyle::Solid ? kBlack : kLightGrey, 1, style);
        for (const auto& t : L.xTicks) {
            const double sx = t.value * L.xScale + L.xShift;
            p.drawLine(sx, L.bottom, sx, L.top);
        }
    }
    for (const auto& t : L.xTicks) {
        const double sx = t.value * L.xScale + L.xShift;
        double ly = L.bottom + 3;
        if (timeAxis) {
            for (const auto& line : timeTickLines(t.label)) {
                const TextSize s = p.textExtent(line);
                p.drawText(line, sx - s.width / 2, ly);
                ly += s.height;
            }
        } else {
            const TextSize s = p.textExtent(t.label);
            p.drawText(t.label, sx - s.width / 2, ly);
        }
    }
    // The x label, centred under the frame.
    p.setFont(font(kLabelFont, scale));
    const TextSize xl = p.textExtent(primary.xLabel);
    p.drawText(primary.xLabel, (L.left + L.right - xl.width) / 2, L.xLabelY);
}

void drawYAxes(Painter& p, const GraphicsList& list, const ChartLayout& L,
               const RenderStyle& style) {
    const std::size_t n = list.size();
    const PlotGraphics& primary = list.axes.front();
    const double mid = (L.top + L.bottom) / 2;

    // Primary: label, dotted grid, tick labels right-aligned against the frame.
    const Colour c0 = axisColour(style, 0);
    p.setFont(font(kLabelFont, primary.printerScale, style.boldAxis == 0));
    p.setTextColour(c0);
    const TextSize yl = p.textExtent(primary.yLabel);
    p.drawRotatedText(primary.yLabel, L.primaryLabelX, mid + yl.width / 2, 90);
    p.setFont(font(kTickFont, primary.printerScale, style.boldAxis == 0));
    for (const auto& t : L.yTicks[0]) {
        const double sy = t.value * L.yScale[0] + L.yShift[0];
        if (sy < L.top - 0.5 || sy > L.bottom + 0.5) continue;
        p.setPen(kLightGrey, 1, PenStyle::Dot);
        p.drawLine(L.left, sy, L.right, sy);
        const TextSize s = p.textExtent(t.label);
        p.drawText(t.label, L.left - s.width - 3, sy - s.height / 2);
    }
    p.setPen(kBlack);
    p.setNoBrush();
    p.drawRectangle(L.left, L.top, L.right - L.left, L.bottom - L.top);

    // Further axes, each in its strip right of the frame.
    for (std::size_t k = 1; k < n; ++k) {
        if (!L.axisShown[k]) continue;
        const Colour ck = axisColour(style, k);
        const double ax = L.axisX[k];
        const bool bold = style.boldAxis == static_cast<int>(k);
        p.setPen(ck);
        p.drawLine(ax, L.top, ax, L.bottom);
        p.setFont(font(kTickFont, list.axes[k].printerScale, bold));
        p.setTextColour(ck);
        double widest = 0;
        for (const auto& t : L.yTicks[k]) {
            const double sy = t.value * L.yScale[k] + L.yShift[k];
            if (sy < L.top - 0.5 || sy > L.bottom + 0.5) continue;
            p.drawLine(ax, sy, ax + 3, sy);
            const TextSize s = p.textExtent(t.label);
            widest = std::max(widest, s.width);
            p.drawText(t.label, ax + 6, sy - s.height / 2);
        }
        const TextSize kl = p.textExtent(list.axes[k].yLabel);
        const double labelX = ax + L.stripWidth - 4 - kl.height;
        p.drawRotatedText(list.axes[k].yLabel, labelX, mid + kl.width / 2, 90);
    }
}

using Reduced = PolyMarkersDeluxe::Reduced;

bool sameTransform(const Reduced& r, PointD scale, PointD shift, double half, const ClipRect& c) {
    return r.half == half && r.scale.x == scale.x && r.scale.y == scale.y && r.shift.x == shift.x &&
           r.shift.y == shift.y && r.clip[0] == c.x && r.clip[1] == c.y && r.clip[2] == c.w &&
           r.clip[3] == c.h;
}

// Brings every visible marker trace's reduction up to date with the layout. Large drawings
// reduce their point arrays on a few threads (each array is one task with its own scratch).
void reduceTraces(const GraphicsList& list, const ChartLayout& L, const ClipRect& clip,
                  std::vector<std::uint64_t>& scratch) {
    struct Task {
        const std::vector<PointD>* points;
        PointD scale, shift;
        double half;
        Reduced* out;
    };
    std::vector<Task> tasks;
    std::size_t points = 0;
    for (std::size_t a = 0; a < list.size(); ++a) {
        const PlotGraphics& axis = list.axes[a];
        const PointD scale{L.xScale, L.yScale[a]}, shift{L.xShift, L.yShift[a]};
        for (const auto& t : axis.objects) {
            if (!t->visible || t->attr.marker == "none") continue;
            const double half = t->symExtent(axis.printerScale);
            t->reducedCache.resize(t->line_groups.size());
            for (std::size_t gi = 0; gi < t->line_groups.size(); ++gi) {
                Reduced& r = t->reducedCache[gi];
                if (sameTransform(r, scale, shift, half, clip)) continue;
                tasks.push_back({&t->line_groups[gi], scale, shift, half, &r});
                points += t->line_groups[gi].size();
            }
        }
    }
    auto run = [&](const Task& k, std::vector<std::uint64_t>& bits) {
        std::vector<PointD> corners;
        reduceMarkers(*k.points, k.scale, k.shift, k.half, 2 * k.half, clip, corners, bits);
        *k.out = {k.scale, k.shift, k.half, {clip.x, clip.y, clip.w, clip.h}, std::move(corners)};
    };
    constexpr std::size_t kThreadedFrom = 200000;  // points; below it threads cost more
    const unsigned workers = points < kThreadedFrom ? 1 : workersFor(tasks.size());
    std::vector<std::vector<std::uint64_t>> helperScratch(workers > 1 ? workers - 1 : 0);
    parallelFor(tasks.size(), workers, [&](std::size_t i, unsigned worker) {
        run(tasks[i], worker == 0 ? scratch : helperScratch[worker - 1]);
    });
}

void drawTraces(Painter& p, const GraphicsList& list, const ChartLayout& L,
                std::vector<std::uint64_t>& scratch) {
    const ClipRect clip = frameOf(L);
    reduceTraces(list, L, clip, scratch);
    p.setClip(clip.x, clip.y, clip.w, clip.h);
    for (std::size_t a = 0; a < list.size(); ++a) {
        const PlotGraphics& axis = list.axes[a];
        for (const auto& t : axis.objects) {
            if (!t->visible) continue;
            if (t->attr.joined) drawJoined(p, *t, L, a, axis.printerScale);
            if (t->attr.marker == "none") continue;
            const double half = t->symExtent(axis.printerScale);
            p.setPen(t->attr.colour, t->attr.width * axis.printerScale);
            p.setBrush(t->attr.fill());
            for (const Reduced& r : t->reducedCache) {
                if (r.corners.empty()) continue;
                if (t->attr.marker == "octagon")
                    drawOctagons(p, r.corners, half);
                else
                    p.drawMarkers(r.corners, 2 * half);
            }
        }
    }
    p.resetClip();
}

std::vector<std::string> trimmedLines(const std::string& text) {
    std::vector<std::string> lines;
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
    return lines;
}

void drawHoverLabel(Painter& p, const GraphicsList& list, const ChartLayout& L,
                    const HoverMarker& m) {
    const int axis = hoverAxis(list, m);
    if (axis < 0) return;
    const PointD s = L.toScreen({m.pointX, m.pointY}, static_cast<std::size_t>(axis));
    p.setFont(font(kHoverFont, 1, true));
    p.setTextColour(m.textColor);
    p.setTextBackground(&kWhite);
    p.setPen(kBlack);
    p.setNoBrush();
    p.drawCircle(s.x, s.y, 5);
    const std::vector<std::string> lines = trimmedLines(m.text);
    double w = 0, h = 0;
    for (const auto& l : lines) {
        const TextSize ts = p.textExtent(l);
        w = std::max(w, ts.width);
        h = std::max(h, ts.height);
    }
    const double lineH = h + 2;
    const double nL = static_cast<double>(lines.size()) * lineH;
    // Kept on the surface: flipped left of the point or below it near the edges.
    double bx = s.x + 3, by = s.y - nL + 2;
    if (bx + w + 5 > L.W) bx = std::max(0.0, s.x - 3 - w - 5);
    if (by < 0) by = std::min(s.y + 3, L.H - nL - 3);
    p.setBrush(kWhite);
    p.drawRectangle(bx, by, w + 5, nL + 3);
    for (std::size_t i = 0; i < lines.size(); ++i)
        p.drawText(lines[i], bx + 2, by + 1 + static_cast<double>(i) * lineH);
    p.setTextBackground(nullptr);
}

}  // namespace

int hoverAxis(const GraphicsList& list, const HoverMarker& m, TracePtr* trace) {
    for (std::size_t a = 0; a < list.size(); ++a)
        for (const auto& t : list.axes[a].objects)
            if (t->port == m.port && t->outputID == m.outputID) {
                if (trace) *trace = t;
                return static_cast<int>(a);
            }
    return -1;
}

void renderChart(Painter& p, const GraphicsList& list, const ChartLayout& L,
                 const RenderStyle& style, std::vector<std::uint64_t>& scratch) {
    p.resetClip();
    p.clear(kWhite);
    p.setTextBackground(nullptr);
    if (list.empty() || L.yScale.size() != list.size()) return;
    drawLegend(p, list, L, style);
    if (L.x.hi > L.x.lo) drawXAxis(p, list.axes.front(), L, L.timeAxis);
    drawYAxes(p, list, L, style);
    drawTraces(p, list, L, scratch);
    if (style.hover) drawHoverLabel(p, list, L, *style.hover);
}

void renderHint(Painter& p, const std::string& text) {
    p.resetClip();
    p.clear(kWhite);
    if (text.empty()) return;
    p.setFont(font(kLabelFont, 1));
    p.setTextColour(kHintGrey);
    p.setTextBackground(nullptr);
    // Words in lines no wider than the surface less a margin.
    const double room = std::max(40.0, p.width() - 20);
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    for (std::string word; in >> word;) {
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && p.textExtent(longer).width > room) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) lines.push_back(line);
    const double lineH = p.textExtent("Ag").height + 2;
    double y = (p.height() - static_cast<double>(lines.size()) * lineH) / 2;
    for (const auto& l : lines) {
        const TextSize s = p.textExtent(l);
        p.drawText(l, (p.width() - s.width) / 2, y);
        y += lineH;
    }
}

}  // namespace hyx::chart
