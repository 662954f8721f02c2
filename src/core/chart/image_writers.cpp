// BMP and JPEG files from cairo's pixel rows (0x00RRGGBB words).
#include <csetjmp>
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>  // after <cstddef> and <cstdio>: it needs size_t and FILE
// clang-format on
#include <cstdlib>
#include <string>

#include "chart/cairo_painter.h"
#include "chart/chart_error.h"
#include "support/file_writer.h"

namespace hyx::chart {

namespace {

void putLE(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t pixelAt(const std::uint8_t* pixels, int stride, int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(pixels +
                                                  static_cast<std::ptrdiff_t>(y) * stride)[x];
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    try {
        writeFileAtomically(path, bytes);
    } catch (const std::exception& e) {
        throw ChartError(e.what());
    }
}

}  // namespace

void writeBmp(const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height,
              int stride) {
    // 24-bit BITMAPINFOHEADER image, rows bottom-up, each padded to four bytes.
    const std::uint32_t row = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageSize = row * static_cast<std::uint32_t>(height);
    std::string out;
    out.reserve(54 + imageSize);
    out += "BM";
    putLE(out, 54 + imageSize, 4);
    putLE(out, 0, 4);
    putLE(out, 54, 4);
    putLE(out, 40, 4);
    putLE(out, static_cast<std::uint32_t>(width), 4);
    putLE(out, static_cast<std::uint32_t>(height), 4);
    putLE(out, 1, 2);
    putLE(out, 24, 2);
    putLE(out, 0, 4);
    putLE(out, imageSize, 4);
    putLE(out, 3780, 4);  // 96 dpi
    putLE(out, 3780, 4);
    putLE(out, 0, 4);
    putLE(out, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixelAt(pixels, stride, x, y);
            out.push_back(static_cast<char>(p & 0xFF));
            out.push_back(static_cast<char>((p >> 8) & 0xFF));
            out.push_back(static_cast<char>((p >> 16) & 0xFF));
        }
        out.append(row - static_cast<std::uint32_t>(width) * 3, '\0');
    }
    writeBytes(path, out);
}

namespace {

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

}  // namespace

void writeJpeg(const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height,
               int stride, int quality) {
    jpeg_compress_struct cinfo{};
    JpegError err{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::string rgb(static_cast<std::size_t>(width) * 3, '\0');
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onJpegError;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        throw ChartError(std::string("Cannot encode the JPEG image: ") + err.message);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixelAt(pixels, stride, x, y);
            rgb[static_cast<std::size_t>(x) * 3] = static_cast<char>((p >> 16) & 0xFF);
            rgb[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>((p >> 8) & 0xFF);
            rgb[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>(p & 0xFF);
        }
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(rgb.data())};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    writeBytes(path, bytes);
}

}  // namespace hyx::chart
