#include "chart/point_pick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hyx::chart {

std::vector<ClosestPoint> pointsAt(PlotCanvas& chart, PointD pos) {
    if (!chart.last_draw || !chart.layout()) return {};
    return chart.pointsUnder(pos, 3.0);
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
