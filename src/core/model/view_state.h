// What the view shows: the principal (horizontal) axis, the selected dependent axes, whether
// every open document is drawn, and the records the user hid from the chart (per document).
// Plain data held by the controller and the main window; the refresh reads it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace hyx {

struct ViewState {
    std::string principalAxis = "Cumulative Time (hr)";
    std::vector<int> axisSelections = allAxisSelections();  // indices into axisList()
    bool viewMultipleIsotherms = false;
    bool overlapAxes = false;
    // Fitted DLP, GAB and BET curves over the moisture points (Water Activity axis only).
    bool modelCurves = false;
    // Record numbers unticked in the grid, in row order, for each document key: marks made in
    // one document never hide records of another.
    std::map<std::string, std::vector<std::int64_t>, std::less<>> hiddenRids;

    static std::vector<int> allAxisSelections();

    // Both axis choices back to their start values (clearing the display does this).
    void reset();
    // Stores a principal axis; throws std::invalid_argument for a name that is not one of
    // principalAxes(). Returns true when it changed.
    bool setPrincipalAxis(std::string_view axis);
    // Stores the selected axes (sorted, duplicates dropped); throws std::invalid_argument for
    // an index outside axisList(). Returns true when the selection changed.
    bool setAxisSelections(std::vector<int> selections);
    bool isAxisSelected(int axis) const;
    // True when the principal axis is water activity or water potential (isotherm view).
    bool isothermAxis() const;
    // The records hidden in the document filed under key (empty when none are).
    std::unordered_set<std::int64_t> hiddenSet(std::string_view key) const;
    // Stores the marks of one document (an empty list removes its entry). Returns true when
    // they changed.
    bool setHidden(std::string_view key, std::vector<std::int64_t> rids);
    // Drops the marks of every document not among openKeys.
    void forgetHiddenExcept(const std::vector<std::string>& openKeys);
};

// The keys of the documents to draw: every open key in sorted order when all documents are
// viewed, else only the current key (when it is open).
std::vector<std::string> chooseDocuments(const std::vector<std::string>& openKeys,
                                         const std::string& currentKey, bool viewMultiple);

}  // namespace hyx
