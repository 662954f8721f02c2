#include "tools/isotherm_compare.h"

#include <cmath>

#include "model/processing.h"
#include "tools/isotherm_file.h"

namespace hyx {

namespace {

std::optional<double> cell(const Value::List& row, std::size_t pos) {
    if (pos >= row.size() || !row[pos] || !row[pos]->isNumber()) return std::nullopt;
    return row[pos]->asDouble();
}

const std::vector<std::string_view> kXFallback = {"Water Activity", "Cumulative Time (hr)",
                                                  "Water Potential (MPa)", "Cumulative Time (min)"};
const std::vector<std::string_view> kYFallback = {
    "Water Activity", "Moisture Content", "Weight (mg)", "DLP", "GAB", "BET"};

std::string nextIn(const std::vector<std::string_view>& order, std::string_view name) {
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == name) return std::string(order[(i + 1) % order.size()]);
    return std::string(order.front());
}

bool isEquilibriumOrEnd(int type) {
    return type == 4 || type == 6;
}

}  // namespace

std::vector<double> CalcTimeInMin_start0(const std::vector<double>& times) {
    std::vector<double> out;
    out.reserve(times.size());
    float cum = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (i > 0) cum = static_cast<float>(times[i] - times[i - 1] + cum);
        out.push_back(cum);
    }
    return out;
}

IsothermEntry GetSpecificData(const std::string& fileName) {
    const IsothermFileData file = ImportIso(fileName);
    IsothermEntry e;
    std::vector<double> times;
    bool allTimes = true;
    e.hasWeights = true;
    for (const auto& row : file.rows()) {
        if (!row || !row->isSequence()) throw IsothermFileError("Invalid file");
        const auto& cells = row->items();
        const double aw = cell(cells, isorow::aw).value_or(NAN);
        const double t = cell(cells, isorow::temperature).value_or(NAN);
        e.aw.push_back(aw);
        e.moisture.push_back(cell(cells, isorow::moisture).value_or(NAN));
        auto w = cell(cells, isorow::weight);
        e.hasWeights = e.hasWeights && w.has_value();
        e.weight.push_back(w.value_or(NAN));
        e.temperature.push_back(t);
        e.mpa.push_back(8.3143 * (t + 273.0) / 18.0 * std::log(aw));
        e.type.push_back(static_cast<int>(cell(cells, isorow::dataType).value_or(-1)));
        auto time = cell(cells, isorow::timestamp);
        allTimes = allTimes && time.has_value();
        times.push_back(time.value_or(NAN));
    }
    if (!times.empty() && allTimes) e.cumSeconds = CalcTimeInMin_start0(times);
    e.dlp = file.dlpValues();
    e.gab = file.gabValues();
    e.bet = file.betValues();
    e.dvs = !e.type.empty() && (e.type.front() == 5 || e.type.front() == 4);
    return e;
}

const std::vector<std::string_view>& compareXAxes() {
    static const std::vector<std::string_view> axes = {
        "Water Activity", "Cumulative Time (hr)", "Cumulative Time (min)", "Water Potential (MPa)"};
    return axes;
}

const std::vector<std::string_view>& compareYAxes() {
    static const std::vector<std::string_view> axes = {
        "Water Activity",       "Weight (mg)", "Moisture Content", "GAB", "DLP", "BET",
        "Water Potential (MPa)"};
    return axes;
}

std::string nextXAxis(std::string_view name) {
    return nextIn(kXFallback, name);
}
std::string nextYAxis(std::string_view name) {
    return nextIn(kYFallback, name);
}

ComparisonSeries comparisonSeries(const IsothermEntry& e, std::string_view x, std::string_view y,
                                  MissingAxis* missing) {
    if (missing) *missing = MissingAxis::None;
    ComparisonSeries out;
    // x value of row i, or nothing when the entry lacks the quantity.
    std::vector<double> xs;
    if (x == "Water Activity") {
        xs = e.aw;
    } else if (x == "Water Potential (MPa)") {
        xs = e.mpa;
    } else if (x == "Cumulative Time (hr)" || x == "Cumulative Time (min)") {
        if (!e.cumSeconds) {
            if (missing) *missing = MissingAxis::X;
            return out;
        }
        const double div = x == "Cumulative Time (hr)" ? 3600.0 : 60.0;
        for (double s : *e.cumSeconds) xs.push_back(s / div);
    } else {
        if (missing) *missing = MissingAxis::X;
        return out;
    }

    const bool model = y == "DLP" || y == "GAB" || y == "BET";
    if (model) {
        const auto& values = y == "DLP" ? e.dlp : y == "GAB" ? e.gab : e.bet;
        if (!values) {
            if (missing) *missing = MissingAxis::Y;
            return out;
        }
        std::vector<double> fittedX;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const bool fitted = !e.dvs || isEquilibriumOrEnd(e.type[i]);
            if (!fitted) continue;
            if (y == "BET" && !(static_cast<float>(e.aw[i]) < 0.5f)) continue;
            fittedX.push_back(xs[i]);
        }
        for (std::size_t i = 0; i < fittedX.size() && i < values->size(); ++i) {
            out.x.push_back(fittedX[i]);
            out.y.push_back((*values)[i]);
        }
        return out;
    }

    const std::vector<double>* ys = nullptr;
    if (y == "Water Activity")
        ys = &e.aw;
    else if (y == "Moisture Content")
        ys = &e.moisture;
    else if (y == "Water Potential (MPa)")
        ys = &e.mpa;
    else if (y == "Weight (mg)" && e.hasWeights)
        ys = &e.weight;
    if (!ys) {
        if (missing) *missing = MissingAxis::Y;
        return out;
    }
    const bool onlyEquilibria = e.dvs && (x == "Water Activity" || x == "Water Potential (MPa)");
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (onlyEquilibria && !isEquilibriumOrEnd(e.type[i])) continue;
        out.x.push_back(xs[i]);
        out.y.push_back((*ys)[i]);
    }
    return out;
}

}  // namespace hyx
