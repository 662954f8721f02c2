#include "chart/cairo_painter.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "chart/chart_error.h"
#include "support/file_writer.h"

namespace hyx::chart {

namespace {

// Font sizes are given in points at 96 pixels per inch.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
constexpr const char* kFontFamily = "DejaVu Sans";

void setColour(cairo_t* cr, Colour c) {
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A document surface keeps its bytes here until finish() writes them to the file.
struct DocumentSink {
    std::filesystem::path path;
    std::string bytes;
};
const cairo_user_data_key_t kSinkKey{};

void deleteSink(void* p) {
    delete static_cast<DocumentSink*>(p);
}

}  // namespace

std::optional<ImageFormat> formatFromExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".png") return ImageFormat::Png;
    if (ext == ".bmp") return ImageFormat::Bmp;
    if (ext == ".jpg" || ext == ".jpeg") return ImageFormat::Jpeg;
    if (ext == ".svg") return ImageFormat::Svg;
    if (ext == ".pdf") return ImageFormat::Pdf;
    return std::nullopt;
}

CairoPainter::CairoPainter(cairo_surface_t* surface, double width, double height, bool raster)
    : surface_(surface), width_(width), height_(height), raster_(raster) {
    cr_ = cairo_create(surface_);
    // Crisp one-pixel lines and markers, as a window's drawing context draws them; text keeps
    // its own antialiasing.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
}

CairoPainter::~CairoPainter() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

namespace {

cairo_surface_t* rasterSurface(int& width, int& height) {
    width = std::max(1, width);
    height = std::max(1, height);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        throw ChartError("Cannot create a picture of " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels");
    }
    return s;
}

}  // namespace

std::unique_ptr<CairoPainter> CairoPainter::image(int width, int height) {
    cairo_surface_t* s = rasterSurface(width, height);
    std::unique_ptr<CairoPainter> p(new CairoPainter(s, width, height, true));
    p->clear(kWhite);
    return p;
}

void CairoPainter::resize(int width, int height) {
    if (!raster_) return;
    cairo_surface_t* s = rasterSurface(width, height);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    surface_ = s;
    width_ = width;
    height_ = height;
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
    clip_.reset();
    fontDirty_ = true;
    clear(kWhite);
}

namespace {

using StreamSurface = cairo_surface_t* (*)(cairo_write_func_t, void*, double, double);

// A document surface whose bytes collect in a sink that finish() writes to the file.
cairo_surface_t* documentSurface(StreamSurface create, const std::filesystem::path& path,
                                 double width, double height, const char* what) {
    auto* sink = new DocumentSink{path, {}};
    cairo_surface_t* s = create(appendBytes, &sink->bytes, width, height);
    cairo_surface_set_user_data(s, &kSinkKey, sink, deleteSink);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        throw ChartError(std::string("Cannot create ") + what);
    }
    return s;
}

}  // namespace

std::unique_ptr<CairoPainter> CairoPainter::svg(const std::filesystem::path& path, double width,
                                                double height) {
    cairo_surface_t* s = documentSurface(cairo_svg_surface_create_for_stream, path, width, height,
                                         "an SVG document");
    std::unique_ptr<CairoPainter> p(new CairoPainter(s, width, height, false));
    p->clear(kWhite);
    return p;
}

std::unique_ptr<CairoPainter> CairoPainter::pdf(const std::filesystem::path& path, double width,
                                                double height) {
    cairo_surface_t* s =
        documentSurface(cairo_pdf_surface_create_for_stream, path, width, height, "a PDF document");
    std::unique_ptr<CairoPainter> p(new CairoPainter(s, width, height, false));
    p->clear(kWhite);
    return p;
}

void CairoPainter::newPage() {
    if (raster_ || !cr_) return;
    cairo_show_page(cr_);
    resetClip();
    clear(kWhite);
}

