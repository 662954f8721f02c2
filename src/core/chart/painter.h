// The drawing surface every chart and report draws on: lines, polylines, circle markers,
// rectangles, text with its metrics, clipping and colours, in pixels (or points) with the
// origin at the top left. The chart draws only through this interface; the cairo back end
// renders to images, SVG and PDF without a display, and a window hosts the same drawing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "chart/colour.h"

namespace hyx::chart {

struct PointD {
    double x = 0, y = 0;
};

struct TextSize {
    double width = 0, height = 0;
};

enum class PenStyle { Solid, Dot };

struct Font {
    double points = 10;
    bool bold = false;
    bool operator==(const Font&) const = default;
};

class Painter {
public:
    virtual ~Painter() = default;

    // Size of the surface in its own units (pixels for images, points for PDF).
    virtual double width() const = 0;
    virtual double height() const = 0;

    // Fills the whole surface.
    virtual void clear(Colour background) = 0;

    virtual void setPen(Colour colour, double width = 1, PenStyle style = PenStyle::Solid) = 0;
    // Fill of rectangles and markers; nullptr-like "no fill" is setNoBrush().
    virtual void setBrush(Colour colour) = 0;
    virtual void setNoBrush() = 0;

    virtual void drawLine(double x1, double y1, double x2, double y2) = 0;
    virtual void drawPolyline(const std::vector<PointD>& points) = 0;
    virtual void drawRectangle(double x, double y, double w, double h) = 0;
    virtual void drawCircle(double cx, double cy, double radius) = 0;
    // Markers in one call: filled circles whose bounding square of side `diameter` has its top
    // left corner at each given point (whole pixels), outlined with the pen, filled with the
    // brush.
    virtual void drawMarkers(const std::vector<PointD>& corners, double diameter) = 0;
    // A check box of the given square, ticked or not.
    virtual void drawCheckBox(double x, double y, double side, bool checked) = 0;

    virtual void setFont(const Font& font) = 0;
    virtual void setTextColour(Colour colour) = 0;
    // Opaque text background (filled behind every drawn text) or none.
    virtual void setTextBackground(const Colour* colour) = 0;
    // Width and line height of a text in the current font.
    virtual TextSize textExtent(std::string_view text) = 0;
    // Text with its top left corner at (x, y).
    virtual void drawText(std::string_view text, double x, double y) = 0;
    // Text rotated by `degrees` counter-clockwise about (x, y), the text's top left corner.
    virtual void drawRotatedText(std::string_view text, double x, double y, double degrees) = 0;

    virtual void setClip(double x, double y, double w, double h) = 0;
    virtual void resetClip() = 0;
};

}  // namespace hyx::chart
