#include "chart/plot_canvas.h"

#include <algorithm>
#include <cmath>

#include "chart/axis_ranges.h"
#include "model/quantities.h"
#include "model/time_base.h"

namespace hyx::chart {

namespace {

constexpr const char* kAbsoluteTime = "Absolute Time";
constexpr double kHoverRadius = 10.0;
constexpr double kHoverSearch = 16.0;

const std::vector<Colour>& defaultAxisColours() {
    static const std::vector<Colour> c{{0, 0, 255}, {255, 0, 0}, {0, 128, 0}, {0, 0, 0}};
    return c;
}

}  // namespace

PlotCanvas::PlotCanvas() : axis_colors(defaultAxisColours()) {
    timeFormatFunc = [](std::int64_t t) { return quorToAsciiClean(t); };
}

bool PlotCanvas::timeAxis() const {
    return isTimeAxis(xAxisType);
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
    hits_.clear();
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

LayoutRequest PlotCanvas::request(double width, double height, const Range& x,
                                  const std::vector<Range>& y, std::optional<double> xScale) const {
    LayoutRequest r;
    r.width = width;
    r.height = height;
    r.x = x;
    r.y = y;
    r.xScale = xScale;
    r.timeAxis = xAxisType == kAbsoluteTime;
    r.legend = legendEnabled;
    r.omitHiddenEntries = printed;
    r.timeFormat = timeFormatFunc;
    return r;
}

namespace {

void completeRange(Range& r) {
    if (r.lo > r.hi) std::swap(r.lo, r.hi);
    if (r.lo == r.hi) r.hi = r.lo + 0.001;
}

}  // namespace

void PlotCanvas::drawPass(GraphicsList list, std::optional<Range> xRange,
                          std::optional<std::vector<Range>> yRanges) {
    indexValid_ = false;
    lastClosestPoint.reset();
    const std::size_t n = list.size();
    if (yRanges && yRanges->size() != n) yRanges.reset();
    if (xRange && yRanges && last_draw && !rangesAcceptable(*xRange, *yRanges, timeAxis())) {
        xRange = last_draw->x;
        yRanges = last_draw->y;
        if (yRanges && yRanges->size() != n) yRanges.reset();
    }
    legendBoxes.clear();
    if (!painter_ || list.empty()) {
        last_draw = StoredDrawing{std::move(list), std::nullopt, std::nullopt};
        layout_.reset();
        if (painter_) {
            renderHint(*painter_, emptyHint);
            show();
        }
        return;
    }
    Painter& p = *painter_;
    const MeasureText measure = measureWith(p);
    const bool time = xAxisType == kAbsoluteTime;
    if (!roomToDraw(list, request(p.width(), p.height(), {}, {}, std::nullopt), measure)) {
        last_draw = StoredDrawing{std::move(list), std::nullopt, std::nullopt};
        layout_.reset();
        renderHint(p, tooSmallHint);
        show();
        return;
    }

    // Complete the ranges and store the drawing.
    Range x = xRange ? *xRange : generateXRange(list, time);
    std::vector<Range> y = yRanges ? *yRanges : generateYRanges(list, overlapAxes, time);
    last_draw = StoredDrawing{list, x, y};
    completeRange(x);
    for (auto& r : y) completeRange(r);

    std::optional<double> keep;
    if (!dirtyZoom && list.scalex) keep = list.scalex;
    ChartLayout L = computeLayout(list, request(p.width(), p.height(), x, y, keep), measure);
    list.scalex = L.xScale;
    storeGeometry(L);
    for (std::size_t i = 0; i < n; ++i)
        for (const auto& t : list.axes[i].objects) {
            t->scale = {L.xScale, L.yScale[i]};
            t->shift = {L.xShift, L.yShift[i]};
        }
    dirtyZoom = false;
    if (hoverMarker) emphasise(list);

    RenderStyle style;
    style.axisColours = axis_colors;
    style.boldAxis = bold_axis;
    style.hover = hoverMarker;
    style.checkBoxes = !printed;
    renderChart(p, list, L, style, scratch_);
    layout_ = std::move(L);
    prevPlotBox_ = PointD{p.width(), p.height()};
    last_draw->list = std::move(list);
    show();
}

void PlotCanvas::storeGeometry(const ChartLayout& L) {
    legendBoxes = L.legend;
    numLegendCols = L.legendColumns;
    startPlotY = L.legendBottom;
    axes_starts = L.axisX;
    x_axis_start = L.bottom;
    plotStart = L.left;
    plotEnd = L.right;
    plotWidth = L.plotWidth();
    yaxis_width = L.stripWidth;
}

bool PlotCanvas::renderPrinted(Painter& target) const {
    if (!last_draw || !last_draw->hasRanges() || last_draw->list.empty()) return false;
    const GraphicsList& list = last_draw->list;
    Range x = *last_draw->x;
    std::vector<Range> y = *last_draw->y;
    completeRange(x);
    for (auto& r : y) completeRange(r);
    const MeasureText measure = measureWith(target);
    LayoutRequest r = request(target.width(), target.height(), x, y, std::nullopt);
    r.omitHiddenEntries = true;
    // The same pixels per unit as on screen when the sizes agree.
    if (layout_ && layout_->W == target.width() && layout_->H == target.height())
        r.xScale = layout_->xScale;
    if (!roomToDraw(list, r, measure)) return false;
    const ChartLayout L = computeLayout(list, r, measure);
    RenderStyle style;
    style.axisColours = axis_colors;
    style.checkBoxes = false;
    std::vector<std::uint64_t> scratch;
    // Marker reductions cached for the screen stay valid: the renderer keys them by transform.
    renderChart(target, list, L, style, scratch);
    return true;
}

void PlotCanvas::emphasise(const GraphicsList& list) {
    TracePtr t;
    const int axis = hoverAxis(list, *hoverMarker, &t);
    if (axis < 0) return;
    t->bold = true;
    selectedLine = t;
    bold_axis = axis;
}

void PlotCanvas::OnSize() {
    indexValid_ = false;
    if (!painter_) return;
    if (!last_draw) {
        renderHint(*painter_, emptyHint);
        show();
        return;
    }
    const PointD size{painter_->width(), painter_->height()};
    if (prevPlotBox_ && layout_ && last_draw->hasRanges()) {
        // Keep the pixels per unit: the plot grows or shrinks with the window.
        const double mx = layout_->W - layout_->plotWidth() + 2 * layout_->inset;
        const double my = layout_->H - layout_->plotHeight() + 2 * layout_->inset;
        const double fx = (size.x - mx) / (prevPlotBox_->x - mx);
        const double fy = (size.y - my) / (prevPlotBox_->y - my);
        if (fx > 0 && fy > 0 && std::isfinite(fx) && std::isfinite(fy)) {
            Range& x = *last_draw->x;
            x.hi = x.lo + x.span() * fx;
            for (auto& r : *last_draw->y) r.hi = r.lo + r.span() * fy;
        }
    }
    if (!last_draw->list.empty()) {
        Redraw();
    } else {
        renderHint(*painter_, emptyHint);
        show();
    }
    dirtyZoom = true;
}

PointD PlotCanvas::PositionScreenToUser(PointD s, int axis) const {
    if (!layout_ || axis < 0 || static_cast<std::size_t>(axis) >= layout_->yScale.size()) return {};
    return {(s.x - layout_->xShift) / layout_->xScale,
            (s.y - layout_->yShift[axis]) / layout_->yScale[axis]};
}

PointD PlotCanvas::PositionUserToScreen(PointD u, int axis) const {
    if (!layout_ || axis < 0 || static_cast<std::size_t>(axis) >= layout_->yScale.size()) return {};
    return layout_->toScreen(u, static_cast<std::size_t>(axis));
}

ClickArea PlotCanvas::GetClickAxis(PointD pt) const {
    if (legendEnabled && pt.y < startPlotY) return {ClickArea::Legend, -1};
    if (pt.y > x_axis_start) return {ClickArea::X, -1};
    const std::size_t n = axes_starts.size();
    if (n == 0) return {ClickArea::All, -1};
    if (pt.x > axes_starts[0] && (n == 1 || pt.x < axes_starts[1])) return {ClickArea::All, -1};
    for (std::size_t k = 0; k + 1 < n; ++k)
        if (pt.x < axes_starts[k + 1]) return {ClickArea::Axis, static_cast<int>(k)};
    return {ClickArea::Axis, static_cast<int>(n - 1)};
}

const LegendBox* PlotCanvas::legendEntryAt(PointD pt) const {
    for (const auto& b : legendBoxes)
        if (b.x < pt.x && pt.x < b.x + 24 + b.textWidth && b.y < pt.y && pt.y < b.y + 12) return &b;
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
    if (timeAxis() && x.lo < 0 && x.lo >= -12) x.lo = 0;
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
    const bool fromZero = !timeAxis() || x.lo - dx >= 0;
    if (fromZero && x.lo - dx <= kMaxXStart && x.hi - dx <= kMaxXStart && x.lo - dx >= -kMaxXStart)
        x = {x.lo - dx, x.hi - dx};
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

std::optional<ClosestPoint> PlotCanvas::GetClosestPoint(PointD pos) {
    if (!indexValid_) {
        if (last_draw && layout_)
            hits_.build(last_draw->list, *layout_);
        else
            hits_.clear();
        indexValid_ = true;
    }
    return hits_.nearest(pos, kHoverSearch);
}

std::vector<ClosestPoint> PlotCanvas::pointsUnder(PointD pos, double minRadius) {
    GetClosestPoint(pos);  // builds the index when it is stale
    return hits_.within(pos, minRadius);
}

bool PlotCanvas::OnMotion(PointD pos, bool leftDown) {
    if (!hasDrawing()) return false;
    bold_axis = -1;
    hoverMarker.reset();
    const ClickArea area = GetClickAxis(pos);
    if (area.kind == ClickArea::Legend && !pointer.rubberBand()) {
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
    const PointerState::Motion m = pointer.motion(pos, leftDown);
    if (m.kind == PointerState::Motion::Hover) {
        lastPosition = pos;
        lastClosestPoint.reset();
        return true;
    }
    if (m.kind == PointerState::Motion::Pan && dragEnabled && area.kind != ClickArea::Legend)
        pan(m.from, m.to, area);
    return false;
}

void PlotCanvas::OnLeftDown(PointD pos) {
    pointer.press(pos);
}

void PlotCanvas::OnLeftUp(PointD pos) {
    const PointerState::Release r = pointer.release(pos);
    if (!hasDrawing()) return;
    if (r.box) {
        if (onBoxSelected) onBoxSelected(r.box->from, r.box->to);
        return;
    }
    if (const LegendBox* b = legendEntryAt(pos)) {
        TracePtr t = b->trace;
        toggleVisibility(t);
    } else if (r.click && onClick) {
        onClick(pos);
        return;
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
        if (hits_.anyVisiblePoint()) ClearTooltip();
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
