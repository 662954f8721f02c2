// The Isotherm Model Library window: seventeen models fitted to the grid's points, ranked by
// AICc, with the curves of the ticked models drawn over the points.
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <set>

#include "analysis_windows.h"
#include "app/csv_export.h"
#include "app/model_library_view.h"
#include "calc_chart.h"
#include "calc_frame.h"
#include "progress_line.h"
#include "support/background_task.h"
#include "wx_hooks.h"

namespace hyx::gui {

namespace {

// Takes the points in at construction, hands them to a background fit, and lets show() fill the
// list and chart from the result. Row numbers of the list serve as indexes into
// view_.result.models, so the rows must stay in the order modelLibraryRows gives them; sorting the
// list alone would tick and draw the wrong models.
class ModelLibraryFrame : public CalcFrame {
public:
    ModelLibraryFrame(wxWindow* owner, Dialogs& dialogs, const std::string& name,
                      app::ModelLibraryView points);

private:
    // Runs as the success callback of fits_. It is the one place that sets view_ and opens the
    // result buttons.
    void show(app::ModelLibraryView view);
    // Builds the whole chart anew from view_ and the ticks; nothing is kept from the previous
    // drawing.
    void redraw();

    std::string name_;
    // Default-constructed until the fits finish. Until then the list has no rows to tick and the
    // result buttons are off.
    app::ModelLibraryView view_;
    // True while show() fills the list, so that ticks set by code don't each cause a redraw.
    bool filling_ = false;
    wxListCtrl* table_ = nullptr;
    CalcChart* chart_ = nullptr;
    wxStaticText* hysteresis_ = nullptr;
    ProgressLine* progress_ = nullptr;
    // Last, so that it ends (and drops a result on its way) before the widgets go.
    BackgroundTask<app::ModelLibraryView> fits_{makeWxJobRunner()};
};

// The fits run in the background; the window fills when they are done.
ModelLibraryFrame::ModelLibraryFrame(wxWindow* owner, Dialogs& dialogs, const std::string& name,
                                     app::ModelLibraryView points)
    : CalcFrame(owner, dialogs, std::string(app::kModelLibraryTitle) + " - " + name,
                app::kModelLibraryTitle, app::CalcLog(), true),
      name_(name) {
    wxPanel* p = panel();
    chart_ = new CalcChart(p, "", wxSize(600, 300), "Chart");
    p->GetSizer()->Add(new ChartNavigation(p, dialogs, {chart_}), 0, wxLEFT, 4);
    p->GetSizer()->Add(chart_, 1, wxEXPAND | wxALL, 4);
    auto* hint = new wxStaticText(
        p, wxID_ANY,
        wxString::FromUTF8("Tick a model to draw its curve. Models within 2 of the lowest AICc "
                           "fit about as well; beyond 10 the data speak clearly against them."));
    p->GetSizer()->Add(hint, 0, wxLEFT | wxRIGHT, 8);
    table_ = new wxListCtrl(p, wxID_ANY, wxDefaultPosition, wxSize(-1, 260),
                            wxLC_REPORT | wxLC_SINGLE_SEL);
    table_->SetName("Models");
    table_->SetMinSize(wxSize(300, 200));  // long coefficient texts scroll
    table_->EnableCheckBoxes(true);
    p->GetSizer()->Add(table_, 1, wxEXPAND | wxALL, 4);
    hysteresis_ = new wxStaticText(p, wxID_ANY, "");
    hysteresis_->SetName("Hysteresis");
    p->GetSizer()->Add(hysteresis_, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    progress_ = new ProgressLine(p);
    p->GetSizer()->Add(progress_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

    // The text is built from view_ when a button is pressed, not now, so it holds the finished
    // fit.
    addResultButtons(p, this, this->dialogs(), "Copies the ranked table as comma-separated text.",
                     name_ + " models.csv", [this] { return app::modelLibraryCsv(view_); });

    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(p, 1, wxEXPAND);
    SetSizerAndFit(frameSizer);

    // Sets up the columns with no rows, so the list has its headings while the fits run.
    fillList(table_, app::modelLibraryColumns(), {});
    table_->Bind(wxEVT_LIST_ITEM_CHECKED, [this](wxListEvent&) {
        if (!filling_) redraw();
    });
    table_->Bind(wxEVT_LIST_ITEM_UNCHECKED, [this](wxListEvent&) {
        if (!filling_) redraw();
    });
    enableResultButtons(this, false);
    sizeToDisplay(0.75, 0.85);
    Layout();

    // The busy line goes up before the task starts, since both callbacks take it down with done().
    progress_->showBusy(app::modelLibraryFittingText());
    fits_.start(
        [points = std::move(points)](Progress&) { return app::fitModelLibraryView(points); },
        [this](app::ModelLibraryView view) { show(std::move(view)); },
        [this](std::exception_ptr failure) {
            // After a failed fit the window stays open with an empty list, and the result buttons
            // stay disabled.
            progress_->done();
            error(failureText(failure));
        });
}

void ModelLibraryFrame::show(app::ModelLibraryView view) {
    progress_->done();
    // Must come before the list is filled, as the rows, the ticks, the hysteresis text and the
    // chart are all read from view_.
    view_ = std::move(view);
    enableResultButtons(this, true);
    filling_ = true;
    fillList(table_, app::modelLibraryColumns(), app::modelLibraryRows(view_));
    // The best three are drawn at first.
    for (long i = 0; i < table_->GetItemCount() && i < 3; ++i)
        if (view_.result.models[static_cast<std::size_t>(i)].rank > 0) table_->CheckItem(i, true);
    // Cleared before the user can tick anything. With three rows ticked above, the chart is drawn
    // once by the redraw below instead of once more for each tick. A row among the first three
    // without a positive rank stays unticked, and the fourth row doesn't take its place.
    filling_ = false;
    hysteresis_->SetLabel(wxString::FromUTF8(app::hysteresisText(view_)));
    panel()->Layout();
    redraw();  // drawn once the chart has its size
}

void ModelLibraryFrame::redraw() {
    // Holds the row indexes of the ticked models: ticks on the first and third rows give {0, 2}.
    // With no ticks the set is empty.
    std::set<std::size_t> ticked;
    for (long i = 0; i < table_->GetItemCount(); ++i)
        if (table_->IsItemChecked(i)) ticked.insert(static_cast<std::size_t>(i));
    // Ranges from the points and curves, with a small margin.
    chart::GraphicsList list = app::modelLibraryChart(view_, ticked);
    // A reference into the local list, so the objects can be moved out while the labels are still
    // read from it. front() needs at least one axis in the list.
    chart::PlotGraphics& axis = list.axes.front();
    chart_->plot(std::move(axis.objects), axis.xLabel, axis.yLabel, true);
}

}  // namespace

CalcFrame* openModelLibrary(wxWindow* owner, Dialogs& dialogs, const TableData& table, int first,
                            int last, bool isothermDocument, const std::string& name) {
    // The points are gathered before the window is made, so an exception here leaves no half-built
    // frame behind.
    app::ModelLibraryView points = app::modelLibraryPoints(table, first, last, isothermDocument);
    auto* frame = new ModelLibraryFrame(owner, dialogs, name, std::move(points));
    frame->Show();
    return frame;
}

}  // namespace hyx::gui
