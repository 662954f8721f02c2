#include "chart/point_pick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hyx::chart {

std::vector<ClosestPoint> pointsAt(const PlotCanvas& chart, PointD pos) {
    std::vector<ClosestPoint> hits;
    if (!chart.last_draw || !chart.layout()) return hits;
    const auto& axes = chart.last_draw->list.axes;
    for (std::size_t a = 0; a < axes.size(); ++a)
        for (const auto& t : axes[a].objects) {
            if (!t->visible || t->attr.marker == "none") continue;
            const double radius = std::max(3.0, t->symExtent(axes[a].printerScale));
            for (std::size_t g = 0; g < t->line_groups.size(); ++g)
                for (std::size_t i = 0; i < t->line_groups[g].size(); ++i) {
                    const PointD p = t->line_groups[g][i];
                    const PointD s = t->toScreen(p);
                    const double d = std::hypot(s.x - pos.x, s.y - pos.y);
                    if (!(d <= radius)) continue;
                    hits.push_back({t, static_cast<int>(a), g, i, p, s, d});
                }
        }
    return hits;
}

std::string pointLabel(PointD p) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "X: %f aw\nY: %f wc", p.x, p.y);
    return buf;
}

std::optional<std::string> pickLabel(const std::vector<ClosestPoint>& hits) {
    if (hits.empty()) return std::nullopt;
    if (hits.size() > 1) return std::string(kPointsTooClose);
    return pointLabel(hits[0].point);
}

std::optional<std::string> showPickLabel(PlotCanvas& chart, PointD pos) {
    const auto hits = pointsAt(chart, pos);
    auto label = pickLabel(hits);
    if (!label) {
        if (chart.hoverMarker) chart.ClearTooltip();
        return label;
    }
    HoverMarker m;
    m.port = hits[0].trace->port;
    m.outputID = hits[0].trace->outputID;
    m.pointX = hits[0].point.x;
    m.pointY = hits[0].point.y;
    m.scaledX = hits[0].screen.x;
    m.scaledY = hits[0].screen.y;
    m.text = *label;
    chart.UpdateTooltip(m);
    return label;
}

}  // namespace hyx::chart
