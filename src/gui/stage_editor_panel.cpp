#include "stage_editor_panel.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "model/time_base.h"
#include "wx_dialogs.h"

namespace hyx::gui {

using namespace stagekey;

namespace {

// Drops a key that would make the text unable to become a number.
void filterNumberKeys(wxTextCtrl* text) {
    text->Bind(wxEVT_CHAR, [text](wxKeyEvent& e) {
        const wxChar c = e.GetUnicodeKey();
        if (c == WXK_NONE || c < 32 || c == WXK_DELETE || e.HasModifiers()) {
            e.Skip();
            return;
        }
        long from = 0, to = 0;
        text->GetSelection(&from, &to);
        wxString after = text->GetValue();
        after.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), wxString(c));
        if (!numberKeyAcceptable(str(after))) {
            wxBell();
            return;
        }
        e.Skip();
    });
}

const char* checkLabel(std::string_view key) {
    return key == starttc || key == finaltc ? "Current" : "Off";
}

}  // namespace

StageEditorPanel::StageEditorPanel(wxWindow* parent, app::StageEditor& editor, bool runningTest)
    : wxPanel(parent), editor_(editor), running_(runningTest) {
    build();
    refreshFromEditor();
}

wxWindow* StageEditorPanel::buildList(wxWindow* parent) {
    auto* box = new wxPanel(parent);
    auto* col = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(new wxStaticText(box, wxID_ANY, "Stages"), 1, wxALIGN_CENTER_VERTICAL);
    auto button = [&](const wxArtID& art, const char* tip) {
        auto* b = new wxBitmapButton(box, wxID_ANY,
                                     wxArtProvider::GetBitmap(art, wxART_BUTTON, wxSize(16, 16)));
        b->SetToolTip(tip);
        head->Add(b, 0, wxLEFT, 2);
        return b;
    };
    add_ = button(wxART_PLUS, stagetext::kAddTooltip);
    remove_ = button(wxART_MINUS, stagetext::kRemoveTooltip);
    if (!editor_.readOnly) {
        up_ = button(wxART_GO_UP, stagetext::kUpTooltip);
        down_ = button(wxART_GO_DOWN, stagetext::kDownTooltip);
        refresh_ = button(wxART_REDO, stagetext::kRefreshTooltip);
    }
    col->Add(head, 0, wxEXPAND | wxBOTTOM, 2);
    list = new wxListBox(box, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(215, 145)), 0, nullptr,
                         wxLB_SINGLE | wxLB_HSCROLL);
    // The list keeps its width whatever the stages' texts are, so the fields beside it stay
    // inside the window that holds the panel.
    list->SetMinSize(FromDIP(wxSize(215, 145)));
    list->SetMaxSize(FromDIP(wxSize(215, -1)));
    col->Add(list, 1, wxEXPAND);
    if (running_ && !editor_.readOnly) {
        endCurrentStage = new wxCheckBox(box, wxID_ANY, stagetext::kEndStageLabel);
        endCurrentStage->SetToolTip(stagetext::kEndStageTooltip);
        col->Add(endCurrentStage, 0, wxTOP, 4);
    }
    box->SetSizer(col);

    add_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        editor_.addStage();
        refreshFromEditor();
    });
    remove_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        editor_.removeSelection();
        refreshFromEditor();
    });
    if (up_) {
        up_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            editor_.shiftUp();
            refreshFromEditor();
        });
        down_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            editor_.shiftDown();
            refreshFromEditor();
        });
        refresh_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            if (onRefresh) onRefresh();
        });
    }
    list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        const int row = list->GetSelection();
        editor_.select(row == wxNOT_FOUND ? std::nullopt
                                          : std::optional<std::size_t>(static_cast<size_t>(row)));
        refreshFromEditor();
    });
    return box;
}

