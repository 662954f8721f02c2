// The Ross recipe window: a list of ingredients with their aw; the recipe's aw is the product of
// the parts' aw.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>

#include <cmath>
#include <memory>

#include "calc_frame.h"
#include "calc_windows.h"
#include "tools/aw_prediction.h"

namespace hyx::gui {

namespace {

using app::fixed;
using C = app::FieldCheck;

struct RossRow {
    std::string name, source;
    double solid = 0, water = 0, aw = 0;  // g, g, aw
};

const std::string& word(const char* key) {
    return app::Words::text(key);
}

// water / solid as the list shows it; "N/A" for no solid.
std::string ratio(double water, double solid) {
    const double v = water / solid;
    return std::isfinite(v) ? fixed(v, 3) : word("RESULT_NA");
}

double grams(double amount, const wxString& unit) {
    return unit == "lbs" ? amount / prediction_units::recipeGramsPerLbsDivisor : amount;
}

// The "Add Ingredient" dialog; fields are checked on OK and the dialog stays open while one
// is rejected.
std::optional<RossRow> askRossRow(CalcFrame* owner, const std::optional<RossRow>& start,
                                  const std::optional<double>& lastWater) {
    wxDialog dlg(owner, wxID_ANY, wxString::FromUTF8(word("ADD_INGREDIENT")));
    auto* col = new wxBoxSizer(wxVERTICAL);
    auto text = [&](const std::string& label, const std::string& tip, int max) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(&dlg, wxID_ANY, wxString::FromUTF8(label + ":"),
                                  wxDefaultPosition, wxSize(100, -1)),
                 0, wxALIGN_CENTER_VERTICAL);
        auto* t = new wxTextCtrl(&dlg, wxID_ANY);
        if (max > 0) t->SetMaxLength(max);
        t->SetToolTip(wxString::FromUTF8(tip));
        t->SetName(wxString::FromUTF8(label));
        row->Add(t, 1);
        col->Add(row, 0, wxEXPAND | wxALL, 3);
        return t;
    };
    auto withUnit = [&](const std::string& label, const std::string& tip, wxChoice** unit) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        *unit = new wxChoice(&dlg, wxID_ANY);
        (*unit)->Append(wxString::FromUTF8(word("SELECT_G")));
        (*unit)->Append(wxString::FromUTF8(word("SELECT_LBS")));
        (*unit)->SetSelection(0);
        (*unit)->SetName(wxString::FromUTF8(label + " unit"));
        row->Add(*unit, 0, wxRIGHT, 5);
        row->Add(new wxStaticText(&dlg, wxID_ANY, wxString::FromUTF8(label + ":")), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
        auto* t = new wxTextCtrl(&dlg, wxID_ANY);
        limitTyping(t);
        t->SetToolTip(wxString::FromUTF8(tip));
        t->SetName(wxString::FromUTF8(label));
        row->Add(t, 1);
        col->Add(row, 0, wxEXPAND | wxALL, 3);
        return t;
    };
    wxChoice *solidUnit = nullptr, *waterUnit = nullptr;
    auto* name = text(word("INGREDIENT"), "Name of ingredient", 20);
    auto* source = text(word("SOURCE"), "The source of the ingredient", 20);
    auto* solid = withUnit(word("OF_SOLID"), "The amount of solid used", &solidUnit);
    auto* water = withUnit(word("OF_WATER"), "The amount of water used", &waterUnit);
    auto* aw = text(word("AW"), "The water activity for the ingredient", 0);
    limitTyping(aw);
    col->Add(dlg.CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    dlg.SetSizerAndFit(col);
    if (start) {
        CalcFrame::show(name, start->name);
        CalcFrame::show(source, start->source);
        CalcFrame::show(solid, fixed(start->solid, 3));
        CalcFrame::show(water, fixed(start->water, 3));
        CalcFrame::show(aw, fixed(start->aw, 3));
    } else if (lastWater) {
        CalcFrame::show(water, fixed(*lastWater, 3));
    }
    while (dlg.ShowModal() == wxID_OK) {
        RossRow r;
        r.name = CalcFrame::value(name);
        r.source = CalcFrame::value(source);
        auto s = owner->number(solid, C::Number, -1);
        if (!s) continue;
        auto w = owner->number(water, C::Number, -1);
        if (!w) continue;
        auto a = owner->number(aw, C::Number, -1);
        if (!a) continue;
        r.solid = grams(*s, solidUnit->GetStringSelection());
        r.water = grams(*w, waterUnit->GetStringSelection());
        r.aw = *a;
        return r;
    }
    return std::nullopt;
}

}  // namespace

