#include "chart/trace_reduction.h"

#include <algorithm>
#include <cmath>

namespace hyx::chart {

void reduceMarkers(const std::vector<PointD>& points, PointD scale, PointD shift, double half,
                   double diameter, const ClipRect& clip, std::vector<PointD>& out,
                   std::vector<std::uint64_t>& scratch) {
    out.clear();
    // Corners whose marker (plus a pixel of outline) can touch the clip.
    const double margin = diameter + 2;
    const double x0 = std::floor(clip.x - margin), y0 = std::floor(clip.y - margin);
    const double x1 = std::ceil(clip.x + clip.w + 1), y1 = std::ceil(clip.y + clip.h + 1);
    if (!(x1 > x0) || !(y1 > y0) || (x1 - x0) * (y1 - y0) > 1e8) return;
    const auto cols = static_cast<std::size_t>(x1 - x0) + 1;
    const auto rows = static_cast<std::size_t>(y1 - y0) + 1;
    scratch.assign((cols * rows + 63) / 64, 0);
    for (const auto& p : points) {
        const double sx = std::trunc(scale.x * p.x + shift.x - half);
        const double sy = std::trunc(scale.y * p.y + shift.y - half);
        if (!(sx >= x0 && sx <= x1 && sy >= y0 && sy <= y1)) continue;  // also drops NaN
        const std::size_t bit =
            static_cast<std::size_t>(sy - y0) * cols + static_cast<std::size_t>(sx - x0);
        std::uint64_t& word = scratch[bit / 64];
        const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
        if (word & mask) continue;
        word |= mask;
        out.push_back({sx, sy});
    }
}

std::vector<PointD> reducePolyline(const std::vector<PointD>& screen) {
    std::vector<PointD> out;
    std::size_t i = 0;
    while (i < screen.size()) {
        if (std::isnan(screen[i].x) || std::isnan(screen[i].y)) {
            ++i;  // a gap ends nothing here: the caller splits lines at gaps
            continue;
        }
        const double col = std::floor(screen[i].x);
        std::size_t j = i, lo = i, hi = i;
        while (j < screen.size() && std::floor(screen[j].x) == col && !std::isnan(screen[j].y)) {
            if (screen[j].y < screen[lo].y) lo = j;
            if (screen[j].y > screen[hi].y) hi = j;
            ++j;
        }
        const std::size_t last = j - 1;
        std::size_t keep[4] = {i, lo, hi, last};
        std::sort(keep, keep + 4);
        for (std::size_t k = 0; k < 4; ++k)
            if (k == 0 || keep[k] != keep[k - 1]) out.push_back(screen[keep[k]]);
        i = j;
    }
    return out;
}

}  // namespace hyx::chart