void StageEditorPanel::build() {
    auto* top = new wxBoxSizer(wxVERTICAL);

    // Test fields
    auto* test = new wxBoxSizer(wxHORIZONTAL);
    test->Add(new wxStaticText(this, wxID_ANY, "Name:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    nameField = new wxTextCtrl(this, wxID_ANY);
    nameField->SetMaxLength(stagetext::kNameMaxLength);
    test->Add(nameField, 1, wxRIGHT, 12);
    basisChoice_ = new wxChoice(this, wxID_ANY);
    for (const char* b : stagetext::kBasisChoices) basisChoice_->Append(b);
    test->Add(basisChoice_, 0, wxRIGHT, 4);
    imcField_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, FromDIP(wxSize(70, -1)));
    imcField_->SetMaxLength(stagetext::kFieldMaxLength);
    filterNumberKeys(imcField_);
    test->Add(imcField_, 0, wxRIGHT, 2);
    test->Add(new wxStaticText(this, wxID_ANY, "%"), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(test, 0, wxEXPAND | wxALL, 4);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(buildList(this), 0, wxEXPAND | wxALL, 4);

    // Stage fields
    auto* grid = new wxFlexGridSizer(4, 4, 6);
    auto* typeLabel = new wxStaticText(this, wxID_ANY, stagetext::kStageTypeLabel);
    typeChoice_ = new wxChoice(this, wxID_ANY);
    for (const char* t : stagetext::kStageTypes) typeChoice_->Append(t);
    typeChoice_->SetToolTip(wxs(stagetext::kStageTypeTooltip));
    grid->Add(typeLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(typeChoice_);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    for (const auto& rule : stageFieldRules()) {
        Row row;
        row.label = new wxStaticText(this, wxID_ANY, wxs(std::string(rule.label)));
        row.text = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, FromDIP(wxSize(80, -1)));
        row.text->SetMaxLength(stagetext::kFieldMaxLength);
        row.text->SetToolTip(wxs(std::string(rule.tooltip)));
        filterNumberKeys(row.text);
        if (rule.key == triggertc) {
            triggerChoice_ = new wxChoice(this, wxID_ANY);
            for (const auto& c : stagetext::triggerChoices()) triggerChoice_->Append(wxs(c));
            row.extra = triggerChoice_;
        } else if (!rule.checkKey.empty()) {
            row.check = new wxCheckBox(this, wxID_ANY, checkLabel(rule.key));
        }
        if (rule.key == timeouttc) {
            unitChoice_ = new wxChoice(this, wxID_ANY);
            for (const char* u : stagetext::kTimeoutUnits) unitChoice_->Append(u);
            row.extra = unitChoice_;
        }
        grid->Add(row.label, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(row.text);
        if (row.check) {
            grid->Add(row.check, 0, wxALIGN_CENTER_VERTICAL);
        } else {
            grid->AddSpacer(0);
        }
        if (row.extra) {
            grid->Add(row.extra);
        } else {
            grid->AddSpacer(0);
        }
        fields[std::string(rule.key)] = row.text;
        rows_[std::string(rule.key)] = row;
    }
    grid->Add(new wxStaticText(this, wxID_ANY, "Loop:"), 0, wxALIGN_CENTER_VERTICAL);
    auto* loop = new wxBoxSizer(wxHORIZONTAL);
    loopOff_ = new wxRadioButton(this, wxID_ANY, stagetext::kLoopChoices[0], wxDefaultPosition,
                                 wxDefaultSize, wxRB_GROUP);
    loopOn_ = new wxRadioButton(this, wxID_ANY, stagetext::kLoopChoices[1]);
    loop->Add(loopOff_, 0, wxRIGHT, 8);
    loop->Add(loopOn_);
    grid->Add(loop, 0, wxALIGN_CENTER_VERTICAL);
    // GTK draws a choice at least as wide as its longest entry plus the drop-down arrow,
    // which it does not always report before the panel is shown: reserve that width.
    for (wxChoice* c : {typeChoice_, triggerChoice_, unitChoice_}) {
        if (!c) continue;
        int widest = 0;
        for (unsigned i = 0; i < c->GetCount(); ++i)
            widest = std::max(widest, c->GetTextExtent(c->GetString(i)).x);
        c->SetMinSize(wxSize(std::max(c->GetBestSize().x, widest + FromDIP(56)), -1));
    }
    body->Add(grid, 1, wxEXPAND | wxALL, 4);
    top->Add(body, 1, wxEXPAND);

    auto* files = new wxBoxSizer(wxHORIZONTAL);
    saveButton = new wxButton(this, wxID_ANY, "Save Configuration");
    loadButton = new wxButton(this, wxID_ANY, "Load Configuration");
    files->Add(saveButton, 0, wxRIGHT, 6);
    files->Add(loadButton);
    top->Add(files, 0, wxALL, 4);
    SetSizer(top);

    saveButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { editor_.saveTestConfig(quorNow()); });
    loadButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        editor_.loadTestConfig();
        refreshFromEditor();
    });

    auto changed = [this](wxCommandEvent&) {
        if (!filling_) updateStates();
    };
    for (auto& [key, row] : rows_) {
        row.text->Bind(wxEVT_TEXT, changed);
        if (row.check) row.check->Bind(wxEVT_CHECKBOX, changed);
    }
    typeChoice_->Bind(wxEVT_CHOICE, changed);
    triggerChoice_->Bind(wxEVT_CHOICE, changed);
    unitChoice_->Bind(wxEVT_CHOICE, changed);
    loopOff_->Bind(wxEVT_RADIOBUTTON, changed);
    loopOn_->Bind(wxEVT_RADIOBUTTON, changed);
    auto testChanged = [this](wxCommandEvent&) {
        if (filling_) return;
        editor_.name = str(nameField->GetValue());
        editor_.basis = basisChoice_->GetSelection() == 1 ? 1 : 0;
        editor_.imc = str(imcField_->GetValue());
        updateNextButton();
    };
    nameField->Bind(wxEVT_TEXT, testChanged);
    imcField_->Bind(wxEVT_TEXT, testChanged);
    basisChoice_->Bind(wxEVT_CHOICE, testChanged);
}