void CairoPainter::finish() {
    if (raster_) return;
    auto* sink = static_cast<DocumentSink*>(cairo_surface_get_user_data(surface_, &kSinkKey));
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_finish(surface_);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
        throw ChartError(std::string("Cannot finish the document: ") +
                         cairo_status_to_string(cairo_surface_status(surface_)));
    if (sink) {
        try {
            writeFileAtomically(sink->path, sink->bytes);
        } catch (const std::exception& e) {
            throw ChartError(e.what());
        }
    }
}

const std::uint8_t* CairoPainter::pixels() {
    if (!raster_) return nullptr;
    cairo_surface_flush(surface_);
    return cairo_image_surface_get_data(surface_);
}

int CairoPainter::stride() const {
    return raster_ ? cairo_image_surface_get_stride(surface_) : 0;
}

void CairoPainter::writeImage(const std::filesystem::path& path, ImageFormat format) {
    if (!raster_) throw ChartError("Not a raster picture");
    const int w = static_cast<int>(width_), h = static_cast<int>(height_);
    switch (format) {
        case ImageFormat::Png: {
            std::string bytes;
            cairo_surface_flush(surface_);
            const cairo_status_t st =
                cairo_surface_write_to_png_stream(surface_, appendBytes, &bytes);
            if (st != CAIRO_STATUS_SUCCESS)
                throw ChartError(std::string("Cannot encode the PNG image: ") +
                                 cairo_status_to_string(st));
            try {
                writeFileAtomically(path, bytes);
            } catch (const std::exception& e) {
                throw ChartError(e.what());
            }
            return;
        }
        case ImageFormat::Bmp:
            writeBmp(path, pixels(), w, h, stride());
            return;
        case ImageFormat::Jpeg:
            writeJpeg(path, pixels(), w, h, stride());
            return;
        default:
            throw ChartError("A raster picture is written as PNG, BMP or JPEG");
    }
}

void CairoPainter::clear(Colour background) {
    cairo_save(cr_);
    cairo_reset_clip(cr_);
    setColour(cr_, background);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void CairoPainter::setPen(Colour colour, double width, PenStyle style) {
    pen_ = colour;
    penWidth_ = std::max(1.0, width);
    penStyle_ = style;
}

void CairoPainter::setBrush(Colour colour) {
    brush_ = colour;
}

void CairoPainter::setNoBrush() {
    brush_.reset();
}

void CairoPainter::applyPen() {
    setColour(cr_, pen_);
    cairo_set_line_width(cr_, penWidth_);
    if (penStyle_ == PenStyle::Dot) {
        const double dash[] = {1, 2};
        cairo_set_dash(cr_, dash, 2, 0);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    } else {
        cairo_set_dash(cr_, nullptr, 0, 0);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
    }
}

void CairoPainter::stroke() {
    applyPen();
    cairo_stroke(cr_);
}

void CairoPainter::drawLine(double x1, double y1, double x2, double y2) {
    // Pixel centres, so a one-pixel line covers exactly one row or column.
    const double o = std::fmod(penWidth_, 2.0) == 1.0 ? 0.5 : 0.0;
    cairo_move_to(cr_, std::floor(x1) + o, std::floor(y1) + o);
    cairo_line_to(cr_, std::floor(x2) + o, std::floor(y2) + o);
    stroke();
}

void CairoPainter::drawPolyline(const std::vector<PointD>& points) {
    if (points.size() < 2) return;
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
    stroke();
}

void CairoPainter::drawRectangle(double x, double y, double w, double h) {
    cairo_rectangle(cr_, std::floor(x) + 0.5, std::floor(y) + 0.5, std::floor(w) - 1,
                    std::floor(h) - 1);
    if (brush_) {
        setColour(cr_, *brush_);
        cairo_fill_preserve(cr_);
    }
    stroke();
}

void CairoPainter::drawCircle(double cx, double cy, double radius) {
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, cx, cy, radius, 0, 2 * M_PI);
    if (brush_) {
        setColour(cr_, *brush_);
        cairo_fill_preserve(cr_);
    }
    stroke();
}

namespace {
// From this many markers at once, a one-colour stamp is painted as the union of its copies.
constexpr std::size_t kStampUnionFrom = 4096;
}  // namespace

