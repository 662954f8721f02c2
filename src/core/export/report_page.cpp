#include "export/report_page.h"

#include "chart/chart_content.h"
#include "chart/chart_error.h"
#include "chart/plot_canvas.h"
#include "model/series_builder.h"

namespace hyx {

namespace {

using chart::Painter;

// A rectangle of another painter seen as a painter of its own: coordinates are shifted by
// the rectangle's corner, and the size is the rectangle's.
class RegionPainter : public Painter {
public:
    RegionPainter(Painter& base, double x, double y, double w, double h)
        : b_(base), x_(x), y_(y), w_(w), h_(h) {}
    double width() const override { return w_; }
    double height() const override { return h_; }
    void clear(chart::Colour background) override {
        b_.setBrush(background);
        b_.setPen(background, 0, chart::PenStyle::Solid);
        b_.drawRectangle(x_, y_, w_, h_);
    }
    void setPen(chart::Colour c, double width, chart::PenStyle style) override {
        b_.setPen(c, width, style);
    }
    void setBrush(chart::Colour c) override { b_.setBrush(c); }
    void setNoBrush() override { b_.setNoBrush(); }
    void drawLine(double x1, double y1, double x2, double y2) override {
        b_.drawLine(x1 + x_, y1 + y_, x2 + x_, y2 + y_);
    }
    void drawPolyline(const std::vector<chart::PointD>& points) override {
        b_.drawPolyline(shifted(points));
    }
    void drawRectangle(double x, double y, double w, double h) override {
        b_.drawRectangle(x + x_, y + y_, w, h);
    }
    void drawCircle(double cx, double cy, double r) override { b_.drawCircle(cx + x_, cy + y_, r); }
    void drawMarkers(const std::vector<chart::PointD>& corners, double diameter) override {
        b_.drawMarkers(shifted(corners), diameter);
    }
    void drawCheckBox(double x, double y, double side, bool checked) override {
        b_.drawCheckBox(x + x_, y + y_, side, checked);
    }
    void setFont(const chart::Font& font) override { b_.setFont(font); }
    void setTextColour(chart::Colour c) override { b_.setTextColour(c); }
    void setTextBackground(const chart::Colour* c) override { b_.setTextBackground(c); }
    chart::TextSize textExtent(std::string_view text) override { return b_.textExtent(text); }
    void drawText(std::string_view text, double x, double y) override {
        b_.drawText(text, x + x_, y + y_);
    }
    void drawRotatedText(std::string_view text, double x, double y, double degrees) override {
        b_.drawRotatedText(text, x + x_, y + y_, degrees);
    }
    // Clips never reach outside the region.
    void setClip(double x, double y, double w, double h) override {
        b_.setClip(x + x_, y + y_, w, h);
    }
    void resetClip() override { b_.setClip(x_, y_, w_, h_); }

private:
    std::vector<chart::PointD> shifted(std::vector<chart::PointD> points) const {
        for (auto& p : points) {
            p.x += x_;
            p.y += y_;
        }
        return points;
    }
    Painter& b_;
    double x_, y_, w_, h_;
};

}  // namespace

void drawReportChart(Painter& page, const std::map<std::string, ValuePtr>& documents,
                     const std::string& currentKey, const ViewState& view, double x, double y,
                     double w, double h) {
    RegionPainter region(page, x, y, w, h);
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
