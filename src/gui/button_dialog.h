// The base of the program's modal OK/Cancel forms and the one-line text prompt built on it.
// A form builds its controls in OnInit() (ending with addStandardButtons) and gives its answer
// from GetValue(); run() shows it modally and leaves the answer in rval: GetValue() on OK,
// absent on Cancel (GetValue() is then never called).
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <optional>

namespace hyx::gui {

class ButtonDialogBase : public wxDialog {
public:
    static constexpr const char* kDefaultTitle = "Button Dialog Base";

    wxButton* okbtn = nullptr;
    wxButton* cancelbtn = nullptr;

protected:
    // The dialog is created hidden; `extraStyle` is added to `style`.
    ButtonDialogBase(wxWindow* parent, const wxString& title = kDefaultTitle, long extraStyle = 0,
                     wxWindowID id = wxID_ANY, const wxSize& size = wxDefaultSize,
                     const wxPoint& position = wxDefaultPosition,
                     long style = wxDEFAULT_DIALOG_STYLE);

    // Builds the controls; ends with addStandardButtons(sizer).
    virtual void OnInit() = 0;
    // Whether OK is the default button.
    virtual bool makeOkDefault() const { return true; }
    // A horizontal line, then the standard row with "OK" and "Cancel".
    void addStandardButtons(wxSizer* sizer);

    // OnInit (once), centre on the parent, show modally; true when the user pressed OK.
    bool showForm();

private:
    bool built_ = false;
};

template <class Value, class Defaults = Value>
class ButtonDialog : public ButtonDialogBase {
public:
    std::optional<Defaults> defaults;
    std::optional<Value> rval;

    // Runs the whole dialog and returns rval.
    std::optional<Value> run() {
        if (!defaults) defaults = createDefaults();
        rval.reset();
        if (showForm()) rval = GetValue();
        return rval;
    }

protected:
    ButtonDialog(wxWindow* parent, std::optional<Defaults> startFrom,
                 const wxString& title = kDefaultTitle, long extraStyle = 0,
                 wxWindowID id = wxID_ANY, const wxSize& size = wxDefaultSize,
                 const wxPoint& position = wxDefaultPosition, long style = wxDEFAULT_DIALOG_STYLE)
        : ButtonDialogBase(parent, title, extraStyle, id, size, position, style),
          defaults(std::move(startFrom)) {}

    // The values the form starts from when none were given.
    virtual Defaults createDefaults() { return Defaults{}; }
    // The answer built from the controls; asked only after OK.
    virtual Value GetValue() = 0;
};

// The one-line (or multi-line) text prompt: the prompt text (when given) beside a field that
// starts with `defaultText`, limited to `maxLength` characters when above 0.
class PromptStringDialog : public ButtonDialog<wxString> {
public:
    PromptStringDialog(wxWindow* master, const wxString& title, const wxString& prompt,
                       const wxString& defaultText, int maxLength = 0,
                       const wxSize& tcsize = wxDefaultSize, bool multiline = false);

    wxTextCtrl* field() const { return field_; }

protected:
    void OnInit() override;
    wxString GetValue() override;

private:
    void refuseOverlong();

    wxString prompt_;
    int maxLength_;
    wxSize tcsize_;
    bool multiline_;
    wxTextCtrl* field_ = nullptr;
    wxString accepted_;
};

// The field's text on OK, absent on Cancel.
std::optional<wxString> PromptString(const wxString& title, const wxString& prompt,
                                     const wxString& defaultText, int maxLength = 0,
                                     wxWindow* master = nullptr,
                                     const wxSize& tcsize = wxDefaultSize, bool multiline = false);

}  // namespace hyx::gui
