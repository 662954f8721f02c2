#include "chart/chart_file.h"

#include "chart/chart_error.h"

namespace hyx::chart {

void renderChartFile(PlotCanvas& chart, const std::function<void(PlotCanvas&)>& draw,
                     const std::filesystem::path& path, int width, int height) {
    const auto format = formatFromExtension(path);
    if (!format)
        throw ChartError("Unknown picture type for " + path.string() +
                         " (use .png, .bmp, .jpg, .svg or .pdf)");
    std::unique_ptr<CairoPainter> painter;
    switch (*format) {
        case ImageFormat::Svg:
            painter = CairoPainter::svg(path, width, height);
            break;
        case ImageFormat::Pdf:
            painter = CairoPainter::pdf(path, width, height);
            break;
        default:
            painter = CairoPainter::image(width, height);
    }
    Painter* previous = chart.painter();
    chart.setPainter(painter.get());
    try {
        draw(chart);
    } catch (...) {
        chart.setPainter(previous);
        throw;
    }
    chart.setPainter(previous);
    if (*format == ImageFormat::Svg || *format == ImageFormat::Pdf)
        painter->finish();
    else
        painter->writeImage(path, *format);
}

}  // namespace hyx::chart
