// The painter on cairo: raster images (written as PNG, BMP or JPEG), SVG and PDF documents.
// Needs no display; fonts come from fontconfig ("DejaVu Sans").
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/painter.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace hyx::chart {

enum class ImageFormat { Png, Bmp, Jpeg, Svg, Pdf };

// The format a file name asks for by its extension (case ignored): .png, .bmp, .jpg/.jpeg,
// .svg, .pdf; nullopt for anything else.
std::optional<ImageFormat> formatFromExtension(const std::filesystem::path& path);

class CairoPainter : public Painter {
public:
    // A raster image of width x height pixels, white.
    static std::unique_ptr<CairoPainter> image(int width, int height);
    // An SVG or PDF document of one page of width x height units (points for PDF), written to
    // `path` by finish(). Throws ChartError when the file cannot be created.
    static std::unique_ptr<CairoPainter> svg(const std::filesystem::path& path, double width,
                                             double height);
    static std::unique_ptr<CairoPainter> pdf(const std::filesystem::path& path, double width,
                                             double height);
    ~CairoPainter() override;

    // Pixels of a raster image: 0x00RRGGBB per pixel, `stride` bytes per row.
    const std::uint8_t* pixels();
    int stride() const;
    // Ends the page of a PDF document and starts the next one, white, of the same size; the
    // clip is reset. Nothing happens on other surfaces.
    void newPage();
    // Ends a document surface (writes the file); throws ChartError on a write failure.
    void finish();
    // Writes a raster image as PNG, BMP or JPEG (quality 90). Throws ChartError with the
    // system's reason when it cannot be written.
    void writeImage(const std::filesystem::path& path, ImageFormat format);
    // A bigger or smaller raster image (the content is lost).
    void resize(int width, int height);

    double width() const override { return width_; }
    double height() const override { return height_; }
    void clear(Colour background) override;
    void setPen(Colour colour, double width, PenStyle style) override;
    void setBrush(Colour colour) override;
    void setNoBrush() override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void drawPolyline(const std::vector<PointD>& points) override;
    void drawRectangle(double x, double y, double w, double h) override;
    void drawCircle(double cx, double cy, double radius) override;
    void drawMarkers(const std::vector<PointD>& corners, double diameter) override;
    void drawCheckBox(double x, double y, double side, bool checked) override;
    void setFont(const Font& font) override;
    void setTextColour(Colour colour) override;
    void setTextBackground(const Colour* colour) override;
    TextSize textExtent(std::string_view text) override;
    void drawText(std::string_view text, double x, double y) override;
    void drawRotatedText(std::string_view text, double x, double y, double degrees) override;
    void setClip(double x, double y, double w, double h) override;
    void resetClip() override;

private:
    CairoPainter(cairo_surface_t* surface, double width, double height, bool raster);
    void stroke();
    void applyPen();
    void applyFont();
    void analyseStamp();
    // The union of many one-colour stamps, made as bit rows and filled a run at a time.
    void fillStampUnion(const std::vector<PointD>& corners, int pad, int cx0, int cy0, int cx1,
                        int cy1);

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    double width_, height_;
    bool raster_;
    Colour pen_{0, 0, 0}, text_{0, 0, 0};
    double penWidth_ = 1;
    PenStyle penStyle_ = PenStyle::Solid;
    std::optional<Colour> brush_, textBackground_;
    Font font_;
    bool fontDirty_ = true;
    std::vector<std::uint8_t> stamp_;  // the last marker, for raster blits
    double stampDiameter_ = -1;
    Colour stampPen_, stampFill_;
    double stampWidth_ = -1;
    int stampSide_ = 0;
    // Set when the stamp is one colour and its rows are spans that widen to a widest row
    // (stampCentre_) and narrow after it, each inside the next: then a vertical run of markers
    // paints its first marker, its last one and the widest span in between, exactly.
    bool stampRuns_ = false;
    int stampCentre_ = 0, stampLeft_ = 0, stampRight_ = 0;
    std::vector<std::pair<int, int>> stampSpans_;  // per row [left, right]; empty rows l > r
    std::uint32_t stampColour_ = 0;
    std::vector<std::uint64_t> unionRows_, unionSmear_;  // scratch of fillStampUnion
    std::optional<std::array<double, 4>> clip_;
};

// Writers of 0x00RRGGBB pixel rows (cairo's RGB24 layout).
void writeBmp(const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height,
              int stride);
void writeJpeg(const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height,
               int stride, int quality = 90);

}  // namespace hyx::chart
