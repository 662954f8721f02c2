/*
 * Gathers what a test report says into a TestReport and lays it out as an A4 PDF. buildTestReport
 * refuses documents that are not tests or have no records, then collects facts, stage rows,
 * equilibrium points and fitted models from the processed document and its grid. writeTestReport
 * runs a ReportWriter over that data twice, first to learn the number of pages and then to draw
 * them with it. The writer's sections share a cursor, y_, that moves down the page, and they break
 * to a new page when a piece does not fit. Both passes must move the cursor alike, or the page
 * count in the foot would be wrong.
 */
#include "export/test_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "chart/cairo_painter.h"
#include "export/report_page.h"
#include "model/document_kind.h"
#include "model/object_stream.h"
#include "model/processing.h"
#include "model/series_builder.h"
#include "model/stage_config.h"
#include "model/stage_rules.h"
#include "model/table_data.h"
#include "model/test_document.h"
#include "support/app_identity.h"

namespace hyx {

namespace {

// --- The report's content ------------------------------------------------------------------

std::string formatted(const char* format, double v) {
    // format must take exactly one double. Callers append the unit afterwards, so a non-finite
    // weight reads "*** mg".
    if (!std::isfinite(v)) return "***";
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

const char* kNotSet = "(not set)";

std::string optionalNumber(std::optional<double> v, const char* format, const char* unit) {
    return v ? formatted(format, *v) + unit : kNotSet;
}

// "2 d 03:04:05" or "03:04:05" (hours, minutes and seconds).
std::string durationText(std::int64_t seconds) {
    // A last record earlier than the first counts as no time at all, giving "00:00:00".
    if (seconds < 0) seconds = 0;
    // 183845 seconds are 2 days (172800) and 11045 seconds; those are 3 hours, 4 minutes and 5
    // seconds, so the text is "2 d 03:04:05".
    const std::int64_t days = seconds / 86400, rest = seconds % 86400;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest % 3600 / 60), static_cast<long long>(rest % 60));
    return days > 0 ? std::to_string(days) + " d " + buf : std::string(buf);
}

std::string factText(const Value& doc, std::string_view k) {
    std::string text = getDocText(doc, k);
    return text.empty() ? "unknown" : text;
}

std::string softwareText(const Value& doc) {
    ValuePtr v = doc.get(key::software);
    if (!v || !v->isSequence()) return "unknown";
    std::string s;
    for (const auto& item : v->items()) {
        if (!s.empty()) s += ".";
        // The parts are joined by dots, so 1, 4, 2 gives "1.4.2". An item that is no number keeps
        // its place as "?", so the other parts do not shift.
        s += item && item->isNumber() ? std::to_string(item->asInt()) : "?";
    }
    return s;
}

std::vector<TestReportFact> testFacts(const Value& doc, const ProcessedData& p) {
    const auto& c = p.columns;
    // A row that holds only the initial weight is not the first record, so the start time comes
    // from the row after it. The min keeps the index valid when that row is the only one: with one
    // row, min(1, 0) is 0.
    const std::size_t first = p.hasInitialWeightRow ? 1 : 0;
    const std::int64_t start = c.timestamps.at(std::min(first, c.size() - 1));
    const std::int64_t end = c.timestamps.back();
    const char* timeFormat = "%Y-%b-%d %H:%M:%S";
    const MoistureSettings& m = p.settings;
    std::string reference = m.refWeightType;
    if (reference == REF_CUSTOM) reference += " (" + optionalNumber(m.refWeightVal, "%g", " mg)");
    // The sample name must stay first, because the report's title takes it from the front of this
    // list. "Dry weight" is the setting, while "Dry weight used" is what the processing worked
    // with and is read only when water has values.
    std::vector<TestReportFact> facts{
        {"Sample name", factText(doc, key::name)},
        {"Method", factText(doc, key::dtype)},
        {"Instrument serial", factText(doc, key::serial)},
        {"Firmware", factText(doc, key::firmware)},
        {"First record", formatQuorTime(start, timeFormat)},
        {"Last record", formatQuorTime(end, timeFormat)},
        {"Duration", durationText(end - start)},
        {"Records", std::to_string(recordCount(doc))},
        {"Moisture basis", m.basis ? *m.basis : kNotSet},
        {"Initial moisture content", optionalNumber(m.init_mc_percent, "%g", " %")},
        {"Dry weight", optionalNumber(m.dry_weight, "%g", " mg")},
        {"Initial weight", optionalNumber(m.init_wt, "%.1f", " mg")},
        {"Reference weight", reference},
        {"Moisture offset (wb)", formatted("%.6f", m.wet_mc_percent_offset) + " %"},
        {"Dry weight used", p.water.hasValues() ? formatted("%.4f", *p.water.dryWeight) + " mg"
                                                : "(no moisture settings)"},
        {"Downloaded with", "version " + softwareText(doc)},
    };
    return facts;
}

// The heads of the stage table and each stage's settings as the stage viewer shows them:
// "Current" or "Off" for a field its check box empties, a dash for a field the stage type
// does not use.
std::vector<std::string> stageHeads() {
    // The order here (number, type, one column for each rule, loop) must match the cells stageRows
    // makes and the widths in ReportWriter::stages.
    std::vector<std::string> heads{"Stage", "Type"};
    for (const auto& rule : stageFieldRules()) {
        std::string label(rule.label);
        if (label.ends_with(":")) label.pop_back();
        heads.push_back(label);
    }
    heads.push_back("Loop");
    return heads;
}

std::string stageCell(const Value& stage, const StageFieldRule& rule, int type) {
    using namespace stagekey;
    // The tests go from the general to the particular: a field the type does not use, then one
    // emptied by its check box, then the two fields that need extra text. A later test may rely on
    // the earlier ones having passed.
    if (!fieldUsed(rule, type)) return "-";
    if (!rule.checkKey.empty() && stageFlag(stage, rule.checkKey)) {
        if (rule.key == starttc || rule.key == finaltc) return "Current";
        return "Off";
    }
    if (rule.key == triggertc) {
        const int events = triggerEvents(stage);
        if (events == 0) return "Off";
        const auto choices = stagetext::triggerChoices();
        const std::string text = stageText(stage, rule.key);
        // A count of events beyond the known choices shows the value alone instead of reading past
        // the list.
        return events < static_cast<int>(choices.size())
                   ? text + " (" + choices[static_cast<std::size_t>(events)] + ")"
                   : text;
    }
    std::string text = shownText(stage, rule);
    if (rule.key == timeouttc) {
        const int unit = stageInt(stage, timeoutch);
        // An unknown unit leaves the number without one; the bounds keep the index inside the unit
        // list.
        if (unit >= 0 && unit <= 2) text += std::string(" ") + stagetext::kTimeoutUnits[unit];
    }
    return text;
}

std::vector<std::vector<std::string>> stageRows(const Value& doc) {
    std::vector<std::vector<std::string>> rows;
    ValuePtr stages = doc.get(key::stages);
    if (!stages || !stages->isSequence()) return rows;
    int n = 0;
    for (const auto& stage : stages->items()) {
        // Counted before unusable entries are skipped, so the numbers match the places in the
        // document: if the second of three stages is not a map, the rows are numbered 1 and 3.
        ++n;
        if (!stage || stage->kind() != Kind::Map) continue;
        const int type = stageInt(*stage, stagekey::stagetype);
        // Any type other than STAGE_DVS is labelled "DDI".
        std::vector<std::string> row{std::to_string(n), type == STAGE_DVS ? "DVS" : "DDI"};
        for (const auto& rule : stageFieldRules()) row.push_back(stageCell(*stage, rule, type));
        row.push_back(stageInt(*stage, stagekey::looprb) ? "On" : "Off");
        rows.push_back(std::move(row));
    }
    return rows;
}

// Grid columns of a test document's table.
constexpr int kTimeColumn = 2;
constexpr int kAwColumn = 4;
constexpr int kMoistureColumn = 8;
constexpr int kDataTypeColumn = 10;
constexpr int kSorptionColumn = 12;

}  // namespace

