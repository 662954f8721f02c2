#include "export/report_page.h"

#include "chart/chart_content.h"
#include "chart/chart_error.h"
#include "chart/plot_canvas.h"
#include "model/series_builder.h"

namespace hyx {

namespace {

using chart::Painter;

// A rectangle of another painter seen as a painter of its own, drawn at a scale: a point
// (x, y) of the region is the base's (left + x * scale, top + y * scale), and the region's
// size is the rectangle's divided by the scale. Pens, markers and fonts scale alike, so a
// chart laid out for a larger region keeps its proportions.
class RegionPainter : public Painter {
public:
    RegionPainter(Painter& base, double x, double y, double w, double h, double scale)
        : b_(base), x_(x), y_(y), w_(w), h_(h), s_(scale) {}
    double width() const override { return w_ / s_; }
    double height() const override { return h_ / s_; }
    void clear(chart::Colour background) override {
        b_.setBrush(background);
        b_.setPen(background, 0, chart::PenStyle::Solid);
        b_.drawRectangle(x_, y_, w_, h_);
    }
    void setPen(chart::Colour c, double width, chart::PenStyle style) override {
        b_.setPen(c, width * s_, style);
    }
    void setBrush(chart::Colour c) override { b_.setBrush(c); }
    void setNoBrush() override { b_.setNoBrush(); }
    void drawLine(double x1, double y1, double x2, double y2) override {
        b_.drawLine(px(x1), py(y1), px(x2), py(y2));
    }
    void drawPolyline(const std::vector<chart::PointD>& points) override {
        b_.drawPolyline(placed(points));
    }
    void drawRectangle(double x, double y, double w, double h) override {
        b_.drawRectangle(px(x), py(y), w * s_, h * s_);
    }
    void drawCircle(double cx, double cy, double r) override {
        b_.drawCircle(px(cx), py(cy), r * s_);
    }
    void drawMarkers(const std::vector<chart::PointD>& corners, double diameter) override {
        b_.drawMarkers(placed(corners), diameter * s_);
    }
    void drawCheckBox(double x, double y, double side, bool checked) override {
        b_.drawCheckBox(px(x), py(y), side * s_, checked);
    }
    void setFont(const chart::Font& font) override {
        b_.setFont(chart::Font{font.points * s_, font.bold});
    }
    void setTextColour(chart::Colour c) override { b_.setTextColour(c); }
    void setTextBackground(const chart::Colour* c) override { b_.setTextBackground(c); }
    chart::TextSize textExtent(std::string_view text) override {
        const chart::TextSize size = b_.textExtent(text);
        return {size.width / s_, size.height / s_};
    }
    void drawText(std::string_view text, double x, double y) override {
        b_.drawText(text, px(x), py(y));
    }
    void drawRotatedText(std::string_view text, double x, double y, double degrees) override {
        b_.drawRotatedText(text, px(x), py(y), degrees);
    }
    // Clips never reach outside the region.
    void setClip(double x, double y, double w, double h) override {
        b_.setClip(px(x), py(y), w * s_, h * s_);
    }
    void resetClip() override { b_.setClip(x_, y_, w_, h_); }

private:
    double px(double x) const { return x_ + x * s_; }
    double py(double y) const { return y_ + y * s_; }
    std::vector<chart::PointD> placed(std::vector<chart::PointD> points) const {
        for (auto& p : points) p = {px(p.x), py(p.y)};
        return points;
    }
    Painter& b_;
    double x_, y_, w_, h_, s_;
};

}  // namespace

void drawReportChart(Painter& page, const std::map<std::string, ValuePtr>& documents,
                     const std::string& currentKey, const ViewState& view, double x, double y,
                     double w, double h, double scale) {
    RegionPainter region(page, x, y, w, h, scale);
    region.resetClip();
    region.clear(chart::Colour{255, 255, 255});
    const RefreshData data = buildTableAndSeries(documents, currentKey, view);
    chart::PlotCanvas canvas;
    canvas.printed = true;
    canvas.setPainter(&region);
    if (!data.cleared()) {
        if (auto missing = chart::drawPlot(canvas, data, view, false, false))
            throw chart::ChartError(*missing);
    }
    canvas.setPainter(nullptr);
    page.resetClip();
}

// The text shortened in its middle with "..." until it is at most width wide; whole UTF-8
// characters are dropped.
std::string elidedText(chart::Painter& page, const std::string& text, double width) {
    if (page.textExtent(text).width <= width) return text;
    auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    std::size_t split = text.size() / 2;
    while (split > 0 && continuation(text[split])) --split;
    std::string head = text.substr(0, split), tail = text.substr(split);
    while (!head.empty() && !tail.empty() && page.textExtent(head + "..." + tail).width > width) {
        while (!head.empty() && continuation(head.back())) head.pop_back();
        if (!head.empty()) head.pop_back();
        tail.erase(0, 1);
        while (!tail.empty() && continuation(tail.front())) tail.erase(0, 1);
    }
    return head + "..." + tail;
}

}  // namespace hyx
