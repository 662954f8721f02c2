// The points of a drawing by where they are on screen: buckets of a fixed pixel size over the
// visible markers, so the hover search and point picking look at a few buckets instead of
// every point. Built once per drawing from its layout.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "chart/chart_layout.h"
#include "chart/plot_model.h"

namespace hyx::chart {

struct ClosestPoint {
    TracePtr trace;
    int axis = 0;
    std::size_t group = 0, index = 0;
    PointD point;   // user units
    PointD screen;  // pixels
    double distance = 0;
};

class HitIndex {
public:
    // Indexes the visible traces that draw markers (lines only are no targets).
    void build(const GraphicsList& list, const ChartLayout& layout);
    void clear();
    bool empty() const { return entries_.empty(); }
    // Whether the drawing had any visible marker at all (also off the surface).
    bool anyVisiblePoint() const { return anyVisiblePoint_; }

    // The nearest indexed point within maxDistance pixels (the first in axis, trace and
    // point order on ties), or nothing.
    std::optional<ClosestPoint> nearest(PointD pos, double maxDistance) const;
    // Every indexed point whose centre lies within its marker's radius of pos (at least
    // minRadius pixels), in axis, trace and point order.
    std::vector<ClosestPoint> within(PointD pos, double minRadius) const;

private:
    struct Entry {
        float sx, sy;
        std::uint32_t trace;  // position in traces_
        std::uint32_t group;
        std::uint32_t index;  // point index within its group
    };
    struct Indexed {
        TracePtr trace;
        int axis = 0;
        double radius = 0;  // the marker's half extent
        PointD scale, shift;
    };
    PointD screenOf(const Indexed& t, const PointD& p) const {
        return {p.x * t.scale.x + t.shift.x, p.y * t.scale.y + t.shift.y};
    }
    ClosestPoint result(const Entry& e, double distance) const;
    template <class Visit>
    void visitCells(PointD pos, double radius, Visit&& visit) const;

    int cellsX_ = 0, cellsY_ = 0;
    std::vector<std::uint32_t> cellStart_;
    std::vector<Entry> entries_;
    std::vector<Indexed> traces_;
    bool anyVisiblePoint_ = false;
};

}  // namespace hyx::chart