TestReport buildTestReport(const std::string& file, const ValuePtr& doc, QuorSec printedAt) {
    if (isIsothermPath(file))
        throw TestReportError(file +
                              " is an isotherm file; a test report is made of a test file (.hyx).");
    const Value::List* records = nullptr;
    try {
        // recordList can throw ValueError. That is treated like a missing list, so the checks
        // below decide which message the user gets.
        records = doc && doc->kind() == Kind::Map ? recordList(*doc) : nullptr;
    } catch (const ValueError&) {
        records = nullptr;
    }
    // True for an empty list as well, since all_of holds for no elements; the empty case gets its
    // own message further down.
    const bool testRecords =
        records && std::all_of(records->begin(), records->end(),
                               [](const ValuePtr& r) { return r && r->isText(); });
    if (!doc || doc->kind() != Kind::Map || (records && !testRecords) ||
        (!records && !doc->has(key::stages) && !doc->has(key::software)))
        throw TestReportError(file + " does not hold a test.");
    // Comes after the check for a test, so a map that has stages or software but no records is
    // reported as a test without records and not as a foreign file.
    if (!records || records->empty())
        throw TestReportError(file + " holds no records yet; there is nothing to report.");

    TestReport report;
    report.program = std::string(identity::kTitle) + " " + identity::kVersion;
    report.printed = formatQuorTime(printedAt, "%Y-%b-%d %H:%M:%S");
    report.file = file;
    const ProcessedData processed = analyzeFileData(*doc);
    report.facts = testFacts(*doc, processed);
    report.stageHeads = stageHeads();
    report.stages = stageRows(*doc);
    report.documents = {{file, doc}};

    // The grid as a freshly opened document shows it, and the points Select All and
    // Calculate Models fit.
    RefreshData refresh = buildTableAndSeries(report.documents, file, ViewState{});
    // Without a table the report still has its facts and stages; labels, points and models stay
    // empty.
    if (refresh.cleared()) return report;
    TableData table;
    table.updateTable(std::move(*refresh.table), refresh.labels);
    // A column without a label gives an empty head.
    auto label = [&](int col) { return table.GetColLabelValue(col).value_or(""); };
    report.timeLabel = label(kTimeColumn);
    report.awLabel = label(kAwColumn);
    report.moistureLabel = label(kMoistureColumn);
    const int last = table.GetNumberRows() - 1;
    // The range starts at grid row 0 and ends at the last row inclusive, so an index into rows is
    // also a grid row. The loop below relies on this when it uses the same index for rows and for
    // table.GetValue.
    const std::vector<GridModelRow> rows = gridModelRows(table, 0, last, false);
    try {
        const ModelPoints points = modelPoints(rows);
        for (std::size_t i = 0; i < points.rows.size(); ++i) {
            const int r = static_cast<int>(points.rows[i]);
            report.points.push_back({table.GetValue(r, kTimeColumn),
                                     table.GetValue(r, kDataTypeColumn),
                                     table.GetValue(r, kSorptionColumn), rows[points.rows[i]].aw,
                                     rows[points.rows[i]].moisture});
        }
        // Runs after the points are stored, so a test whose models cannot be fitted still lists
        // its points.
        report.models = calculateModels(rows);
        report.modelsFrom = table.GetValue(0, kTimeColumn);
        report.modelsTo = table.GetValue(last, kTimeColumn);
    } catch (const std::exception& e) {
        // A failure to fit does not stop the report: the models are dropped, and the message is
        // printed in their section instead.
        report.models.reset();
        report.modelFailure = modelCalculationFailedText(e);
    }
    return report;
}