void CairoPainter::drawMarkers(const std::vector<PointD>& corners, double diameter) {
    if (corners.empty() || diameter <= 0) return;
    const Colour fill = brush_.value_or(pen_);
    if (!raster_ || penStyle_ != PenStyle::Solid || diameter > 64) {
        const double r = diameter / 2;
        for (const auto& c : corners) {
            cairo_new_sub_path(cr_);
            cairo_arc(cr_, c.x + r, c.y + r, r, 0, 2 * M_PI);
        }
        if (brush_) {
            setColour(cr_, fill);
            cairo_fill_preserve(cr_);
        }
        stroke();
        return;
    }
    // Raster: draw the marker once into a stamp and copy its opaque pixels for every corner.
    const int pad = static_cast<int>(std::ceil(penWidth_)) + 1;
    const int side = static_cast<int>(std::ceil(diameter)) + 2 * pad;
    if (stampDiameter_ != diameter || stampPen_ != pen_ || stampFill_ != fill ||
        stampWidth_ != penWidth_ || !brush_) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
        cairo_t* c = cairo_create(s);
        cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
        const double r = diameter / 2;
        cairo_arc(c, pad + r, pad + r, r, 0, 2 * M_PI);
        if (brush_) {
            setColour(c, fill);
            cairo_fill_preserve(c);
        }
        setColour(c, pen_);
        cairo_set_line_width(c, penWidth_);
        cairo_stroke(c);
        cairo_destroy(c);
        cairo_surface_flush(s);
        const int st = cairo_image_surface_get_stride(s);
        const std::uint8_t* d = cairo_image_surface_get_data(s);
        stamp_.assign(static_cast<std::size_t>(side * side * 4), 0);
        for (int y = 0; y < side; ++y)
            std::memcpy(&stamp_[static_cast<std::size_t>(y * side * 4)], d + y * st,
                        static_cast<std::size_t>(side * 4));
        cairo_surface_destroy(s);
        stampSide_ = side;
        analyseStamp();
        stampDiameter_ = brush_ ? diameter : -1;
        stampPen_ = pen_;
        stampFill_ = fill;
        stampWidth_ = penWidth_;
    }
    cairo_surface_flush(surface_);
    std::uint8_t* data = cairo_image_surface_get_data(surface_);
    const int st = cairo_image_surface_get_stride(surface_);
    int cx0 = 0, cy0 = 0, cx1 = static_cast<int>(width_), cy1 = static_cast<int>(height_);
    if (clip_) {
        cx0 = std::max(cx0, static_cast<int>(std::floor((*clip_)[0])));
        cy0 = std::max(cy0, static_cast<int>(std::floor((*clip_)[1])));
        cx1 = std::min(cx1, static_cast<int>(std::ceil((*clip_)[0] + (*clip_)[2])));
        cy1 = std::min(cy1, static_cast<int>(std::ceil((*clip_)[1] + (*clip_)[3])));
    }
    auto blit = [&](int ox, int oy) {
        if (ox >= cx1 || oy >= cy1 || ox + side <= cx0 || oy + side <= cy0) return;
        if (stampRuns_) {  // one colour in one span per row: fill the spans
            for (int y = std::max(0, cy0 - oy), y1 = std::min(side, cy1 - oy); y < y1; ++y) {
                const auto [l, h] = stampSpans_[static_cast<std::size_t>(y)];
                const int xa = std::max(cx0, ox + l), xb = std::min(cx1 - 1, ox + h);
                auto* dst = reinterpret_cast<std::uint32_t*>(data + (oy + y) * st);
                for (int x = xa; x <= xb; ++x) dst[x] = stampColour_;
            }
            return;
        }
        const int y0 = std::max(0, cy0 - oy), y1 = std::min(side, cy1 - oy);
        const int x0 = std::max(0, cx0 - ox), x1 = std::min(side, cx1 - ox);
        for (int y = y0; y < y1; ++y) {
            const auto* src = reinterpret_cast<const std::uint32_t*>(
                &stamp_[static_cast<std::size_t>(y * side * 4)]);
            auto* dst = reinterpret_cast<std::uint32_t*>(data + (oy + y) * st) + ox;
            for (int x = x0; x < x1; ++x)
                if (src[x] >> 24) dst[x] = src[x] & 0x00FFFFFFu;
        }
    };
    auto fillRows = [&](int ox, int fromRow, int toRow) {  // widest span, rows inclusive
        const int xa = std::max(cx0, ox + stampLeft_), xb = std::min(cx1 - 1, ox + stampRight_);
        const int ra = std::max(cy0, fromRow), rb = std::min(cy1 - 1, toRow);
        for (int r = ra; r <= rb; ++r) {
            auto* dst = reinterpret_cast<std::uint32_t*>(data + r * st);
            for (int x = xa; x <= xb; ++x) dst[x] = stampColour_;
        }
    };
    // Many markers (a dense trace) cost the pixels they cover rather than one stamp each.
    if (stampRuns_ && corners.size() >= kStampUnionFrom && cx1 > cx0 && cy1 > cy0) {
        fillStampUnion(corners, pad, cx0, cy0, cx1, cy1);
        cairo_surface_mark_dirty(surface_);
        return;
    }
    std::size_t i = 0;
    while (i < corners.size()) {
        const int x = static_cast<int>(corners[i].x), ya = static_cast<int>(corners[i].y);
        std::size_t j = i + 1;
        int yb = ya;
        if (stampRuns_)
            while (j < corners.size() && static_cast<int>(corners[j].x) == x &&
                   static_cast<int>(corners[j].y) == yb + 1) {
                ++yb;
                ++j;
            }
        const int ox = x - pad;
        blit(ox, ya - pad);
        if (yb != ya) {
            blit(ox, yb - pad);
            fillRows(ox, ya - pad + stampCentre_, yb - pad + stampCentre_);
        }
        i = j;
    }
    cairo_surface_mark_dirty(surface_);
}

