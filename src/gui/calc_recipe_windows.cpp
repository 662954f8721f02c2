// The Ross recipe window: a list of ingredients with their aw; the recipe's aw is the product of
// the parts' aw.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>

#include <memory>

#include "calc_frame.h"
#include "calc_windows.h"
#include "list_input.h"
#include "tools/aw_prediction.h"

namespace hyx::gui {

namespace {

using app::fixed;
using C = app::FieldCheck;

struct RossRow {
    std::string name, source;
    double solid = 0, water = 0, aw = 0;  // g, g, aw
};

double grams(double amount, const wxString& unit) {
    return unit == "lbs" ? amount / prediction_units::recipeGramsPerLbsDivisor : amount;
}

// The "Add Ingredient" dialog; fields are checked on OK and the dialog stays open while one
// is rejected. A new row starts with the previous row's water.
std::optional<RossRow> askRossRow(CalcFrame* owner, const RossRow* start,
                                  const std::optional<double>& lastWater) {
    RowDialog dlg(owner, "Add Ingredient");
    auto withUnit = [&](const std::string& label, const std::string& tip, wxChoice** unit) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        *unit = new wxChoice(&dlg.dialog(), wxID_ANY);
        (*unit)->Append("g");
        (*unit)->Append("lbs");
        (*unit)->SetSelection(0);
        (*unit)->SetName(wxString::FromUTF8(label + " unit"));
        row->Add(*unit, 0, wxRIGHT, 5);
        row->Add(new wxStaticText(&dlg.dialog(), wxID_ANY, wxString::FromUTF8(label + ":")), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
        auto* t = new wxTextCtrl(&dlg.dialog(), wxID_ANY);
        limitTyping(t);
        t->SetToolTip(wxString::FromUTF8(tip));
        t->SetName(wxString::FromUTF8(label));
        row->Add(t, 1);
        dlg.addRow(row);
        return t;
    };
    wxChoice *solidUnit = nullptr, *waterUnit = nullptr;
    auto* name = dlg.text("Ingredient", "Name of ingredient", 20);
    auto* source = dlg.text("Source", "The source of the ingredient", 20);
    auto* solid = withUnit("of Solid", "The amount of solid used", &solidUnit);
    auto* water = withUnit("of Water", "The amount of water used", &waterUnit);
    auto* aw = dlg.number("Aw", "The water activity for the ingredient");
    if (start) {
        CalcFrame::show(name, start->name);
        CalcFrame::show(source, start->source);
        CalcFrame::show(solid, fixed(start->solid, 3));
        CalcFrame::show(water, fixed(start->water, 3));
        CalcFrame::show(aw, fixed(start->aw, 3));
    } else if (lastWater) {
        CalcFrame::show(water, fixed(*lastWater, 3));
    }
    RossRow r;
    bool ok = dlg.run([&] {
        auto s = dlg.number(solid, C::Number);
        if (!s) return false;
        auto w = dlg.number(water, C::Number);
        if (!w) return false;
        auto a = dlg.number(aw, C::Number);
        if (!a) return false;
        r.name = CalcFrame::value(name);
        r.source = CalcFrame::value(source);
        r.solid = grams(*s, solidUnit->GetStringSelection());
        r.water = grams(*w, waterUnit->GetStringSelection());
        r.aw = *a;
        return true;
    });
    if (!ok) return std::nullopt;
    return r;
}

}  // namespace

CalcFrame* openRossRecipe(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    auto* f =
        new CalcFrame(owner, dialogs, "Ross - Water Activity Prediction Recipe", "Ross Recipe");
    auto* lb = f->box("Ingredient List");
    auto cells = [](const RossRow& r) {
        return std::vector<std::string>{
            r.name,         fixed(r.solid, 3), fixed(r.water, 3), fixed(r.water / r.solid, 3),
            fixed(r.aw, 3), r.source};
    };
    auto ask = [f](const RossRow* start, const std::vector<RossRow>& rows) {
        std::optional<double> lastWater;
        if (!start && !rows.empty()) lastWater = rows.back().water;
        return askRossRow(f, start, lastWater);
    };
    auto list = ListInput<RossRow>::make(f, f->panel(), lb, "Ingredient List",
                                         {{"Ingredient", 150},
                                          {"Solid (g)", 80},
                                          {"Water (g)", 80},
                                          {"Water/Solid (g/g)", 100},
                                          {"Aw", 100},
                                          {"Source", 80}},
                                         wxSize(595, 150), cells, ask,
                                         {"Add Ingredient", "Edit", "Delete"});
    auto* total = f->result(f->box(app::Words::text("RESULTS")), "Total Water Activity");
    f->finish([=] {
        std::vector<std::vector<std::string>> table;
        for (const auto& r : list->rows()) {
            auto c = cells(r);
            table.push_back({c[0] + "\t", c[1], c[2], c[3], c[4], c[5]});
        }
        f->log().savingTable(
            {"Ingreditent", "g of solid", "g of H2O", "Water/g solid", "Aw", "Source"}, table);
        if (list->empty()) {
            f->log().results({{"Total Aw: ", ""}});
            return f->error(prediction_messages::enterData);
        }
        std::vector<double> aws;
        for (const auto& r : list->rows()) aws.push_back(r.aw);
        const double aw = rossAw(aws);
        CalcFrame::show(total, fixed(aw, 3));
        f->log().results({{"Total Aw: ", fixed(aw, 3)}});
    });
    f->Show();
    return f;
}

}  // namespace hyx::gui