CalcFrame* openRossRecipe(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    auto* f = new CalcFrame(owner, dialogs, word("ROSS_RECIPE_TITLE"), "Ross Recipe");
    auto* lb = f->box(word("INGREDIENT_LIST"));
    auto* list =
        new wxListCtrl(f->panel(), wxID_ANY, wxDefaultPosition, wxSize(595, 150), wxLC_REPORT);
    list->SetName("Ingredient List");
    const char* cols[] = {"INGREDIENT", "G_SOLID", "G_WATER", "WATER_SOLID", "AW", "SOURCE"};
    const int widths[] = {150, 80, 80, 100, 100, 80};
    for (int i = 0; i < 6; ++i)
        list->AppendColumn(wxString::FromUTF8(word(cols[i])), wxLIST_FORMAT_LEFT, widths[i]);
    auto* lr = new wxBoxSizer(wxHORIZONTAL);
    lr->Add(list, 1, wxEXPAND);
    auto* bc = new wxBoxSizer(wxVERTICAL);
    auto* add = new wxButton(f->panel(), wxID_ANY, wxString::FromUTF8(word("ADD_INGREDIENT")));
    auto* edit = new wxButton(f->panel(), wxID_ANY, wxString::FromUTF8(word("EDIT")));
    auto* del = new wxButton(f->panel(), wxID_ANY, wxString::FromUTF8(word("DELETE")));
    for (auto* b : {add, edit, del}) {
        b->SetName(b->GetLabel());
        bc->Add(b, 0, wxEXPAND | wxALL, 3);
    }
    lr->Add(bc, 0);
    lb->Add(lr, 1, wxEXPAND);
    auto rows = std::make_shared<std::vector<RossRow>>();
    auto cells = [](const RossRow& r) {
        return std::vector<std::string>{
            r.name,         fixed(r.solid, 3), fixed(r.water, 3), ratio(r.water, r.solid),
            fixed(r.aw, 3), r.source};
    };
    auto put = [list, cells](long at, const RossRow& r, bool insert) {
        auto c = cells(r);
        if (insert) list->InsertItem(at, wxString::FromUTF8(c[0]));
        for (int i = 0; i < 6; ++i) list->SetItem(at, i, wxString::FromUTF8(c[i]));
    };
    add->Bind(wxEVT_BUTTON, [=](wxCommandEvent&) {
        std::optional<double> lastWater;
        if (!rows->empty()) lastWater = rows->back().water;
        if (auto r = askRossRow(f, std::nullopt, lastWater)) {
            rows->push_back(*r);
            put(static_cast<long>(rows->size() - 1), *r, true);
        }
    });
    edit->Bind(wxEVT_BUTTON, [=](wxCommandEvent&) {
        long at = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        if (at < 0) return f->error(word("ERR_EDIT_SELECT"));
        if (auto r = askRossRow(f, (*rows)[at], std::nullopt)) {
            (*rows)[at] = *r;
            put(at, *r, false);
        }
    });
    del->Bind(wxEVT_BUTTON, [=](wxCommandEvent&) {
        for (long at = list->GetItemCount() - 1; at >= 0; --at)
            if (list->GetItemState(at, wxLIST_STATE_SELECTED)) {
                list->DeleteItem(at);
                rows->erase(rows->begin() + at);
            }
    });
    auto* total = f->result(f->box(word("RESULTS")), word("TOTAL_AW"));
    f->finish([=] {
        std::vector<std::vector<std::string>> table;
        for (const auto& r : *rows) {
            auto c = cells(r);
            table.push_back({c[0] + "\t", c[1], c[2], c[3], c[4], c[5]});
        }
        f->log().savingTable(
            {"Ingreditent", "g of solid", "g of H2O", "Water/g solid", "Aw", "Source"}, table);
        if (rows->empty()) {
            f->log().results({{"Total Aw: ", ""}});
            return f->error(prediction_messages::enterData);
        }
        std::vector<double> aws;
        for (const auto& r : *rows) aws.push_back(r.aw);
        const double aw = rossAw(aws);
        CalcFrame::show(total, fixed(aw, 3));
        f->log().results({{"Total Aw: ", fixed(aw, 3)}});
    });
    f->Show();
    return f;
}

}  // namespace hyx::gui
