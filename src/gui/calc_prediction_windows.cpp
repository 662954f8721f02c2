// The water-activity prediction windows: aw of one humectant in water (Grover, Norrish) and
// the humectant to add to lower a product's aw (Grover, Norrish). Each binds its widgets to the
// form of the same name; the form checks, computes and logs.
#include <wx/choice.h>
#include <wx/stattext.h>

#include <memory>

#include "app/prediction_forms.h"
#include "app/tool_table.h"
#include "calc_frame.h"
#include "calc_windows.h"

namespace hyx::gui {

namespace {

using app::FormField;
using app::PredictionMethod;

const std::string& word(const char* key) {
    return app::Words::text(key);
}

const FormField& field(const std::vector<FormField>& fields, const std::string& key) {
    for (const auto& f : fields)
        if (f.key == key) return f;
    throw std::logic_error("form field " + key + " missing");
}

// A choice of the field's entries, bound to its key.
wxChoice* choice(CalcFrame* f, const FormField& field, int width = -1) {
    auto* c = new wxChoice(f->panel(), wxID_ANY, wxDefaultPosition, wxSize(width, -1));
    for (const auto& i : field.options) c->Append(wxString::FromUTF8(i));
    c->SetStringSelection(wxString::FromUTF8(field.value));
    c->SetName(wxString::FromUTF8(field.label));
    f->bind(field.key, [c] { return c->GetStringSelection().utf8_string(); });
    return c;
}

// A row of a unit choice, a caption and a numeric field (added to row when given).
wxTextCtrl* unitRow(CalcFrame* f, wxSizer* sizer, wxChoice* unit, const FormField& field,
                    wxBoxSizer* row = nullptr) {
    const bool own = row == nullptr;
    if (own) row = new wxBoxSizer(wxHORIZONTAL);
    auto* t = new wxTextCtrl(f->panel(), wxID_ANY);
    limitTyping(t);
    t->SetName(wxString::FromUTF8(field.label));
    t->SetToolTip(wxString::FromUTF8(field.tip));
    f->bind(field.key, t);
    row->Add(unit, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(f->label(field.label + ":", 80), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(t, 1, wxALIGN_CENTER_VERTICAL);
    if (own) sizer->Add(row, 0, wxEXPAND | wxALL, 3);
    return t;
}

app::ToolId toolOf(PredictionMethod m, bool amount) {
    using T = app::ToolId;
    if (m == PredictionMethod::Grover) return amount ? T::GroverAddedSolute : T::GroverPrediction;
    return amount ? T::NorrishAddedSolute : T::NorrishPrediction;
}

template <typename Form>
std::pair<CalcFrame*, std::shared_ptr<Form>> makeWindow(wxWindow* owner, Dialogs& dialogs,
                                                        app::ToolId id) {
    const app::ToolEntry& entry = app::tool(id);
    std::shared_ptr<Form> form(static_cast<Form*>(entry.form("").release()));
    return {new CalcFrame(owner, dialogs, entry.title, form->logTitle()), form};
}

CalcFrame* openPrediction(wxWindow* owner, Dialogs& dialogs, PredictionMethod m) {
    auto [f, form] = makeWindow<app::AwPredictionForm>(owner, dialogs, toolOf(m, false));
    const auto fields = form->fields();
    auto* fb = f->box(word("PLEASE_FILL"));
    auto* humectant = choice(f, field(fields, "humectant"));
    auto* hr = new wxBoxSizer(wxHORIZONTAL);
    hr->Add(f->label(field(fields, "humectant").label + ":"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
            5);
    hr->Add(humectant, 1, wxALIGN_CENTER_VERTICAL);
    fb->Add(hr, 0, wxEXPAND | wxALL, 3);
    unitRow(f, fb, choice(f, field(fields, "solid_unit")), field(fields, "solid"));
    unitRow(f, fb, choice(f, field(fields, "water_unit")), field(fields, "water"));
    f->bind("aw", f->result(f->box(word("RESULTS")), field(fields, "aw").label));
    f->finish([f, form] { f->runForm(*form); });
    f->Show();
    return f;
}

CalcFrame* openAddedSolute(wxWindow* owner, Dialogs& dialogs, PredictionMethod m) {
    auto [f, form] = makeWindow<app::AddedSoluteForm>(owner, dialogs, toolOf(m, true));
    const auto fields = form->fields();
    auto* fb = f->box(word("PLEASE_FILL"));
    // Row one: the humectant and the current aw; row two: the water and the desired aw.
    auto* humectant = choice(f, field(fields, "humectant"), 125);
    auto* r1 = new wxBoxSizer(wxHORIZONTAL);
    r1->Add(f->label(field(fields, "humectant").label + ":", -1), 0,
            wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    r1->Add(humectant, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    fb->Add(r1, 0, wxEXPAND | wxALL, 3);
    const FormField& cur = field(fields, "aw_cur");
    f->bind(cur.key, f->field(r1, cur.label, "", cur.tip, 80));
    auto* r2 = new wxBoxSizer(wxHORIZONTAL);
    fb->Add(r2, 0, wxEXPAND | wxALL, 3);
    auto* waterUnit = choice(f, field(fields, "water_unit"));
    unitRow(f, fb, waterUnit, field(fields, "water"), r2);
    const FormField& des = field(fields, "aw_des");
    f->bind(des.key, f->field(r2, des.label, "", des.tip, 80));
    auto* rb = f->box(word("RESULTS"));
    auto* ar = new wxBoxSizer(wxHORIZONTAL);
    rb->Add(ar, 0, wxEXPAND);
    auto* amount = f->result(ar, field(fields, "amount").label);
    f->bind("amount", amount);
    auto* unit = choice(f, field(fields, "unit"));
    ar->Add(unit, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // The last calculation's numbers: another unit shows them again with three decimals.
    auto kept = std::make_shared<nlohmann::ordered_json>();
    auto reshow = [amount, unit, kept](wxCommandEvent&) {
        if (kept->empty()) return;
        CalcFrame::show(amount, app::AddedSoluteForm::shown(
                                    *kept, unit->GetStringSelection().utf8_string(), 3));
    };
    unit->Bind(wxEVT_CHOICE, reshow);
    waterUnit->Bind(wxEVT_CHOICE, reshow);
    f->finish([f, form, kept] {
        const app::FormOutcome out = form->calculate(f->formValues(), &f->log());
        *kept = out.ok() ? out.data : nlohmann::ordered_json::object();
        f->showOutcome(out);
    });
    f->Show();
    return f;
}

}  // namespace

CalcFrame* openGroverPrediction(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    return openPrediction(owner, dialogs, PredictionMethod::Grover);
}
CalcFrame* openNorrishPrediction(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    return openPrediction(owner, dialogs, PredictionMethod::Norrish);
}
CalcFrame* openGroverAddedSolute(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    return openAddedSolute(owner, dialogs, PredictionMethod::Grover);
}
CalcFrame* openNorrishAddedSolute(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    return openAddedSolute(owner, dialogs, PredictionMethod::Norrish);
}

}  // namespace hyx::gui
