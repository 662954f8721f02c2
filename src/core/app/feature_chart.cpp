// The main window's chart commands: Export > Chart, Copy Chart, the range prompt of an axis,
// the axis dialogs from a double-click, and the hover label built for the chart.
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "app/command_registry.h"
#include "app/features.h"
#include "app/hyx_downloader.h"
#include "app/main_window.h"
#include "chart/axis_ranges.h"
#include "chart/cairo_painter.h"
#include "chart/chart_error.h"
#include "support/log.h"

namespace hyx::app {

namespace {

const FileTypes& chartFileTypes() {
    static const FileTypes t{{},
                             {{"BMP files", ".bmp"}, {"PNG files", ".png"}, {"JPG files", ".jpg"}}};
    return t;
}

std::string lowered(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string withFilterExtension(const std::string& name, const std::string& ext) {
    const auto dot = name.find_last_of('.');
    const auto slash = name.find_last_of('/');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string own = hasExt ? lowered(name.substr(dot)) : std::string();
    return own == lowered(ext) ? name : name + ext;
}

bool exportPlot(HYXDownloader& dt, MainWindow& win, const std::optional<std::string>& given) {
    chart::CairoPainter* picture = win.plotPicture();
    std::string path;
    if (given) {
        path = *given;
    } else {
        const FileTypes& types = chartFileTypes();
        const Dialogs::SaveChoice chosen = dt.dialogs.asksavefilenameAndFilter(
            "", types, "Save file as", dt.getDefaultFilename(""));
        if (chosen.path.empty()) return false;
        int filter = chosen.filterIndex;
        if (filter < 0 || filter >= static_cast<int>(types.pairs.size())) filter = 0;
        path =
            withFilterExtension(chosen.path, types.pairs[static_cast<std::size_t>(filter)].second);
    }
    // The type follows the name's last three characters.
    const std::string tail = lowered(path.size() >= 3 ? path.substr(path.size() - 3) : path);
    std::optional<chart::ImageFormat> format;
    if (tail == "bmp") format = chart::ImageFormat::Bmp;
    if (tail == "png") format = chart::ImageFormat::Png;
    if (tail == "jpg") format = chart::ImageFormat::Jpeg;
    bool written = false;
    std::string reason;
    if (!picture) {
        reason = "There is no chart to export.";
    } else if (!format) {
        reason = "The file name must end in .bmp, .png or .jpg.";
    } else {
        try {
            // As printed: the legend's check boxes are controls, not part of the picture.
            auto printed = chart::CairoPainter::image(static_cast<int>(picture->width()),
                                                      static_cast<int>(picture->height()));
            chart::PlotCanvas* c = win.plotter();
            if (c && c->renderPrinted(*printed))
                printed->writeImage(path, *format);
            else
                picture->writeImage(path, *format);
            written = true;
        } catch (const std::exception& e) {
            reason = e.what();
        }
    }
    dt.statusReady();
    if (written) {
        if (!given)
            dt.dialogs.showinfo("Export Successful",
                                "Export to " + path + " completed successfully!");
        return true;
    }
    logPrint("Chart export failed: " + reason);
    dt.dialogs.showerror("Export Failed",
                         "The chart could not be written to " + path + ".\n" + reason);
    return false;
}

void plotContextMenu(HYXDownloader& dt, MainWindow& win) {
    chart::PlotCanvas* c = win.plotter();
    if (!c || !c->hasDrawing() || !c->last_draw->hasRanges()) return;
    const chart::ClickArea area = c->GetClickAxis(c->lastRightClick);
    if (area.kind == chart::ClickArea::All || area.kind == chart::ClickArea::Legend) return;
    const auto range = c->rangeOf(area);
    if (!range) return;
    char text[128];
    std::snprintf(text, sizeof text, "(%.3f, %.3f)", range->lo, range->hi);
    auto answer = dt.dialogs.promptString("New Range", "New Range?", text, 30);
    if (!answer) return;
    auto r = chart::parseRangeText(*answer);
    if (!r) {
        logPrint("invalid range: " + *answer);
        return;
    }
    if (r->lo > r->hi) {
        dt.dialogs.showwarning("Invalid axis range",
                               "Warning: The minimum value for an axis should be less than the "
                               "maximum.\nThese values will be switched automatically.");
        std::swap(r->lo, r->hi);
    }
    if (area.kind == chart::ClickArea::X)
        c->specifyPeriod(r->lo, r->hi);
    else
        c->specifyAxis(area.axis, r->lo, r->hi);
}

void plotDoubleClick(HYXDownloader& dt, MainWindow& win, chart::PointD at) {
    chart::PlotCanvas* c = win.plotter();
    if (!c || !c->hasDrawing()) return;
    const chart::ClickArea area = c->GetClickAxis(at);
    if (area.kind == chart::ClickArea::X)
        dt.principalaxis();
    else if (area.kind == chart::ClickArea::Axis)
        dt.axisselection();
}

void buildTooltip(MainWindow& win, const chart::TooltipRequest& r) {
    chart::PlotCanvas* c = win.plotter();
    if (!c || !r.trace || r.chart != c) return;
    chart::HoverMarker m = chart::hoverMarkerFor(
        r, chart::hoverLabelText(r.xAxisType, r.point, r.trace->outputID, c->timeFormatFunc));
    m.textColor = {153, 0, 153};
    c->UpdateTooltip(m);
}

const std::vector<Command>& chartCommands() {
    static const std::vector<Command> commands = {
        {.id = CommandId::ExportChart,
         .name = "_ExportChart",
         .label = "Chart...",
         .enabled = WhenHasData,
         .handler = [](CommandContext& c) { exportPlot(c.dt, c.win); }},
        {.id = CommandId::CopyChart,
         .name = "_CopyChart",
         .label = "Copy C&hart",
         .enabled = WhenHasData,
         .handler = [](CommandContext& c) { c.win.copyPlotToClipboard(); }},
    };
    return commands;
}

}  // namespace hyx::app
