// The Compare Isotherms window without its widgets: the list of isotherm files (tick, name,
// file) with their loaded quantities, the axis choices with their fallbacks, the points each
// ticked file plots and the chart they make. hyxtool compare draws the same chart.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/calc_form.h"
#include "app/dialogs.h"
#include "export/comparison_chart.h"

namespace hyx::app {

using hyx::comparisonGraphics;
using hyx::ComparisonPlot;
using hyx::comparisonPlots;

inline constexpr const char* kCompareTitle = "Compare Isotherms";
inline constexpr const char* kNameExists = "Isotherm name already exists!";
inline constexpr std::size_t kCompareNameLength = 20;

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
    // The window writes the log's opening line; redraws append to the same log.
    explicit IsothermComparison(Dialogs& dialogs, CalcLog log = CalcLog());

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
    CalcLog log_;
    std::vector<CompareRow> rows_;
    std::vector<IsothermEntry> entries_;  // one per row
};

}  // namespace hyx::app
