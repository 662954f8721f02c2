#include "app/isotherm_generation_flow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "app/calc_form.h"
#include "app/document_flow.h"
#include "chart/point_pick.h"
#include "model/document_kind.h"
#include "model/test_document.h"
#include "support/data_dirs.h"
#include "support/text.h"

namespace hyx::app {

namespace {

constexpr const char* kMissingMoistureSettings =
    "Data is missing dry weight or initial moisture content! Please enter the dry weight or the "
    "initial moisture content.";

// The folder of a document's file, absolute; empty for a document never saved.
std::string folderOf(const std::string& key) {
    if (key.empty() || neverSaved(key)) return {};
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(key, ec);
    return ec ? std::string() : file.parent_path().string();
}

std::string format(const char* fmt, double v) {
    if (!std::isfinite(v)) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

bool blank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string fileStem(const std::string& path) {
    std::string file = std::filesystem::path(path).filename().string();
    return file.substr(0, file.find('.'));
}

}  // namespace

// ---- Source windows ----

SourceChoice prefillFromDocument(const Value& doc) {
    SourceChoice c;
    if (doc.kind() != Kind::Map) return c;
    try {
        if (auto b = getBasis(doc)) c.basis = std::string(basisText(*b));
    } catch (const std::exception&) {
    }
    auto shown = [](double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", v);
        return std::string(buf);
    };
    try {
        if (auto dry = getDryWeight(doc)) {
            c.dryWeightChosen = true;
            c.value = shown(*dry);
        }
    } catch (const std::exception&) {
    }
    try {
        if (auto init = getInitMcPercent(doc)) {
            c.dryWeightChosen = false;
            c.value = shown(*init);
        }
    } catch (const std::exception&) {
    }
    try {
        const std::string type = getDocText(doc, key::dtype);
        if (type == "DDI") c.useDDI = true;
        if (type == "DVS") c.useDDI = false;
    } catch (const std::exception&) {
    }
    return c;
}

GenerationSource continueFromCurrent(Value& doc, const std::string& key,
                                     const SourceChoice& choice) {
    if (isIsothermPath(key)) {
        const ValuePtr data = doc.kind() == Kind::Map ? doc.get("data") : nullptr;
        if (!data || !data->isSequence())
            throw IsothermGenerationError("Invalid file: Missing data!");
        return {data, fileStem(key) + ".isotherm", choice.useDDI, isothermBasis(doc),
                folderOf(key)};
    }
    if (blank(choice.value)) throw IsothermGenerationError(kMissingMoistureSettings);
    const auto value = fieldNumber(choice.value);
    if (!value) throw IsothermGenerationError(Words::text("ERR_VALIDATE_INVALID"));
    try {
        if (choice.dryWeightChosen)
            setDryWeight(doc, value);
        else
            setInitMcPercent(doc, value);
    } catch (const std::exception&) {
        throw IsothermGenerationError("Invalid file: Missing data!");
    }
    MoistureInput input;
    input.basis = choice.basis;
    input.dryWeightChosen = choice.dryWeightChosen;
    input.value = value;
    ValuePtr rows = isothermRowsFromTest(doc, choice.useDDI, input, false);
    std::string name = getDocText(doc, key::name);
    if (name.empty()) name = fileStem(key);
    return {rows, name + ".hyx", choice.useDDI, testMoistureBasis(doc, input), folderOf(key)};
}

GenerationSource continueFromFile(const std::string& path, const SourceChoice& choice) {
    MoistureInput input;
    input.basis = choice.basis;
    input.dryWeightChosen = choice.dryWeightChosen;
    if (!blank(choice.value)) {
        input.value = fieldNumber(choice.value);
        if (!input.value) throw IsothermGenerationError(Words::text("ERR_VALIDATE_INVALID"));
    }
    IsothermSource source = readIsothermSource(path, choice.useDDI, input);
    return {source.rows, path, source.useDDI, source.basis, folderOf(path)};
}

BrowsedFile browseSource(const std::string& path) {
    BrowsedFile out;
    out.isotherm = path.ends_with(".isotherm");
    if (out.isotherm || !path.ends_with(".hyx")) return out;
    try {
        out.prefill = prefillFromDocument(*GetData(path));
    } catch (const std::exception&) {
    }
    return out;
}

ManualCheck checkManualEntry(const ManualEntry& entry) {
    ManualCheck out;
    const std::string& invalid = Words::text("ERR_VALIDATE_INVALID");
    std::vector<double> aw, wc, times, weights;
    std::size_t awCount = 0, wcCount = 0, timeCount = 0, weightCount = 0;
    for (std::size_t r = 0; r < entry.cells.size(); ++r) {
        const auto& row = entry.cells[r];
        const bool filled = !blank(row[0]) || !blank(row[1]);
        timeCount += !blank(row[2]);
        weightCount += !blank(row[3]);
        if (!filled) continue;
        auto bad = [&](int col) {
            out.badCell = {static_cast<int>(r), col};
            out.message = invalid;
            return out;
        };
        const auto a = fieldNumber(row[0]);
        if (!a || *a > 1) return bad(0);
        const auto m = fieldNumber(row[1]);
        if (!m) return bad(1);
        std::optional<double> t, w;
        if (!blank(row[2])) {
            t = fieldNumber(row[2]);
            if (!t || *t < 0) return bad(2);
        }
        if (!blank(row[3])) {
            w = fieldNumber(row[3]);
            if (!w || *w < 0) return bad(3);
        }
        aw.push_back(*a);
        wc.push_back(*m);
        ++awCount, ++wcCount;
        if (t) times.push_back(*t);
        if (w) weights.push_back(*w);
    }
    if (auto message = checkField(FieldCheck::Number, entry.temperature)) {
        out.badTemperature = true;
        out.message = *message;
        return out;
    }
    if ((timeCount > 0 && (timeCount != awCount || timeCount != wcCount)) ||
        (weightCount > 0 && (weightCount != awCount || weightCount != wcCount))) {
        out.message = "Invalid data: Uneven amount of data!";
        return out;
    }
    if (aw.empty()) {
        out.message = "Missing data!";
        return out;
    }
    try {
        ValuePtr rows = ImportManualData(aw, wc, *fieldNumber(entry.temperature), entry.useDDI,
                                         entry.adsorption, times, weights);
        out.source = GenerationSource{rows, "CustomData", entry.useDDI, std::nullopt};
    } catch (const std::exception& e) {
        out.message = e.what();
    }
    return out;
}

std::vector<std::vector<std::string>> parseClipboardCells(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::size_t c = 0;
        while (true) {
            std::size_t tab = line.find('\t', c);
            cells.push_back(line.substr(c, tab == std::string::npos ? std::string::npos : tab - c));
            if (tab == std::string::npos) break;
            c = tab + 1;
        }
        out.push_back(std::move(cells));
        start = end + 1;
    }
    return out;
}

// ---- Selection window ----

SelectionModel::SelectionModel(const GenerationSource& source)
    : sourceName_(source.sourceName),
      folder_(source.folder),
      useDDI_(source.useDDI),
      basis_(source.basis) {
    if (!source.rows || !source.rows->isSequence())
        throw IsothermGenerationError(
            "Cannot create isotherm. Required data does not exist. Please check your isotherm.");
    rows_ = selectionRows(source.rows->items(), useDDI_);
}

const std::vector<std::string>& SelectionModel::columnLabels() {
    static const std::vector<std::string> labels{
        "Use",  "Time (Minutes)", "Aw",   "Moisture Content", "Weight (mg)", "Temperature (C)",
        "Type", "Direction",      "Stage"};
    return labels;
}

std::string SelectionModel::cell(std::size_t row, std::size_t col) const {
    const SelectionRow& r = rows_.at(row);
    switch (col) {
        case 0:
            return r.use ? "1" : "0";
        case 1:
            return format("%.2f", r.minutes);
        case 2:
            return format("%.4f", r.aw);
        case 3:
            return format("%.2f", r.moisture);
        case 4: {
            if (!r.weight) return {};
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g", *r.weight);
            return buf;
        }
        case 5:
            return format("%.2f", r.temperature);
        case 6:
            return std::string(r.type);
        case 7:
            return std::string(r.direction);
        case 8:
            return std::to_string(r.stage);
        default:
            return {};
    }
}

void SelectionModel::toggle(std::vector<std::size_t> rows) {
    std::set<std::size_t> seen;
    for (std::size_t i : rows)
        if (i < rows_.size() && seen.insert(i).second) rows_[i].use = !rows_[i].use;
}

void SelectionModel::checkBox(double aw1, double aw2, double mc1, double mc2) {
    selectBox(rows_, std::min(aw1, aw2), std::max(aw1, aw2), std::min(mc1, mc2),
              std::max(mc1, mc2));
}

chart::Range SelectionModel::yRange() const {
    double top = 0;
    for (const auto& r : rows_)
        if (isPlottedRow(r, useDDI_) && std::isfinite(r.moisture)) top = std::max(top, r.moisture);
    return {0, top + 1};
}

namespace {

chart::TracePtr trace(std::vector<chart::PointD> pts, chart::Colour edge, chart::Colour fill,
                      double size, const std::string& legend, int id) {
    chart::MarkerAttributes a;
    a.colour = edge;
    a.fillcolour = fill;
    a.width = 1;
    a.size = size;
    a.legend = legend;
    return std::make_shared<chart::PolyMarkersDeluxe>(
        std::vector<std::vector<chart::PointD>>{std::move(pts)}, std::move(a), 0, id);
}

chart::GraphicsList oneAxis(std::vector<chart::TracePtr> traces) {
    chart::PlotGraphics g;
    g.objects = std::move(traces);
    g.xLabel = "Water Activity";
    g.yLabel = "Moisture Content";
    g.format = "%.2f";
    chart::GraphicsList list;
    list.axes.push_back(std::move(g));
    return list;
}

}  // namespace

chart::GraphicsList SelectionModel::chart() const {
    std::vector<chart::PointD> off, on;
    for (const auto& r : rows_) {
        if (!isPlottedRow(r, useDDI_) || !std::isfinite(r.aw) || !std::isfinite(r.moisture))
            continue;
        (r.use ? on : off).push_back({r.aw, r.moisture});
    }
    return oneAxis(
        {trace(std::move(off), chart::kWhite, {0x95, 0xa5, 0xa6}, 1.6, "Not Selected", 0),
         trace(std::move(on), chart::kWhite, {0x2e, 0xcc, 0x71}, 1.6, "Selected", 1)});
}

std::vector<chart::PointD> SelectionModel::plottedPoints() const {
    std::vector<chart::PointD> out;
    for (const auto& r : rows_)
        if (isPlottedRow(r, useDDI_)) out.push_back({r.aw, r.moisture});
    return out;
}

std::optional<std::string> clickTooltip(const std::vector<chart::PointD>& screenPoints,
                                        const std::vector<chart::PointD>& values,
                                        chart::PointD click, double radius) {
    std::optional<std::size_t> hit;
    std::size_t hits = 0;
    for (std::size_t i = 0; i < screenPoints.size() && i < values.size(); ++i) {
        const double dx = screenPoints[i].x - click.x, dy = screenPoints[i].y - click.y;
        if (dx * dx + dy * dy <= radius * radius) {
            ++hits;
            hit = i;
        }
    }
    if (hits == 0) return std::nullopt;
    if (hits > 1) return std::string(chart::kPointsTooClose);
    return chart::pointLabel(values[*hit]);
}

ModelRun runModels(const SelectionModel& selection, bool forSave) {
    ModelRun run;
    run.ticked = selection.ticked();
    run.basis = selection.basis();
    run.sourceName = selection.sourceName();
    run.sourceFolder = selection.sourceFolder();
    run.models = resultsModels(run.ticked, forSave || selection.viewAdmitsBet());
    return run;
}

// ---- Results window ----

namespace {

std::string three(double v) {
    return std::isfinite(v) ? format("%.3f", v) : Words::text("RESULT_NA");
}

std::string sig(double v) {
    return std::isfinite(v) ? format("%.4g", v) : Words::text("RESULT_NA");
}

ResultsModel describe(const std::string& name, std::vector<std::string> equation,
                      std::vector<std::string> coefNames, const std::optional<ModelFit>& fit) {
    ResultsModel m;
    m.name = name;
    m.equation = std::move(equation);
    m.coefNames = std::move(coefNames);
    m.fitted = fit.has_value();
    const std::string& na = Words::text("RESULT_NA");
    for (std::size_t i = 0; i < m.coefNames.size(); ++i) {
        const bool has = fit && i < fit->coef.size();
        m.fields.push_back({m.coefNames[i] + ":", has ? three(fit->coef[i]) : na});
        std::array<std::string, 3> row{m.coefNames[i], na, na};
        if (has && i < fit->coefStats.stdErr.size()) {
            row[1] = sig(fit->coefStats.stdErr[i]);
            if (i < fit->coefStats.ciLow.size() && i < fit->coefStats.ciHigh.size() &&
                std::isfinite(fit->coefStats.ciLow[i]) && std::isfinite(fit->coefStats.ciHigh[i]))
                row[2] = sig(fit->coefStats.ciLow[i]) + " to " + sig(fit->coefStats.ciHigh[i]);
        }
        m.coefStats.push_back(row);
    }
    m.fields.push_back({"R-Squared:", fit ? three(fit->stats.rSquared) : na});
    m.fields.push_back({"Error of Prediction:", fit ? three(fit->stats.eop) : na});
    m.aicc = fit && std::isfinite(fit->coefStats.aicc) ? format("%.2f", fit->coefStats.aicc) : na;
    return m;
}

}  // namespace

std::vector<ResultsModel> resultsView(const ModelResults& models) {
    return {
        describe("DLP", {"m = b3 * x^3 + b2 * x^2 + b1 * x + b0", "x = ln(-ln(aw))"},
                 {"b0", "b1", "b2", "b3"}, models.dlp),
        describe("GAB", {"m = (c1 * k * m0 * aw) / ((1 - k * aw) * (1 - k * aw + c1 * k * aw))"},
                 {"c1", "k", "m0"}, models.gab),
        describe("BET", {"m = (c * m0 * aw) / ((1 - aw)[1 + (aw(c - 1))])"}, {"c", "m0"},
                 models.bet),
    };
}

namespace {

std::vector<chart::PointD> fittedPoints(const Value::List& ticked) {
    std::vector<chart::PointD> pts;
    for (const auto& row : ticked) {
        if (!row || !row->isSequence() || !isFittedRow(*row)) continue;
        const auto aw = rowNumber(row->items(), isorow::aw);
        const auto mc = rowNumber(row->items(), isorow::moisture);
        if (aw && mc && std::isfinite(*aw) && std::isfinite(*mc))
            pts.push_back({*aw, std::round(*mc * 100) / 100});
    }
    return pts;
}

}  // namespace

chart::GraphicsList resultsChart(const Value::List& ticked, const ModelResults& models) {
    std::vector<chart::TracePtr> traces;
    traces.push_back(
        trace(fittedPoints(ticked), chart::kBlack, {0x34, 0x98, 0xdb}, 1.6, "Data", 0));
    auto curve = [&](IsothermModel model, const std::optional<ModelFit>& fit, double upTo,
                     chart::Colour colour, int id) {
        if (!fit) return;
        std::vector<chart::PointD> pts;
        for (double aw = 0.01; aw <= upTo + 1e-9; aw += 0.0025) {
            const double m = evalModel(model, fit->coef, aw);
            if (std::isfinite(m)) pts.push_back({aw, m});
        }
        traces.push_back(trace(std::move(pts), colour, colour, 0.3, modelName(model), id));
    };
    curve(IsothermModel::DLP, models.dlp, 0.99, {0xe7, 0x4c, 0x3c}, 1);
    curve(IsothermModel::GAB, models.gab, 0.99, {0x8e, 0x44, 0xad}, 2);
    curve(IsothermModel::BET, models.bet, 0.5, {0xf3, 0x9c, 0x12}, 3);
    return oneAxis(std::move(traces));
}

chart::Range resultsYRange(const Value::List& ticked) {
    double top = 0;
    for (const auto& p : fittedPoints(ticked)) top = std::max(top, p.y);
    return {0, top * 1.1 + 1};
}

// ---- Export ----

std::string defaultExportName(const std::string& sourceName, QuorSec now) {
    return safeFileNamePart(std::filesystem::path(sourceName).filename().string()) + "-" +
           quorToAsciiClean24Filename(now) + ".isotherm";
}

std::string exportFolder(const std::string& sourceFolder, const std::string& lastExportFolder) {
    std::error_code ec;
    for (const std::string& dir : {sourceFolder, lastExportFolder})
        if (!dir.empty() && std::filesystem::path(dir).is_absolute() &&
            std::filesystem::is_directory(dir, ec))
            return dir;
    return userDocumentsDir().string();
}

std::string defaultExportPath(const ModelRun& run, const std::string& lastExportFolder,
                              QuorSec now) {
    return (std::filesystem::path(exportFolder(run.sourceFolder, lastExportFolder)) /
            defaultExportName(run.sourceName, now))
        .string();
}

std::optional<std::string> exportIsothermFile(Dialogs& dialogs, std::string fileName,
                                              const std::string& folder, const Value::List& ticked,
                                              const ModelResults& models,
                                              const std::optional<std::string>& basis) {
    if (blank(fileName)) throw IsothermFileError("Missing file name");
    if (std::filesystem::path(fileName).is_relative())
        fileName = (std::filesystem::path(exportFolder(folder, {})) / fileName).string();
    if (!fileName.ends_with(".isotherm")) fileName += ".isotherm";
    std::error_code ec;
    if (std::filesystem::exists(fileName, ec) &&
        !dialogs.askyesno("File Exists: Overwrite?",
                          "File already exists: Are you sure you want to overwrite this file?",
                          Icon::Question))
        return std::nullopt;
    return exportIsotherm(fileName, ticked, models, basis);
}

}  // namespace hyx::app