TestReport buildTestReport(const std::string& file, QuorSec printedAt) {
    ValuePtr doc;
    try {
        // Only ObjectStreamError is turned into TestReportError, with the file's name; other
        // exceptions pass through unchanged.
        doc = readObjectStreamFile(file);
    } catch (const ObjectStreamError& e) {
        throw TestReportError(file + " is not a test file: " + e.what());
    }
    return buildTestReport(file, doc, printedAt);
}

namespace {

// --- Drawing -------------------------------------------------------------------------------

using chart::Colour;
using chart::Font;
using chart::Painter;

constexpr double kPageWidth = 595.0, kPageHeight = 842.0;
constexpr double kLeft = 50, kRight = kPageWidth - 50;
constexpr double kTop = 78;                   // below the page head
// Content may use y from 78 to 782, which is 704 points of a page.
constexpr double kBottom = kPageHeight - 60;  // above the page foot
constexpr Colour kBlack{0, 0, 0}, kGrey{110, 110, 110}, kRule{170, 170, 170}, kShade{236, 239, 244};

// Lays the report out top to bottom, starting a page whenever a piece does not fit; the
// head and foot of every page are drawn as the page is finished. With drawCharts off the
// chart's place is only kept (for counting the pages).
class ReportWriter {
public:
    ReportWriter(chart::CairoPainter& page, const TestReport& report, int pageCount,
                 bool drawCharts)
        : page_(page), report_(report), pageCount_(pageCount), drawCharts_(drawCharts) {}

