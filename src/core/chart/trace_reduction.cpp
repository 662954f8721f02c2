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
    // One bit per corner position, column by column, so that reading the bits back gives the
    // corners ordered by column and then from the top: runs in a column follow each other.
    scratch.assign((cols * rows + 63) / 64, 0);
    const auto ix0 = static_cast<long>(x0), iy0 = static_cast<long>(y0);
    const auto ix1 = static_cast<long>(x1), iy1 = static_cast<long>(y1);
    for (const auto& p : points) {
        // screen = scale * point + shift, then the corner; in this order, as drawing each
        // point computes it, so the truncation lands on the same pixel.
        const double vx = (scale.x * p.x + shift.x) - half, vy = (scale.y * p.y + shift.y) - half;
        // A conversion truncates as trunc() does; the wide test keeps it in range (and drops NaN).
        if (!(vx > x0 - 2 && vx < x1 + 2 && vy > y0 - 2 && vy < y1 + 2)) continue;
        const long sx = static_cast<long>(vx), sy = static_cast<long>(vy);
        if (sx < ix0 || sx > ix1 || sy < iy0 || sy > iy1) continue;
        const std::size_t bit =
            static_cast<std::size_t>(sx - ix0) * rows + static_cast<std::size_t>(sy - iy0);
        scratch[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    for (std::size_t w = 0; w < scratch.size(); ++w) {
        std::uint64_t word = scratch[w];
        while (word) {
            const int b = __builtin_ctzll(word);
            word &= word - 1;
            const std::size_t bit = w * 64 + static_cast<std::size_t>(b);
            out.push_back(
                {x0 + static_cast<double>(bit / rows), y0 + static_cast<double>(bit % rows)});
        }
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
