// Tools > Compare Isotherms: isotherm files listed with a tick each, overlaid in one chart
// with a free choice of x and y quantities. The list and the points are the core's
// IsothermComparison; this window shows them and routes the buttons and keys.
#pragma once

#include <wx/choice.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/isotherm_comparison.h"
#include "calc_frame.h"
#include "chart_panel.h"
#include "support/message_bus.h"

namespace hyx::gui {

class CompareIsothermFrame : public CalcFrame {
public:
    CompareIsothermFrame(wxWindow* owner, Dialogs& dialogs, app::CalcLog log = app::CalcLog());

    app::IsothermComparison model;
    CopyGrid* list = nullptr;
    wxChoice* xChoice = nullptr;
    wxChoice* yChoice = nullptr;
    ChartPanel* chartPanel = nullptr;
    wxButton *addButton = nullptr, *editButton = nullptr, *deleteButton = nullptr,
             *checkButton = nullptr, *selectAllButton = nullptr;

    // The Add/Edit dialog: name and file, prefilled; nothing when cancelled. Tests replace it.
    std::function<std::optional<app::CompareRow>(const std::string& title,
                                                 const app::CompareRow& start)>
        askRow;

    void OnAdd();
    void OnEdit();
    // Deletes every selected row (blocks, single cells and the cursor row).
    void OnDelete();
    // Toggles every selected row once.
    void OnCheck();
    // Selects every row; the ticks stay.
    void OnSelectAll();
    // Rewrites the list from the model and draws the ticked entries.
    void redraw();
    // Rows of selected blocks, rows and cells and the cursor row, each once.
    std::vector<std::size_t> selectedRows() const;
    const std::vector<app::ComparisonPlot>& plotted() const { return plots_; }

private:
    void fillList();
    // Draws the points of the last redraw at the panel's present size.
    void drawPlots();
    void onTooltip(const chart::TooltipRequest& request);
    std::vector<app::ComparisonPlot> plots_;
    Subscription tooltip_;
};

// Shows the window (the Tools menu's opener).
CalcFrame* openCompareIsotherms(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);

}  // namespace hyx::gui