    // Runs the sections in the order they appear on paper. The last page has no page break after
    // it, so it is finished here. Returns the number of pages, which the counting pass is run for.
    int write() {
        startPage();
        title();
        facts();
        stages();
        chartSection();
        points();
        models();
        signatures();
        finishPage();
        return pageNumber_;
    }

private:
    // The painter's font sizes are screen sizes (96 pixels to the inch); the report's are
    // printer's points.
    void setFont(double points, bool bold, Colour colour = kBlack) {
        // A text of 9 points is asked for as 6.75. The colour is set with each font, so the
        // default black also ends an earlier grey.
        page_.setFont(Font{points * 72.0 / 96.0, bold});
        page_.setTextColour(colour);
    }
    double textWidth(const std::string& text) { return page_.textExtent(text).width; }
    void text(const std::string& t, double x, double y) { page_.drawText(t, x, y); }
    void rightText(const std::string& t, double right, double y) {
        text(t, right - textWidth(t), y);
    }
    void rule(double y, Colour colour = kRule) {
        page_.setPen(colour, 1, chart::PenStyle::Solid);
        page_.drawLine(kLeft, y, kRight, y);
    }

    // Only resets the counter and the cursor; the painter's new page is made by pageBreak, since
    // the first page exists already.
    void startPage() {
        ++pageNumber_;
        y_ = kTop;
    }
    void finishPage() {
        // Leaves the painter with a small grey font. As any call of need can end up here, a
        // section has to set its font after asking for room, not before.
        setFont(8.5, false, kGrey);
        text(report_.program + "  \u2013  Test Report", kLeft, 40);
        rightText("Printed " + report_.printed, kRight, 40);
        rule(54);
        rule(kBottom + 16);
        const std::string name = std::filesystem::path(report_.file).filename().string();
        text(elidedText(page_, name, 330), kLeft, kBottom + 22);
        // The counting pass does not know the total and writes "?". This text does not move the
        // cursor, so its length has no effect on the page count.
        const std::string number = "Page " + std::to_string(pageNumber_) + " of " +
                                   (pageCount_ > 0 ? std::to_string(pageCount_) : "?");
        rightText(number, kRight, kBottom + 22);
    }
    void pageBreak() {
        // The head and foot belong to the page being left, so they are drawn before newPage.
        finishPage();
        page_.newPage();
        startPage();
    }
    // Room for h points more on this page, else a new page.
    void need(double h) {
        // The room is not checked again after the break, so h has to stay within the 704 points of
        // an empty page; longer content must be split by the caller, as table does by rows.
        if (y_ + h > kBottom) pageBreak();
    }

    // The room a table needs for its heads and first row, so that its heading does not stay
    // behind alone at the foot of a page.
    static constexpr double kTableStart = 48;