void CairoPainter::fillStampUnion(const std::vector<PointD>& corners, int pad, int cx0, int cy0,
                                  int cx1, int cy1) {
    // Bit b of a row stands for the stamp's left edge at x = cx0 - side + b; rows are indexed
    // by the stamp's top edge, from cy0 - side. Every stamp row is one span [l, h], so the
    // painted pixels of output row r are, for each stamp row sy, the stamps whose top is
    // r - sy, each widened by the span: the row's bits smeared over h - l + 1 and moved by l.
    const int side = stampSide_;
    const int bits = (cx1 - cx0) + 2 * side;
    const auto words = static_cast<std::size_t>(bits + side + 63) / 64;  // room for the smear
    const int rows = (cy1 - cy0) + side;
    unionRows_.assign(words * static_cast<std::size_t>(rows), 0);
    std::vector<char> used(static_cast<std::size_t>(rows), 0);
    for (const auto& c : corners) {
        const int b = static_cast<int>(c.x) - pad - (cx0 - side);
        const int r = static_cast<int>(c.y) - pad - (cy0 - side);
        if (b < 0 || b >= bits || r < 0 || r >= rows) continue;  // touches nothing inside
        unionRows_[static_cast<std::size_t>(r) * words + static_cast<std::size_t>(b) / 64] |=
            std::uint64_t{1} << (b % 64);
        used[static_cast<std::size_t>(r)] = 1;
    }
    // Smears per distinct span width, then the output rows (bits relative to cx0).
    std::vector<int> widths;
    for (const auto& [l, h] : stampSpans_)
        if (l <= h && std::find(widths.begin(), widths.end(), h - l + 1) == widths.end())
            widths.push_back(h - l + 1);
    const auto outWords = static_cast<std::size_t>(cx1 - cx0 + 63) / 64;
    std::vector<std::uint64_t> out(outWords * static_cast<std::size_t>(cy1 - cy0), 0);
    unionSmear_.resize(words * widths.size());
    auto smear = [&](const std::uint64_t* row, int w, std::uint64_t* dst) {
        // dst bit b = any of row's bits b - w + 1 .. b.
        std::copy(row, row + words, dst);
        for (int done = 1; done < w;) {
            const int k = std::min(done, w - done);
            for (std::size_t i = words; i-- > 0;) {
                std::uint64_t v = dst[i] << k;
                if (i > 0) v |= dst[i - 1] >> (64 - k);
                dst[i] |= v;
            }
            done += k;
        }
    };
    for (int r = 0; r < rows; ++r) {
        if (!used[static_cast<std::size_t>(r)]) continue;
        const std::uint64_t* row = &unionRows_[static_cast<std::size_t>(r) * words];
        for (std::size_t k = 0; k < widths.size(); ++k)
            smear(row, widths[k], &unionSmear_[k * words]);
        for (int sy = 0; sy < side; ++sy) {
            const auto [l, h] = stampSpans_[static_cast<std::size_t>(sy)];
            if (l > h) continue;
            const int outRow = r + sy - side;  // relative to cy0
            if (outRow < 0 || outRow >= cy1 - cy0) continue;
            const std::size_t k = static_cast<std::size_t>(
                std::find(widths.begin(), widths.end(), h - l + 1) - widths.begin());
            const std::uint64_t* src = &unionSmear_[k * words];
            // A stamp with bit b covers output bits b - side + l .. b - side + h, and its
            // smear covers bits b .. b + h - l: output bit j is smeared bit j - move.
            const int move = l - side;
            std::uint64_t* dst = &out[static_cast<std::size_t>(outRow) * outWords];
            for (std::size_t j = 0; j < outWords; ++j) {
                // output bit j*64+t = smeared bit j*64+t - move
                const long from = static_cast<long>(j * 64) - move;
                const long wi = from >= 0 ? from / 64 : -((-from + 63) / 64);
                const int sh = static_cast<int>(from - wi * 64);
                auto at = [&](long w) -> std::uint64_t {
                    return w >= 0 && w < static_cast<long>(words) ? src[w] : 0;
                };
                std::uint64_t v = at(wi) >> sh;
                if (sh) v |= at(wi + 1) << (64 - sh);
                dst[j] |= v;
            }
        }
    }
    std::uint8_t* data = cairo_image_surface_get_data(surface_);
    const int st = cairo_image_surface_get_stride(surface_);
    const int width = cx1 - cx0;
    for (int y = 0; y < cy1 - cy0; ++y) {
        const std::uint64_t* bitsRow = &out[static_cast<std::size_t>(y) * outWords];
        auto* dst = reinterpret_cast<std::uint32_t*>(data + (cy0 + y) * st) + cx0;
        for (std::size_t j = 0; j < outWords; ++j) {
            std::uint64_t v = bitsRow[j];
            while (v) {
                const int t = __builtin_ctzll(v);
                const int x = static_cast<int>(j * 64) + t;
                if (x >= width) break;
                dst[x] = stampColour_;
                v &= v - 1;
            }
        }
    }
}

