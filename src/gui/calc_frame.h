// The calculator window every Tools calculator is built on: labelled fields checked when
// Calculate is pressed, radio rows that enable one group of fields, isotherm-file fields with
// a Browse button, read-only result fields, copyable grids and the calculation log. A
// calculator is a tool window owned by the main window; the main window stays usable.
#pragma once

#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/calc_form.h"
#include "app/dialogs.h"
#include "app/tool_form.h"

namespace hyx::gui {

// A grid whose selected block Ctrl+C copies as tab-separated text and Ctrl+A selects.
class CopyGrid : public wxGrid {
public:
    CopyGrid(wxWindow* parent, Dialogs& dialogs);
    // The selected block as text: cells split by tabs, rows ended by line breaks; empty when
    // nothing is selected.
    std::string selectedText() const;
    void copySelection();

private:
    void onKey(wxKeyEvent& e);
    Dialogs& dialogs_;
};

// Radio buttons, one per row; only the chosen row's widgets are enabled.
class RadioRows {
public:
    // label names the button (for lookups); the row shows its own widgets.
    wxRadioButton* add(wxWindow* parent, const std::string& label, std::vector<wxWindow*> widgets);
    void choose(std::size_t row);
    std::size_t chosen() const;
    std::size_t size() const { return rows_.size(); }

private:
    struct Row {
        wxRadioButton* button;
        std::vector<wxWindow*> widgets;
    };
    std::vector<Row> rows_;
};

// Lets at most 10 characters be typed into a numeric field.
void limitTyping(wxTextCtrl* field);

class CalcFrame : public wxFrame {
public:
    // Writes the opening line to the calculation log (throws when it cannot be written).
    // A resizable window gets a resize border and a maximise button.
    CalcFrame(wxWindow* owner, Dialogs& dialogs, const std::string& title,
              const std::string& logTitle, app::CalcLog log = app::CalcLog(),
              bool resizable = false);

    wxPanel* panel() const { return panel_; }
    // A captioned box added to the window's column (caption without a colon is given one).
    wxStaticBoxSizer* box(const std::string& caption, bool colon = true);
    // A row of a label (wrapped to labelWidth pixels) and a text field of at most 10
    // characters, added to sizer.
    wxTextCtrl* field(wxSizer* sizer, const std::string& label, const std::string& value = "",
                      const std::string& tip = "", int labelWidth = 125);
    wxTextCtrl* result(wxSizer* sizer, const std::string& label, int labelWidth = 125);
    // An isotherm-file field with a "Browse" button; prefilled with path.
    wxTextCtrl* fileField(wxSizer* sizer, const std::string& label, const std::string& path,
                          wxButton** browse = nullptr, int labelWidth = 125);
    wxStaticText* label(const std::string& text, int width = 125);
    CopyGrid* grid(wxSizer* sizer, int rows, int cols);
    // Adds Calculate and Cancel, fits the window to its contents and fixes its size.
    void finish(std::function<void()> calculate);
    // After finish: the window takes these shares of the display's width and height (fixed
    // unless resizable, then that is where it starts) and is centred on the display.
    void sizeToDisplay(double widthShare, double heightShare);
    // The window's size that shows all its content without scrolling.
    wxSize contentSize() const;
    // The window's column of boxes, for parts that should take up the spare height.
    wxBoxSizer* column() const { return column_; }

    // Checks a field: on rejection shows the message in a box titled "Error", paints the
    // field pink, focuses it and gives nothing; on acceptance restores its colour and, with
    // decimals >= 0, rewrites it in that format.
    std::optional<double> number(wxTextCtrl* f, app::FieldCheck check, int decimals);
    std::optional<std::string> text(wxTextCtrl* f, app::FieldCheck check);
    void error(const std::string& message);
    static std::string value(wxTextCtrl* f) { return f->GetValue().utf8_string(); }
    static void show(wxTextCtrl* f, const std::string& v) { f->ChangeValue(wxString::FromUTF8(v)); }

    const app::CalcLog& log() const { return log_; }
    Dialogs& dialogs() { return dialogs_; }
    wxButton* calculateButton() const { return calculate_; }
    // Runs the Calculate handler as the button does (for tests and accelerators).
    void calculate();

    // Form binding: a text field, or a choice read through get, stands for a field key of a
    // form; runForm() reads every bound field, runs the form and shows its outcome (fields
    // rewritten, a rejected field painted pink and focused, the message in a box titled
    // "Error"). True when the form computed its results.
    void bind(const std::string& key, wxTextCtrl* field);
    void bind(const std::string& key, std::function<std::string()> get);
    app::FormValues formValues() const;
    bool runForm(const app::ToolForm& form);
    bool showOutcome(const app::FormOutcome& outcome);
    wxTextCtrl* bound(const std::string& key) const;

    // Shows the message in a box titled "Error", paints the field pink and focuses it; false.
    bool reject(wxWindow* f, const std::string& message);

private:
    Dialogs& dialogs_;
    app::CalcLog log_;
    wxPanel* panel_;
    wxBoxSizer* column_;
    wxButton* calculate_ = nullptr;
    bool resizable_ = false;
    std::function<void()> onCalculate_;
    std::map<std::string, wxTextCtrl*> fields_;
    std::map<std::string, std::function<std::string()>> choices_;
};

}  // namespace hyx::gui