    // A section heading, kept on one page with the `after` points that follow it.
    void heading(const std::string& t, double after = 0) {
        // 36 is the height of the heading itself: 12 above it, 17 for the text and 7 below the
        // rule.
        need(36 + after);
        y_ += 12;
        setFont(11.5, true);
        text(t, kLeft, y_);
        y_ += 17;
        rule(y_, kBlack);
        y_ += 7;
    }

    void title() {
        setFont(18, true);
        text("Test Report", kLeft, y_);
        y_ += 26;
        setFont(11, false);
        // Needs at least one fact, which writeTestReport checks before any drawing.
        const std::string& name = report_.facts.front().value;
        text(elidedText(page_, name, kRight - kLeft), kLeft, y_);
        y_ += 16;
        setFont(9, false, kGrey);
        text(elidedText(page_, "File: " + report_.file, kRight - kLeft), kLeft, y_);
        y_ += 14;
    }

    void facts() {
        heading("Test");
        // Two columns of label and value.
        const double column = (kRight - kLeft) / 2, line = 14;
        // Rounded up, so with an odd number the left column is the longer one: 15 facts split into
        // 8 and 7.
        const std::size_t half = (report_.facts.size() + 1) / 2;
        // The labels are measured in the bold font they are drawn in; in the regular one the
        // values could run into them.
        setFont(9, true);
        double labelWidth = 0;
        for (const auto& f : report_.facts) labelWidth = std::max(labelWidth, textWidth(f.label));
        labelWidth += 10;
        need(line * static_cast<double>(half));
        for (std::size_t i = 0; i < report_.facts.size(); ++i) {
            const double x = kLeft + (i < half ? 0 : column);
            const double y = y_ + line * static_cast<double>(i < half ? i : i - half);
            // Set anew for each fact because the font alternates, and because a page break in need
            // above changes it.
            setFont(9, true);
            text(report_.facts[i].label, x, y);
            setFont(9, false);
            text(elidedText(page_, report_.facts[i].value, column - labelWidth - 8), x + labelWidth,
                 y);
        }
        y_ += line * static_cast<double>(half) + 4;
    }

    // A column head on one line when it fits the width, else on two: as many words on the
    // first as fit ("% Moisture" over "Content (wb)"), the rest on the second.
    std::pair<std::string, std::string> headLines(const std::string& head, double width) {
        // Measures in the painter's current font, so the head's font must be set before the call.
        if (textWidth(head) <= width) return {head, {}};
        // The first word stays on the first line even when it is too wide, and a head without a
        // blank is not split; in both cases cell shortens the text to the column.
        std::size_t cut = head.find(' ');
        if (cut == std::string::npos) return {head, {}};
        for (std::size_t next = head.find(' ', cut + 1);
             next != std::string::npos && textWidth(head.substr(0, next)) <= width;
             next = head.find(' ', next + 1))
            cut = next;
        // The blank at the cut belongs to neither line.
        return {head.substr(0, cut), head.substr(cut + 1)};
    }