void CairoPainter::analyseStamp() {
    const int side = stampSide_;
    stampRuns_ = false;
    std::vector<std::pair<int, int>> spans;  // per row, [left, right] or (1, 0) when empty
    bool oneColour = true, first = true;
    for (int y = 0; y < side; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(&stamp_[static_cast<std::size_t>(y * side * 4)]);
        int l = side, r = -1;
        for (int x = 0; x < side; ++x) {
            if (!(row[x] >> 24)) continue;
            if (first) {
                stampColour_ = row[x] & 0x00FFFFFFu;
                first = false;
            }
            oneColour = oneColour && (row[x] & 0x00FFFFFFu) == stampColour_;
            l = std::min(l, x);
            r = std::max(r, x);
        }
        for (int x = l; x <= r; ++x)
            if (!(row[x] >> 24)) oneColour = false;  // a hole: not a span
        spans.push_back(r < 0 ? std::pair{1, 0} : std::pair{l, r});
    }
    if (!oneColour || first) return;
    auto inside = [](std::pair<int, int> a, std::pair<int, int> b) {  // a within b
        return a.first > a.second || (a.first >= b.first && a.second <= b.second);
    };
    int c = 0;
    for (int y = 1; y < side; ++y)
        if (spans[y].second - spans[y].first > spans[c].second - spans[c].first) c = y;
    for (int y = 0; y < c; ++y)
        if (!inside(spans[y], spans[y + 1])) return;
    for (int y = c + 1; y < side; ++y)
        if (!inside(spans[y], spans[y - 1])) return;
    stampCentre_ = c;
    stampSpans_ = spans;
    stampLeft_ = spans[c].first;
    stampRight_ = spans[c].second;
    stampRuns_ = true;
}

