// Tools > Generate Isotherm: the three source windows, the selection window, the results
// window and the export dialog. Every decision is made by app/isotherm_generation_flow; these
// windows show its values and pass the user's choices in.
#pragma once

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/isotherm_generation_flow.h"
#include "calc_frame.h"

class wxStaticBoxSizer;

namespace hyx::gui {

class ChartPanel;

// What the source windows share: the method box, the moisture box and Continue / Cancel.
class SourceFrame : public wxFrame {
public:
    SourceFrame(wxWindow* owner, Dialogs& dialogs, const std::string& title);

    wxRadioButton* ddi = nullptr;
    wxRadioButton* dvs = nullptr;
    wxChoice* basis = nullptr;
    wxChoice* kind = nullptr;
    wxTextCtrl* value = nullptr;
    wxStaticBoxSizer* moistureBox = nullptr;

    app::SourceChoice choice() const;
    void prefill(const app::SourceChoice& c);
    // Continue as the button does.
    void onContinue();

protected:
    wxPanel* panel_;
    wxBoxSizer* column_;
    Dialogs& dialogs_;
    void addMethodBox();
    void addMoistureBox();
    void addButtons();
    // Makes the source; throws IsothermGenerationError with the message to show.
    virtual app::GenerationSource makeSource() = 0;
};

// "From Current File": the document open in the main window (test or isotherm).
class ImportFromHYXDataFrame : public SourceFrame {
public:
    ImportFromHYXDataFrame(wxWindow* owner, Dialogs& dialogs, ValuePtr document, std::string key);

private:
    app::GenerationSource makeSource() override;
    ValuePtr doc_;
    std::string key_;
};

// "From File": a ".hyx" or ".isotherm" file picked with Browse.
class ImportFileFrame : public SourceFrame {
public:
    ImportFileFrame(wxWindow* owner, Dialogs& dialogs);
    wxTextCtrl* file = nullptr;
    // Browse as the button does.
    void onBrowse();

private:
    app::GenerationSource makeSource() override;
};

// "From Data": numbers typed or pasted into a grid.
class ImportTableFrame : public SourceFrame {
public:
    ImportTableFrame(wxWindow* owner, Dialogs& dialogs);
    wxGrid* grid = nullptr;
    wxRadioButton* adsorption = nullptr;
    wxRadioButton* desorption = nullptr;
    wxTextCtrl* temperature = nullptr;
    void addRow();
    void paste(const std::string& text);  // at the cursor cell
    void clearSelected();

private:
    app::GenerationSource makeSource() override;
    void onKey(wxKeyEvent& e);
};

// "Select Data to Model".
class SelectDataFrame : public wxFrame {
public:
    // Throws IsothermGenerationError when the rows cannot form an isotherm (nothing shown).
    SelectDataFrame(wxWindow* owner, Dialogs& dialogs, const app::GenerationSource& source);

    app::SelectionModel model;
    CopyGrid* grid = nullptr;
    ChartPanel* chart = nullptr;
    bool boxDrag = true;  // Q switches it

    // The buttons' work.
    void checkUncheck();
    void checkAll(bool use);
    void checkAdsorption();
    void checkDesorption();
    void viewModel();
    void save();
    // A box dragged over the chart, in screen pixels; a click when it is too small.
    void chartDrag(chart::PointD from, chart::PointD to);
    void toggleBoxDrag();
    void refresh();

private:
    void selectedRowsToggle(int extraRow);
    void onChartKey(wxKeyEvent& e);
    Dialogs& dialogs_;
    bool homeShown_ = false;
};

// "Isotherm Modeling": the fits, their statistics and the curves over the points.
class ResultsFrame : public wxFrame {
public:
    ResultsFrame(wxWindow* owner, Dialogs& dialogs, app::ModelRun run);
    void exportFile();
    ChartPanel* curves() const { return curves_; }

private:
    void drawCurves();
    Dialogs& dialogs_;
    ChartPanel* curves_ = nullptr;
    app::ModelRun run_;
};

// "Select Export Destination": the file field starts with the suggested path.
class ExportDialog : public wxDialog {
public:
    ExportDialog(wxWindow* owner, Dialogs& dialogs, const std::string& suggested);
    wxTextCtrl* file = nullptr;
};

// Export of a run: the dialog, then the file (asking before replacing one). Failures are
// shown in a box titled "Error". The folder written to is suggested for sources without one
// for the rest of the session.
void exportRun(wxWindow* owner, Dialogs& dialogs, const app::ModelRun& run);

// Opens the selection window, or shows why it cannot open; true when it opened.
bool openSelection(wxWindow* owner, Dialogs& dialogs, const app::GenerationSource& source);

}  // namespace hyx::gui