ValuePtr StageEditorPanel::getCurValues() const {
    ValuePtr s = editor_.form()->clone();
    s->set(stagetype, Value::integer(typeChoice_->GetSelection() == 1 ? STAGE_DVS : STAGE_DDI));
    for (const auto& rule : stageFieldRules()) {
        const Row& row = rows_.at(std::string(rule.key));
        s->set(rule.key, Value::wide(str(row.text->GetValue())));
        if (row.check) s->set(rule.checkKey, Value::boolean(row.check->GetValue()));
    }
    s->set(triggerch, Value::integer(std::max(0, triggerChoice_->GetSelection())));
    s->set(timeoutch, Value::integer(std::max(0, unitChoice_->GetSelection())));
    s->set(looprb, Value::integer(loopOn_->GetValue() ? 1 : 0));
    return s;
}

void StageEditorPanel::setValues(const Value& stage) {
    filling_ = true;
    typeChoice_->SetSelection(stageInt(stage, stagetype) == STAGE_DVS ? 1 : 0);
    for (const auto& rule : stageFieldRules()) {
        Row& row = rows_.at(std::string(rule.key));
        const wxString text = wxs(stageText(stage, rule.key));
        if (row.text->GetValue() != text) row.text->ChangeValue(text);
        if (row.check) row.check->SetValue(stageFlag(stage, rule.checkKey));
    }
    triggerChoice_->SetSelection(std::clamp(triggerEvents(stage), 0, 10));
    unitChoice_->SetSelection(std::clamp(stageInt(stage, timeoutch), 0, 2));
    (stageInt(stage, looprb) ? loopOn_ : loopOff_)->SetValue(true);
    filling_ = false;
}

void StageEditorPanel::updateStates() {
    editor_.formChanged(getCurValues());
    applyState();
}

void StageEditorPanel::refreshFromEditor() {
    filling_ = true;
    nameField->ChangeValue(wxs(editor_.name));
    basisChoice_->SetSelection(editor_.basis == 1 ? 1 : 0);
    imcField_->ChangeValue(wxs(editor_.imc));
    filling_ = false;
    applyState();
}

void StageEditorPanel::applyState() {
    setValues(*editor_.form());
    const app::StageFormState st = editor_.formState();
    const bool dvs = st.shownType == STAGE_DVS;
    const Value& form = *editor_.form();
    for (const auto& rule : stageFieldRules()) {
        Row& row = rows_.at(std::string(rule.key));
        const bool show = fieldUsed(rule, dvs ? STAGE_DVS : STAGE_DDI);
        for (wxWindow* w : {static_cast<wxWindow*>(row.label), static_cast<wxWindow*>(row.text),
                            static_cast<wxWindow*>(row.check), row.extra}) {
            if (!w) continue;
            w->Show(show);
            w->Enable(st.fieldsEnabled);
        }
        const bool emptied =
            !rule.checkKey.empty() && rule.key != triggertc && stageFlag(form, rule.checkKey);
        const bool triggerOff = rule.key == triggertc && triggerEvents(form) == 0;
        row.text->Enable(st.fieldsEnabled && !emptied && !triggerOff);
        if (rule.key == timeouttc) unitChoice_->Enable(st.fieldsEnabled && !emptied);
        // Red marks a value out of range; otherwise the theme's colour, which also shows a
        // disabled field as disabled.
        row.text->SetForegroundColour(st.red.at(std::string(rule.key)) ? *wxRED : wxNullColour);
        row.text->Refresh();
    }
    typeChoice_->Enable(st.fieldsEnabled);
    loopOff_->Enable(st.fieldsEnabled);
    loopOn_->Enable(st.fieldsEnabled);
    add_->Enable(st.addEnabled);
    remove_->Enable(st.removeEnabled);
    if (up_) {
        up_->Enable(st.upEnabled);
        down_->Enable(st.downEnabled);
        refresh_->Enable(st.refreshEnabled);
    }
    loadButton->Enable(st.loadEnabled);
    if (editor_.readOnly) {
        nameField->Enable(false);
        basisChoice_->Enable(false);
        imcField_->Enable(false);
        if (loadButton) loadButton->Enable(false);
    }
    wxArrayString labels;
    for (const auto& l : editor_.labels()) labels.Add(wxs(l));
    if (list->GetStrings() != labels) list->Set(labels);
    if (editor_.selection) list->SetSelection(static_cast<int>(*editor_.selection));
    Layout();
    updateNextButton();
}

void StageEditorPanel::updateNextButton() {
    if (editor_.readOnly || !onNextAllowed) return;
    onNextAllowed(editor_.nextAllowed());
}

}  // namespace hyx::gui