void CairoPainter::drawCheckBox(double x, double y, double side, bool checked) {
    cairo_save(cr_);
    const double x0 = std::floor(x) + 0.5, y0 = std::floor(y) + 0.5, s = std::floor(side) - 1;
    cairo_rectangle(cr_, x0, y0, s, s);
    setColour(cr_, kWhite);
    cairo_fill_preserve(cr_);
    cairo_set_dash(cr_, nullptr, 0, 0);
    cairo_set_line_width(cr_, 1);
    setColour(cr_, Colour{120, 120, 120});
    cairo_stroke(cr_);
    if (checked) {
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
        cairo_set_line_width(cr_, 1.6);
        setColour(cr_, Colour{40, 40, 40});
        cairo_move_to(cr_, x0 + 0.2 * s, y0 + 0.5 * s);
        cairo_line_to(cr_, x0 + 0.42 * s, y0 + 0.75 * s);
        cairo_line_to(cr_, x0 + 0.8 * s, y0 + 0.22 * s);
        cairo_stroke(cr_);
    }
    cairo_restore(cr_);
}

void CairoPainter::setFont(const Font& font) {
    if (font == font_) return;
    font_ = font;
    fontDirty_ = true;
}

void CairoPainter::applyFont() {
    if (!fontDirty_) return;
    cairo_select_font_face(cr_, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                           font_.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, font_.points * kPixelsPerPoint);
    fontDirty_ = false;
}

void CairoPainter::setTextColour(Colour colour) {
    text_ = colour;
}

void CairoPainter::setTextBackground(const Colour* colour) {
    if (colour)
        textBackground_ = *colour;
    else
        textBackground_.reset();
}

TextSize CairoPainter::textExtent(std::string_view text) {
    applyFont();
    const std::string s(text);
    cairo_text_extents_t te;
    cairo_text_extents(cr_, s.c_str(), &te);
    cairo_font_extents_t fe;
    cairo_font_extents(cr_, &fe);
    return {te.x_advance, std::ceil(fe.ascent + fe.descent)};
}

void CairoPainter::drawText(std::string_view text, double x, double y) {
    drawRotatedText(text, x, y, 0);
}

void CairoPainter::drawRotatedText(std::string_view text, double x, double y, double degrees) {
    if (text.empty()) return;
    applyFont();
    const std::string s(text);
    cairo_font_extents_t fe;
    cairo_font_extents(cr_, &fe);
    cairo_save(cr_);
    cairo_translate(cr_, std::round(x), std::round(y));
    if (degrees != 0) cairo_rotate(cr_, -degrees * M_PI / 180.0);
    if (textBackground_) {
        cairo_text_extents_t te;
        cairo_text_extents(cr_, s.c_str(), &te);
        cairo_rectangle(cr_, 0, 0, te.x_advance, fe.ascent + fe.descent);
        setColour(cr_, *textBackground_);
        cairo_fill(cr_);
    }
    setColour(cr_, text_);
    cairo_move_to(cr_, 0, std::round(fe.ascent));
    cairo_show_text(cr_, s.c_str());
    cairo_restore(cr_);
}

void CairoPainter::setClip(double x, double y, double w, double h) {
    cairo_reset_clip(cr_);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_clip(cr_);
    clip_ = std::array<double, 4>{x, y, w, h};
}

void CairoPainter::resetClip() {
    cairo_reset_clip(cr_);
    clip_.reset();
}

}  // namespace hyx::chart
