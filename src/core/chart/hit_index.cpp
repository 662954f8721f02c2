#include "chart/hit_index.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace hyx::chart {

namespace {

constexpr double kCell = 16;  // bucket side in pixels, larger than the hover radius

}  // namespace

void HitIndex::clear() {
    entries_.clear();
    traces_.clear();
    cellStart_.assign(1, 0);
    cellsX_ = cellsY_ = 0;
    anyVisiblePoint_ = false;
}

void HitIndex::build(const GraphicsList& list, const ChartLayout& L) {
    clear();
    if (L.yScale.size() != list.size()) return;
    const double W = L.W, H = L.H;
    cellsX_ = static_cast<int>(std::ceil((W + 2 * kCell) / kCell)) + 1;
    cellsY_ = static_cast<int>(std::ceil((H + 2 * kCell) / kCell)) + 1;
    const std::size_t cells = static_cast<std::size_t>(cellsX_) * static_cast<std::size_t>(cellsY_);
    auto cellOf = [&](const PointD& s) -> std::ptrdiff_t {
        if (!(s.x >= -kCell && s.x < W + kCell && s.y >= -kCell && s.y < H + kCell)) return -1;
        const auto cx = static_cast<std::size_t>((s.x + kCell) / kCell);
        const auto cy = static_cast<std::size_t>((s.y + kCell) / kCell);
        return static_cast<std::ptrdiff_t>(cy * static_cast<std::size_t>(cellsX_) + cx);
    };
    for (std::size_t a = 0; a < list.size(); ++a)
        for (const auto& t : list.axes[a].objects) {
            if (!t->visible || t->empty() || t->attr.marker == "none") continue;
            anyVisiblePoint_ = true;
            traces_.push_back({t,
                               static_cast<int>(a),
                               t->symExtent(list.axes[a].printerScale),
                               {L.xScale, L.yScale[a]},
                               {L.xShift, L.yShift[a]}});
        }
    // Two passes (count, then place) so that every bucket is one run of a flat array.
    std::vector<std::uint32_t> counts(cells + 1, 0);
    for (const auto& it : traces_)
        for (const auto& g : it.trace->line_groups)
            for (const auto& pt : g) {
                const auto c = cellOf(screenOf(it, pt));
                if (c >= 0) ++counts[static_cast<std::size_t>(c) + 1];
            }
    for (std::size_t i = 1; i <= cells; ++i) counts[i] += counts[i - 1];
    cellStart_ = counts;
    entries_.resize(counts[cells]);
    std::vector<std::uint32_t> fill(counts.begin(), counts.end() - 1);
    for (std::size_t ti = 0; ti < traces_.size(); ++ti) {
        const auto& it = traces_[ti];
        for (std::size_t gi = 0; gi < it.trace->line_groups.size(); ++gi) {
            const auto& g = it.trace->line_groups[gi];
            for (std::size_t i = 0; i < g.size(); ++i) {
                const PointD s = screenOf(it, g[i]);
                const auto c = cellOf(s);
                if (c < 0) continue;
                entries_[fill[static_cast<std::size_t>(c)]++] = {
                    static_cast<float>(s.x), static_cast<float>(s.y),
                    static_cast<std::uint32_t>(ti), static_cast<std::uint32_t>(gi),
                    static_cast<std::uint32_t>(i)};
            }
        }
    }
}

template <class Visit>
void HitIndex::visitCells(PointD pos, double radius, Visit&& visit) const {
    if (entries_.empty() || cellsX_ == 0) return;
    const int reach = std::max(1, static_cast<int>(std::ceil(radius / kCell)));
    const int cx = static_cast<int>(std::floor((pos.x + kCell) / kCell));
    const int cy = static_cast<int>(std::floor((pos.y + kCell) / kCell));
    for (int y = cy - reach; y <= cy + reach; ++y)
        for (int x = cx - reach; x <= cx + reach; ++x) {
            if (x < 0 || y < 0 || x >= cellsX_ || y >= cellsY_) continue;
            const std::size_t c = static_cast<std::size_t>(y) * static_cast<std::size_t>(cellsX_) +
                                  static_cast<std::size_t>(x);
            for (std::uint32_t e = cellStart_[c]; e < cellStart_[c + 1]; ++e) visit(entries_[e]);
        }
}

ClosestPoint HitIndex::result(const Entry& e, double distance) const {
    const Indexed& it = traces_[e.trace];
    ClosestPoint cp;
    cp.trace = it.trace;
    cp.axis = it.axis;
    cp.group = e.group;
    cp.index = e.index;
    cp.point = it.trace->line_groups[e.group][e.index];
    cp.screen = screenOf(it, cp.point);
    cp.distance = distance;
    return cp;
}

std::optional<ClosestPoint> HitIndex::nearest(PointD pos, double maxDistance) const {
    const Entry* best = nullptr;
    double bestD = 0;
    visitCells(pos, maxDistance, [&](const Entry& en) {
        // Distances from the exact screen positions, as the drawing computed them.
        const Indexed& it = traces_[en.trace];
        const PointD s = screenOf(it, it.trace->line_groups[en.group][en.index]);
        const double d = std::hypot(s.x - pos.x, s.y - pos.y);
        if (!best || d < bestD ||
            (d == bestD && std::tie(en.trace, en.group, en.index) <
                               std::tie(best->trace, best->group, best->index))) {
            best = &en;
            bestD = d;
        }
    });
    if (!best || bestD > maxDistance) return std::nullopt;
    return result(*best, bestD);
}

std::vector<ClosestPoint> HitIndex::within(PointD pos, double minRadius) const {
    double reach = minRadius;
    for (const auto& t : traces_) reach = std::max(reach, t.radius);
    std::vector<std::pair<const Entry*, double>> found;
    visitCells(pos, reach, [&](const Entry& en) {
        const Indexed& it = traces_[en.trace];
        const PointD s = screenOf(it, it.trace->line_groups[en.group][en.index]);
        const double d = std::hypot(s.x - pos.x, s.y - pos.y);
        if (d <= std::max(minRadius, it.radius)) found.push_back({&en, d});
    });
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first->trace, a.first->group, a.first->index) <
               std::tie(b.first->trace, b.first->group, b.first->index);
    });
    std::vector<ClosestPoint> out;
    for (const auto& [e, d] : found) out.push_back(result(*e, d));
    return out;
}

}  // namespace hyx::chart
