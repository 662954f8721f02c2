#include "export/standard_check_report.h"

#include <cmath>
#include <cstdio>

#include "chart/cairo_painter.h"
#include "export/report_page.h"
#include "model/quantities.h"
#include "model/view_state.h"

namespace hyx {

namespace {

using chart::Painter;

// Draws the chart of the documents with the given view into the 500 x 300 rectangle whose
// lower left corner is (left, bottom) in PDF units (origin at the bottom left of the page).
void drawChart(Painter& page, const StandardReport& report, const ViewState& view, double left,
               double bottom) {
    constexpr double w = 500, h = 300;
    drawReportChart(page, report.documents, report.currentKey, view, left, kA4Height - bottom - h,
                    w, h);
}

// A line of text whose lower left corner is at (x, y) in PDF units.
void drawTextLine(Painter& page, const std::string& text, double x, double y) {
    const auto size = page.textExtent(text);
    page.drawText(text, x, kA4Height - y - size.height);
}

}  // namespace

void writeStandardCheckReport(const std::filesystem::path& pdf, const StandardReport& report) {
    auto page = chart::CairoPainter::pdf(pdf, kA4Width, kA4Height);
    page->clear(chart::Colour{255, 255, 255});
    page->setTextColour(chart::Colour{0, 0, 0});
    page->setFont(chart::Font{12, false});
    drawTextLine(*page, report.testName, 50, 800);
    drawTextLine(*page, report.dateTime, 50, 775);
    char rms[64];
    std::snprintf(rms, sizeof rms, "RMS Error: %f", report.rmsError);
    drawTextLine(*page, rms, 50, 750);
    // What was checked against what, and what was stored, in a smaller font above the charts.
    page->setFont(chart::Font{10, false});
    // An offset that rounds to zero is shown as 0.000000, never as -0.000000.
    const double shown = std::fabs(report.offsetStored) < 5e-7 ? 0.0 : report.offsetStored;
    char details[160];
    std::snprintf(details, sizeof details, "Instrument: %s    Offset stored: %f %% (wb)",
                  report.serial.empty() ? "unknown" : report.serial.c_str(), shown);
    drawTextLine(*page, details, 50, 728);
    drawTextLine(*page, "Reference: " + report.referenceName, 50, 712);
    drawTextLine(*page, "Test file: " + elidedText(*page, report.testFile, kA4Width - 160), 50,
                 696);

    ViewState first;
    first.viewMultipleIsotherms = true;
    first.setPrincipalAxis(kAxisCumulativeTime);
    first.setAxisSelections({0, 4});
    drawChart(*page, report, first, 50, 375);

    ViewState second;
    second.viewMultipleIsotherms = true;
    second.overlapAxes = true;
    second.setPrincipalAxis(kAxisWaterActivity);
    second.setAxisSelections({4});
    drawChart(*page, report, second, 50, 50);
    page->finish();
}

}  // namespace hyx
