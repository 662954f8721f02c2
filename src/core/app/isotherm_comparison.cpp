#include "app/isotherm_comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>

#include "chart/point_pick.h"
#include "support/log.h"

namespace hyx::app {

namespace {

std::string joined(const std::vector<double>& values) {
    std::ostringstream out;
    out.precision(6);
    for (std::size_t i = 0; i < values.size(); ++i) out << (i ? ", " : "") << values[i];
    return "[" + out.str() + "]";
}

// An entry's data as the log keeps it.
std::string entryText(const CompareRow& row, const IsothermEntry& e) {
    std::string text = row.file + "; aw " + joined(e.aw) + "; moisture " + joined(e.moisture);
    if (e.hasWeights) text += "; weight " + joined(e.weight);
    if (e.cumSeconds) text += "; time (s) " + joined(*e.cumSeconds);
    return text;
}

}  // namespace

std::string compareUnitTag(const std::string& axis) {
    static const std::vector<std::pair<std::string, std::string>> tags = {
        {"Water Activity", "aw"},
        {"Cumulative Time (hr)", "Hrs"},
        {"Cumulative Time (min)", "Mins"},
        {"Water Potential (MPa)", "MPa"},
        {"Weight (mg)", "mg"},
        {"Moisture Content", "wc"},
        {"GAB", "GAB"},
        {"DLP", "DLP"},
        {"BET", "BET"}};
    for (const auto& [name, tag] : tags)
        if (name == axis) return tag;
    return "";
}

std::string comparePointText(double x, double y, const std::string& xAxis,
                             const std::string& yAxis) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "X: %f %s\nY: %f %s", x, compareUnitTag(xAxis).c_str(), y,
                  compareUnitTag(yAxis).c_str());
    return buf;
}

IsothermComparison::IsothermComparison(Dialogs& dialogs, std::optional<CalcLog> log)
    : dialogs_(dialogs), log_(std::move(log)) {}

const std::vector<std::string_view>& IsothermComparison::xAxes() {
    return compareXAxes();
}

const std::vector<std::string_view>& IsothermComparison::yAxes() {
    return compareYAxes();
}

std::optional<FormFailure> IsothermComparison::rowFailure(const FormValues& values) {
    FormRun c(values);
    c.text("name", FieldCheck::Name);
    c.text("file", FieldCheck::IsothermFile);
    return c.failure();
}

std::string IsothermComparison::nameOf(const std::string& file) {
    return std::filesystem::path(file).stem().string().substr(0, kCompareNameLength);
}

chart::GraphicsList IsothermComparison::graphics(const std::vector<ComparisonPlot>& plots) const {
    return comparisonGraphics(plots, xAxis, yAxis);
}

std::optional<chart::Range> IsothermComparison::xRange(const std::vector<ComparisonPlot>& plots) {
    return comparisonXRange(plots);
}

bool IsothermComparison::check(std::optional<std::size_t> row, const std::string& name,
                               const std::string& file, IsothermEntry& entry) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (row && *row == i) continue;
        if (rows_[i].name == name) {
            dialogs_.showerror(Words::text("ERR"), kNameExists);
            return false;
        }
    }
    try {
        entry = GetSpecificData(file);
    } catch (const std::exception& e) {
        logFailure("Compare Isotherms: " + file, e);
        dialogs_.showerror(Words::text("ERR"),
                           "The isotherm file " + file + " could not be read:\n" + e.what());
        return false;
    }
    return true;
}

bool IsothermComparison::add(const std::string& name, const std::string& file) {
    IsothermEntry entry;
    if (!check(std::nullopt, name, file, entry)) return false;
    rows_.push_back({true, name, file});
    entries_.push_back(std::move(entry));
    return true;
}

bool IsothermComparison::edit(std::size_t row, const std::string& name, const std::string& file) {
    if (row >= rows_.size()) return false;
    IsothermEntry entry;
    if (!check(row, name, file, entry)) return false;
    rows_[row] = {true, name, file};
    entries_[row] = std::move(entry);
    return true;
}

void IsothermComparison::remove(std::vector<std::size_t> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it >= rows_.size()) continue;
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(*it));
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*it));
    }
}

void IsothermComparison::toggle(std::vector<std::size_t> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (std::size_t r : rows)
        if (r < rows_.size()) rows_[r].use = !rows_[r].use;
}

std::vector<ComparisonPlot> IsothermComparison::plots() {
    CalcLog::Lines lines;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        lines.emplace_back(rows_[i].name, entryText(rows_[i], entries_[i]));
    if (log_) log_->saving(lines);
    std::vector<std::pair<std::string, const IsothermEntry*>> ticked;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].use) ticked.emplace_back(rows_[i].name, &entries_[i]);
    return comparisonPlots(ticked, xAxis, yAxis,
                           [this] { dialogs_.showerror(Words::text("ERR"), kMissingAxisData); });
}

std::optional<std::string> IsothermComparison::clickText(
    const std::vector<ComparisonPlot>& plots, chart::PointD screen, double radius,
    const std::function<chart::PointD(chart::PointD)>& toScreen, const std::string& xAxis,
    const std::string& yAxis) {
    std::optional<chart::PointD> hit;
    int hits = 0;
    for (const auto& p : plots) {
        for (std::size_t k = 0; k < p.series.x.size() && k < p.series.y.size(); ++k) {
            const chart::PointD user{p.series.x[k], p.series.y[k]};
            const chart::PointD s = toScreen(user);
            if (std::hypot(s.x - screen.x, s.y - screen.y) > radius) continue;
            ++hits;
            hit = user;
        }
    }
    if (hits == 0) return std::nullopt;
    if (hits > 1) return std::string(chart::kPointsTooClose);
    return comparePointText(hit->x, hit->y, xAxis, yAxis);
}

}  // namespace hyx::app
