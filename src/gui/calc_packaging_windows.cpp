// The four packaging windows: water activity in a package, shelf life, the WVTR measured in an
// environmental chamber and the WVTR a wanted shelf life needs. Each binds its widgets to the
// form of the same name; the form checks, computes and logs.
#include <wx/button.h>
#include <wx/choice.h>

#include <memory>

#include "app/packaging_forms.h"
#include "app/tool_table.h"
#include "calc_frame.h"
#include "calc_windows.h"
#include "list_input.h"

namespace hyx::gui {

namespace {

using app::FormField;
namespace slope_source = app::slope_source;

const std::string& word(const char* key) {
    return app::Words::text(key);
}

// The fields of a form by key.
struct FieldList {
    std::vector<FormField> all;
    const FormField& operator[](const std::string& key) const {
        for (const auto& f : all)
            if (f.key == key) return f;
        throw std::logic_error("form field " + key + " missing");
    }
};

// A labelled field of the form, bound to its key.
wxTextCtrl* formField(CalcFrame* f, wxSizer* sizer, const FormField& field, int labelWidth = 125) {
    wxTextCtrl* t = f->field(sizer, field.label, field.value, field.tip, labelWidth);
    f->bind(field.key, t);
    return t;
}

wxTextCtrl* formResult(CalcFrame* f, wxSizer* sizer, const FormField& field) {
    wxTextCtrl* t = f->result(sizer, field.label);
    f->bind(field.key, t);
    return t;
}

// The box "Please enter a slope, DLP coefficients (b1,b2,b3), or an Isotherm file": one radio
// row per source, bound to the choice "source".
void slopeBox(CalcFrame& f, const FieldList& fields, const std::shared_ptr<RadioRows>& rows) {
    auto* box = f.box(word("FILE_SLOPE_DLP"));
    auto* p = f.panel();
    auto* r1 = new wxBoxSizer(wxHORIZONTAL);
    const FormField& sf = fields["s"];
    auto* ls = f.label(sf.label + ":", 100);
    auto* s = new wxTextCtrl(p, wxID_ANY);
    limitTyping(s);
    s->SetToolTip(wxString::FromUTF8(sf.tip));
    s->SetName(wxString::FromUTF8(sf.label));
    f.bind("s", s);
    r1->Add(rows->add(p, "slope", {ls, s}), 0, wxALIGN_CENTER_VERTICAL);
    r1->Add(ls, 0, wxALIGN_CENTER_VERTICAL);
    r1->Add(s, 1, wxALIGN_CENTER_VERTICAL);
    box->Add(r1, 0, wxEXPAND | wxALL, 3);

    auto* r2 = new wxBoxSizer(wxHORIZONTAL);
    std::vector<wxWindow*> coefWidgets;
    for (const char* key : {"b1", "b2", "b3"}) {
        const FormField& bf = fields[key];
        auto* l = f.label("\t" + bf.label + ":", -1);
        auto* t = new wxTextCtrl(p, wxID_ANY, "", wxDefaultPosition, wxSize(70, -1));
        limitTyping(t);
        t->SetToolTip(wxString::FromUTF8(bf.tip));
        t->SetName(key);
        f.bind(key, t);
        coefWidgets.push_back(l);
        coefWidgets.push_back(t);
    }
    r2->Add(rows->add(p, "slope", coefWidgets), 0, wxALIGN_CENTER_VERTICAL);
    for (wxWindow* w : coefWidgets) r2->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
    box->Add(r2, 0, wxEXPAND | wxALL, 3);

    auto* r3 = new wxBoxSizer(wxHORIZONTAL);
    const FormField& ff = fields["iso"];
    auto* file = new wxTextCtrl(p, wxID_ANY, wxString::FromUTF8(ff.value), wxDefaultPosition,
                                wxSize(220, -1));
    file->SetName(wxString::FromUTF8(ff.label));
    file->SetToolTip(wxString::FromUTF8(ff.tip));
    f.bind("iso", file);
    auto* browse = new wxButton(p, wxID_ANY, "Browse");
    browse->Bind(wxEVT_BUTTON, [&f, file](wxCommandEvent&) {
        CalcFrame::show(file, askIsothermFile(f.dialogs()));
    });
    r3->Add(rows->add(p, "slope", {file, browse}), 0, wxALIGN_CENTER_VERTICAL);
    r3->Add(file, 1, wxALIGN_CENTER_VERTICAL);
    r3->Add(browse, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    box->Add(r3, 0, wxEXPAND | wxALL, 3);
    rows->choose(0);
    f.bind("source", [rows] {
        const char* sources[] = {slope_source::kTyped, slope_source::kCoefficients,
                                 slope_source::kFile};
        return std::string(sources[rows->chosen()]);
    });
}

// The fields in rows of three inside the box, each with room for a value rewritten with eight
// decimals.
void fieldRows(CalcFrame* f, wxStaticBoxSizer* box, const FieldList& fields,
               std::initializer_list<const char*> keys) {
    wxBoxSizer* row = nullptr;
    int n = 0;
    for (const char* key : keys) {
        if (n++ % 3 == 0) {
            row = new wxBoxSizer(wxHORIZONTAL);
            box->Add(row, 0, wxEXPAND);
        }
        formField(f, row, fields[key])->SetMinSize(wxSize(120, -1));
    }
}

// The labels and fields of a column of rows.
std::vector<wxWindow*> windowsIn(wxSizer* column) {
    std::vector<wxWindow*> out;
    for (auto* item : column->GetChildren())
        if (item->GetSizer())
            for (auto* inner : item->GetSizer()->GetChildren())
                if (inner->GetWindow()) out.push_back(inner->GetWindow());
    return out;
}

// The window of a tool of the table, with its form.
struct Window {
    CalcFrame* frame;
    std::shared_ptr<app::PackagingForm> form;
    FieldList fields;
};

Window makeWindow(wxWindow* owner, Dialogs& dialogs, app::ToolId id, const std::string& isoPath) {
    const app::ToolEntry& entry = app::tool(id);
    std::shared_ptr<app::PackagingForm> form(
        static_cast<app::PackagingForm*>(entry.form(isoPath).release()));
    auto* f = new CalcFrame(owner, dialogs, entry.title, form->logTitle());
    return {f, form, {form->fields()}};
}

void addTesting(Window& w) {
    auto* tb = w.frame->box(word("TESTING_VALUES"));
    formField(w.frame, tb, w.fields["T_test"], 100);
    formField(w.frame, tb, w.fields["RH_test"], 100);
}

void addConductResults(Window& w, bool colon) {
    auto* rb = w.frame->box(word("RESULTS"), colon);
    formResult(w.frame, rb, w.fields["W_out"]);
    formResult(w.frame, rb, w.fields["P_out"]);
}

CalcFrame* finished(Window& w) {
    w.frame->finish([f = w.frame, form = w.form] { f->runForm(*form); });
    w.frame->Show();
    return w.frame;
}

}  // namespace

CalcFrame* openAwInPackage(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath) {
    Window w = makeWindow(owner, dialogs, app::ToolId::AwInPackage, isoPath);
    CalcFrame* f = w.frame;
    auto wvtrRows = std::make_shared<RadioRows>();
    auto* wb = f->box(word("WVTR_OR_CONDUCT"));
    auto* p = f->panel();
    {
        auto* rowW = new wxBoxSizer(wxHORIZONTAL);
        auto* col = new wxBoxSizer(wxVERTICAL);
        for (const char* key : {"W", "T_test", "RH_test"}) formField(f, col, w.fields[key], 100);
        auto* rowP = new wxBoxSizer(wxHORIZONTAL);
        auto* colP = new wxBoxSizer(wxVERTICAL);
        formField(f, colP, w.fields["P"], 100);
        rowW->Add(wvtrRows->add(p, "wvtr", windowsIn(col)), 0, wxALIGN_CENTER_VERTICAL);
        rowW->Add(col, 1, wxEXPAND);
        rowP->Add(wvtrRows->add(p, "wvtr", windowsIn(colP)), 0, wxALIGN_CENTER_VERTICAL);
        rowP->Add(colP, 1, wxEXPAND);
        wb->Add(rowW, 0, wxEXPAND);
        wb->Add(rowP, 0, wxEXPAND);
        wvtrRows->choose(0);
        f->bind("by", [wvtrRows] { return std::string(wvtrRows->chosen() == 0 ? "W" : "P"); });
    }
    auto* fb = f->box(word("PLEASE_FILL"));
    for (const char* key : {"patm", "M", "T_amb", "A", "h", "a_i", "t"})
        formField(f, fb, w.fields[key]);
    slopeBox(*f, w.fields, std::make_shared<RadioRows>());
    formResult(f, f->box(word("RESULTS")), w.fields["aw"]);
    return finished(w);
}

CalcFrame* openShelfLife(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath) {
    Window w = makeWindow(owner, dialogs, app::ToolId::ShelfLife, isoPath);
    CalcFrame* f = w.frame;
    addTesting(w);
    fieldRows(f, f->box(word("PLEASE_FILL")), w.fields,
              {"h", "patm", "M", "T_amb", "A", "W", "a_i", "a_c"});
    slopeBox(*f, w.fields, std::make_shared<RadioRows>());
    auto* rb = f->box(word("RESULTS"));
    auto* lifeRow = new wxBoxSizer(wxHORIZONTAL);
    rb->Add(lifeRow, 0, wxEXPAND);
    wxTextCtrl* life = formResult(f, lifeRow, w.fields["L"]);
    auto* unit = new wxChoice(f->panel(), wxID_ANY);
    for (const auto& u : app::ShelfLifeForm::units()) unit->Append(wxString::FromUTF8(u));
    unit->SetSelection(0);
    unit->SetName(wxString::FromUTF8(w.fields["unit"].label));
    lifeRow->Add(unit, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    f->bind("unit", [unit] { return unit->GetStringSelection().utf8_string(); });
    // The kept result in days, re-shown in another unit without calculating again.
    auto days = std::make_shared<std::optional<double>>();
    unit->Bind(wxEVT_CHOICE, [days, life, unit](wxCommandEvent&) {
        if (*days)
            CalcFrame::show(
                life, app::ShelfLifeForm::shown(**days, unit->GetStringSelection().utf8_string()));
    });
    f->finish([f, form = w.form, days] {
        const app::FormOutcome out = form->calculate(f->formValues(), &f->log());
        // Shown through the frame so rejected fields are marked as every window marks them.
        if (f->showOutcome(out)) *days = out.data["L"].get<double>();
    });
    f->Show();
    return f;
}

CalcFrame* openPackageConduct(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath) {
    Window w = makeWindow(owner, dialogs, app::ToolId::PackageConduct, isoPath);
    addTesting(w);
    fieldRows(w.frame, w.frame->box(word("PLEASE_FILL")), w.fields,
              {"t", "h", "patm", "a_i", "a_f", "M", "T_amb", "A"});
    slopeBox(*w.frame, w.fields, std::make_shared<RadioRows>());
    addConductResults(w, false);
    return finished(w);
}

CalcFrame* openPackageConductForShelf(wxWindow* owner, Dialogs& dialogs,
                                      const std::string& isoPath) {
    Window w = makeWindow(owner, dialogs, app::ToolId::PackageConductForShelf, isoPath);
    addTesting(w);
    fieldRows(w.frame, w.frame->box(word("PLEASE_FILL")), w.fields,
              {"L", "h", "T_amb", "a_i", "a_c", "M", "patm", "A"});
    slopeBox(*w.frame, w.fields, std::make_shared<RadioRows>());
    addConductResults(w, true);
    return finished(w);
}

}  // namespace hyx::gui
