// The test and stage editor as controls: the Setup Stages page of the test wizard and, read
// only, the body of the "Stage Information" dialog. The logic is the core's StageEditor; this
// panel mirrors it into controls and hands every change back to it.
#pragma once

#include <wx/panel.h>

#include <functional>
#include <map>
#include <string>

#include "app/stage_editor.h"

class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxListBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace hyx::gui {

class StageEditorPanel : public wxPanel {
public:
    // `runningTest` adds the "End Current Stage" box.
    StageEditorPanel(wxWindow* parent, app::StageEditor& editor, bool runningTest = false);

    // Shows the editor's test fields, list and selected stage and applies the form rules.
    void refreshFromEditor();
    // Called after each change with whether Next and Back may be used.
    std::function<void(bool)> onNextAllowed;
    // Asks the instrument (the refresh button); set by the wizard.
    std::function<void()> onRefresh;

    wxCheckBox* endCurrentStage = nullptr;
    wxListBox* list = nullptr;
    wxTextCtrl* nameField = nullptr;
    std::map<std::string, wxTextCtrl*> fields;  // by stage key
    wxButton* saveButton = nullptr;
    wxButton* loadButton = nullptr;

private:
    struct Row {
        wxStaticText* label = nullptr;
        wxTextCtrl* text = nullptr;
        wxCheckBox* check = nullptr;
        wxWindow* extra = nullptr;  // trigger or time-out unit choice
    };

    void build();
    wxWindow* buildList(wxWindow* parent);
    // Form -> stage description.
    ValuePtr getCurValues() const;
    // Stage description -> form, without change events.
    void setValues(const Value& stage);
    void updateStates();
    void applyState();
    void updateNextButton();

    app::StageEditor& editor_;
    bool running_;
    bool filling_ = false;
    wxChoice* typeChoice_ = nullptr;
    wxChoice* basisChoice_ = nullptr;
    wxTextCtrl* imcField_ = nullptr;
    wxChoice* triggerChoice_ = nullptr;
    wxChoice* unitChoice_ = nullptr;
    wxRadioButton* loopOff_ = nullptr;
    wxRadioButton* loopOn_ = nullptr;
    std::map<std::string, Row> rows_;
    wxBitmapButton *add_ = nullptr, *remove_ = nullptr, *up_ = nullptr, *down_ = nullptr,
                   *refresh_ = nullptr;
};

}  // namespace hyx::gui