    // A table of text rows under heads, repeated on every page it flows onto; widths are the
    // columns' shares of the line.
    void table(const std::vector<std::string>& heads,
               const std::vector<std::vector<std::string>>& rows, const std::vector<double>& widths,
               double fontSize) {
        const double row = fontSize + 5.5;
        // x holds the left edge of every column and the right edge of the last. cell reads x[c +
        // 1], so there must be a width for each head.
        std::vector<double> x{kLeft};
        for (double w : widths) x.push_back(x.back() + w);
        auto cell = [&](const std::string& t, std::size_t c, double y) {
            // Numbers and short entries centred in their column.
            const double w = x[c + 1] - x[c];
            // Keeps 2 points free on either side of the text.
            const std::string shown = elidedText(page_, t, w - 4);
            text(shown, x[c] + (w - textWidth(shown)) / 2, y);
        };
        auto headRow = [&] {
            page_.setBrush(kShade);
            page_.setPen(kShade, 1, chart::PenStyle::Solid);
            // The band always has room for two lines, so the heads take the same height on every
            // page, whether they are split or not.
            page_.drawRectangle(kLeft, y_, kRight - kLeft, 2 * row + 2);
            page_.setNoBrush();
            setFont(fontSize, true);
            for (std::size_t c = 0; c < heads.size(); ++c) {
                const auto [first, second] = headLines(heads[c], x[c + 1] - x[c] - 4);
                if (second.empty()) {
                    // A head of one line is moved down by half a row to sit in the middle of the
                    // band.
                    cell(first, c, y_ + row / 2 + 1);
                } else {
                    cell(first, c, y_ + 1);
                    cell(second, c, y_ + row + 1);
                }
            }
            y_ += 2 * row + 4;
        };
        // Room for the heads and one row. At font size 8 that is 44.5 points and at 8.5 it is 46,
        // both within the 48 of kTableStart, so no break comes between a section's heading and its
        // table.
        need(2 * row + 4 + row);
        headRow();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Not done through need, because the heads have to be drawn again after the break.
            if (y_ + row > kBottom) {
                pageBreak();
                headRow();
            }
            // The head row leaves the bold font set, so it is chosen again for each row.
            setFont(fontSize, false);
            for (std::size_t c = 0; c < rows[r].size() && c < heads.size(); ++c)
                cell(rows[r][c], c, y_);
            y_ += row;
            // Draws a pale line under each row, 2 points above the top of the next.
            page_.setPen(Colour{225, 225, 225}, 1, chart::PenStyle::Solid);
            page_.drawLine(kLeft, y_ - 2, kRight, y_ - 2);
        }
        y_ += 4;
    }

    void stages() {
        heading("Stages", kTableStart);
        if (report_.stages.empty()) {
            paragraph({"The test holds no stage settings."});
            return;
        }
        // Stage, type, the eight settings and loop.
        std::vector<double> widths{30, 28, 40, 40, 66, 54, 42, 38, 76, 46, 26};
        // The widths are proportions, not points. They add up to 486 and the line is 495 wide, so
        // each grows by about 1.02 and the table ends at the right margin. There must be one for
        // each entry of stageHeads, so another stage field needs another width here.
        const double sum = [&] {
            double s = 0;
            for (double w : widths) s += w;
            return s;
        }();
        for (double& w : widths) w *= (kRight - kLeft) / sum;
        table(report_.stageHeads, report_.stages, widths, 8);
    }

    // The chart is laid out as on a window about 700 wide, and drawn smaller: its axes get
    // the room a window gives them while its texts stay readable on paper. An axis that has
    // no room even so is left out, as a narrow window leaves it out.
    static constexpr double kChartScale = 0.7;

    void chartSection() {
        constexpr double h = 300;
        // Reserves the chart's whole height together with the heading, as a chart cannot be split
        // over two pages.
        heading("Chart", h);
        if (drawCharts_)
            drawReportChart(page_, report_.documents, report_.file, ViewState{}, kLeft, y_,
                            kRight - kLeft, h, kChartScale);
        // Advances whether the chart was drawn or not, so both passes break at the same places. At
        // a scale of 0.7 the chart is laid out for about 707 by 429 and drawn into 495 by 300.
        y_ += h + 4;
    }

    void points() {
        heading("Equilibrium points", kTableStart);
        if (report_.points.empty()) {
            paragraph(
                {"The test has no points with both a water activity and a moisture content."});
            return;
        }
        std::vector<std::vector<std::string>> rows;
        // Points are numbered from 1 in the order of the grid.
        for (std::size_t i = 0; i < report_.points.size(); ++i) {
            const auto& p = report_.points[i];
            rows.push_back(
                {std::to_string(i + 1), p.time, p.dataType, p.sorption, p.aw, p.moisture});
        }
        const double w = kRight - kLeft;
        // The shares add up to 1, so the table fills the line. The labels come from the grid's own
        // heads, so they carry its wording.
        table({"Point", report_.timeLabel, "Data Type", "Sorption", report_.awLabel,
               report_.moistureLabel},
              rows, {0.08 * w, 0.25 * w, 0.2 * w, 0.15 * w, 0.14 * w, 0.18 * w}, 8.5);
    }

