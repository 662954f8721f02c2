// The Compare Isotherms window without its widgets: the list of isotherm files (tick, name,
// file) with their loaded quantities, the Add/Edit dialog's checks, the axis choices with
// their fallbacks, the points each ticked file plots and the chart they make. The window
// keeps the list widget and the chart canvas; hyxtool compare fills the same list and draws
// the same chart.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/calc_form.h"
#include "app/dialogs.h"
#include "app/tool_form.h"
#include "export/comparison_chart.h"

namespace hyx::app {

using hyx::comparisonGraphics;
using hyx::ComparisonPlot;
using hyx::comparisonPlots;

inline constexpr const char* kCompareTitle = "Compare Isotherms";
inline constexpr const char* kNameExists = "Isotherm name already exists!";
inline constexpr std::size_t kCompareNameLength = 20;
inline constexpr const char* kCompareEmptyHint =
    "Add isotherm files to the list to compare them here.";

// Unit tags of the axes in the point label ("aw", "Hrs", "Mins", "MPa"; "aw", "mg", "wc",
// "GAB", "DLP", "BET", "MPa").
std::string compareUnitTag(const std::string& axis);
// "X: %f %s\nY: %f %s".
std::string comparePointText(double x, double y, const std::string& xAxis,
                             const std::string& yAxis);

struct CompareRow {
    bool use = true;
    std::string name, file;
};

class IsothermComparison {
public:
    // The window writes the log's opening line; redraws append to the same log. Without a
    // log (the command line) nothing is logged.
    explicit IsothermComparison(Dialogs& dialogs, std::optional<CalcLog> log = CalcLog());

    // The quantities offered for each axis.
    static const std::vector<std::string_view>& xAxes();
    static const std::vector<std::string_view>& yAxes();
    // The Add/Edit dialog's fields judged in order: "name" (not empty), "file" (an isotherm
    // file name); nothing when both are accepted.
    static std::optional<FormFailure> rowFailure(const FormValues& values);
    // The name a file is listed under when none is typed: its base name, at most
    // kCompareNameLength characters.
    static std::string nameOf(const std::string& file);

    const std::vector<CompareRow>& rows() const { return rows_; }
    std::string xAxis{kCompareInitialX}, yAxis{kCompareInitialY};

    // Adds a ticked row and loads its file. A name already listed is refused with "Isotherm
    // name already exists!"; a file that cannot be read is refused with the reason (logged).
    // False when nothing was added.
    bool add(const std::string& name, const std::string& file);
    // Rewrites a row (ticked) and loads its file again; the same refusals, except that a row
    // may keep its own name. False when nothing changed.
    bool edit(std::size_t row, const std::string& name, const std::string& file);
    // Removes the rows (any order, repeats and rows beyond the list ignored).
    void remove(std::vector<std::size_t> rows);
    // Toggles the tick of each row once.
    void toggle(std::vector<std::size_t> rows);

    // The redraw: logs the entries, then gives the points of every ticked row; an axis whose
    // quantity some entry lacks shows "Missing data for this axis, switching to an axis that
    // contains data." and moves on along its fallback order (xAxis/yAxis change).
    std::vector<ComparisonPlot> plots();
    // The chart of plots on the present axes, and the x range that shows all their points.
    chart::GraphicsList graphics(const std::vector<ComparisonPlot>& plots) const;
    static std::optional<chart::Range> xRange(const std::vector<ComparisonPlot>& plots);

    // The text of a click at `screen` (pixels): the point's label, or the "too close" text
    // when more than one plotted point lies within `radius` pixels; nothing when none does.
    static std::optional<std::string> clickText(
        const std::vector<ComparisonPlot>& plots, chart::PointD screen, double radius,
        const std::function<chart::PointD(chart::PointD)>& toScreen, const std::string& xAxis,
        const std::string& yAxis);

private:
    bool check(std::optional<std::size_t> row, const std::string& name, const std::string& file,
               IsothermEntry& entry);

    Dialogs& dialogs_;
    std::optional<CalcLog> log_;
    std::vector<CompareRow> rows_;
    std::vector<IsothermEntry> entries_;  // one per row
};

}  // namespace hyx::app