    void paragraph(const std::vector<std::string>& lines, bool bold = false, double indent = 0) {
        const double line = 12.5;
        // Asks for the room of all lines at once, so a paragraph is not divided between pages.
        // Each entry takes one line and is shortened, not wrapped, when it is too long.
        need(line * static_cast<double>(lines.size()));
        setFont(9, bold);
        for (const auto& l : lines) {
            text(elidedText(page_, l, kRight - kLeft - indent), kLeft + indent, y_);
            y_ += line;
        }
    }

    void models() {
        // The heading is kept with the report's opening lines and the first model.
        heading("Isotherm models", 150);
        if (!report_.models) {
            std::vector<std::string> lines;
            std::string rest = report_.modelFailure;
            // paragraph draws one line for each entry, so the message is split at its line breaks.
            // What follows the last break, or the whole message when there is none, is added after
            // the loop.
            for (auto cut = rest.find('\n'); cut != std::string::npos; cut = rest.find('\n')) {
                lines.push_back(rest.substr(0, cut));
                rest.erase(0, cut + 1);
            }
            lines.push_back(rest);
            paragraph(lines);
            return;
        }
        paragraph(modelReportHeading(report_.modelsFrom, report_.modelsTo));
        y_ += 4;
        for (const auto& section : modelReportSections(*report_.models)) {
            // A copy, since the AICc line is added for the report only.
            std::vector<std::string> lines = section.lines;
            if (section.fit) {
                // AICc needs two points more than the model has coefficients.
                const double aicc = section.fit->coefStats.aicc;
                lines.push_back("AICc: " + (std::isfinite(aicc)
                                                ? reportDecimals(aicc)
                                                : std::string("not defined (too few points)")));
            }
            // Reserves the name, the lines and the gap together: 5 lines need 12.5 * 6 + 8 = 83
            // points. Without it, the two paragraph calls could leave the name alone at the foot
            // of a page.
            need(12.5 * static_cast<double>(lines.size() + 1) + 8);
            paragraph({section.name}, true);
            paragraph(lines, false, 12);
            y_ += 8;
        }
    }

    void signatures() {
        heading("Sign-off", 70);
        setFont(9.5, false);
        for (const char* who : {"Performed by", "Reviewed by"}) {
            y_ += 24;
            // The line to write on lies 12 points below the top of the label, near the foot of its
            // letters.
            const double baseline = y_ + 12;
            page_.setPen(kBlack, 1, chart::PenStyle::Solid);
            text(std::string(who) + ":", kLeft, y_);
            page_.drawLine(kLeft + 80, baseline, kLeft + 300, baseline);
            text("Date:", kLeft + 320, y_);
            page_.drawLine(kLeft + 352, baseline, kRight, baseline);
            y_ += 14;
        }
    }

    chart::CairoPainter& page_;
    // Held by reference, so the report must outlive the writer.
    const TestReport& report_;
    // 0 while the pages are being counted.
    int pageCount_;
    bool drawCharts_;
    int pageNumber_ = 0;
    // The top of the next piece; it grows downwards, and each section leaves it below what it has
    // drawn.
    double y_ = kTop;
};

}  // namespace

void writeTestReport(const std::filesystem::path& pdf, const TestReport& report) {
    // The title reads the first fact, so an empty list is refused before a painter is made.
    if (report.facts.empty()) throw TestReportError("The report has no test to show.");
    // The first pass counts the pages (on a document that is never written), the second
    // draws them with "Page N of M".
    int pages = 0;
    {
        // The same page size as in the second pass, and a real painter, because the breaks depend
        // on measured text. The block ends this painter's life before another is made for the same
        // path.
        auto counting = chart::CairoPainter::pdf(pdf, kPageWidth, kPageHeight);
        pages = ReportWriter(*counting, report, 0, false).write();
    }
    auto page = chart::CairoPainter::pdf(pdf, kPageWidth, kPageHeight);
    // Draws with the total from the first pass; the page count this call returns is not needed.
    ReportWriter(*page, report, pages, true).write();
    // Only the drawn document is finished; the counting one was dropped without this call.
    page->finish();
}

}  // namespace hyx
