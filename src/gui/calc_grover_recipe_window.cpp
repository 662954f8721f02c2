// The Grover recipe window: ingredients with their solid and the recipe's water, each row's
// sucrose equivalents, and the recipe's aw from the sum of the rows' E0.
#include <wx/choice.h>
#include <wx/stattext.h>

#include <cmath>

#include "calc_frame.h"
#include "calc_windows.h"
#include "list_input.h"
#include "tools/aw_prediction.h"

namespace hyx::gui {

namespace {

using app::fixed;
using C = app::FieldCheck;

// A shown value: three decimals, or "N/A" when it cannot be computed.
std::string shown3(double v) {
    return std::isfinite(v) ? fixed(v, 3) : app::Words::text("RESULT_NA");
}

std::vector<std::string> recipeCells(const GroverRecipeRow& r) {
    return {r.name,         fixed(r.solid, 3), fixed(r.water, 3), shown3(r.ws),
            fixed(r.ei, 3), shown3(r.e0),      shown3(r.aw)};
}

MassUnit unitOf(const wxChoice* c) {
    return c->GetSelection() == 1 ? MassUnit::Pounds : MassUnit::Grams;
}

// The "Add Ingredient" dialog. A new row starts with the last row's water; an edited row
// starts with its own values. Zero solid or water would divide by zero and is refused.
std::optional<GroverRecipeRow> askRecipeRow(CalcFrame* owner, const GroverRecipeRow* start,
                                            const std::vector<GroverRecipeRow>& rows) {
    RowDialog dlg(owner, "Add Ingredient");
    const std::vector<std::string> names = groverNames();
    auto* name = dlg.choice("Ingredient", names);
    wxChoice *solidUnit = nullptr, *waterUnit = nullptr;
    auto* solid = dlg.amount("of Solid", "The amount of solid", &solidUnit);
    auto* water = dlg.amount("of Water", "The amount of water", &waterUnit);
    if (start) {
        name->SetStringSelection(wxString::FromUTF8(start->name));
        CalcFrame::show(solid, fixed(start->solid, 3));
        CalcFrame::show(water, fixed(start->water, 3));
    } else if (!rows.empty()) {
        CalcFrame::show(water, fixed(rows.back().water, 3));
    }
    std::optional<GroverRecipeRow> out;
    dlg.run([&]() -> bool {
        auto s = dlg.number(solid, C::Number);
        if (!s) return false;
        auto w = dlg.number(water, C::Number);
        if (!w) return false;
        for (auto [field, amount] : {std::pair{solid, *s}, std::pair{water, *w}})
            if (amount == 0) {
                owner->error(app::Words::text("ERR_VALIDATE_INVALID"));
                field->SetFocus();
                return false;
            }
        const auto* ingredient = findGroverIngredient(name->GetStringSelection().utf8_string());
        if (!ingredient) return false;
        out = groverRecipeRow(*ingredient, *s, unitOf(solidUnit), *w, unitOf(waterUnit));
        return true;
    });
    return out;
}

}  // namespace

CalcFrame* openGroverRecipe(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    auto* f =
        new CalcFrame(owner, dialogs, "Grover - Water Activity Prediction Recipe", "Grover Recipe");
    auto* lb = f->box("Ingredient List");
    auto list = ListInput<GroverRecipeRow>::make(
        f, f->panel(), lb, "Ingredient List",
        {{"Ingredient", 145},
         {"Solid (g)", 100},
         {"Water (g)", 100},
         {"Water/Solid (g/g)", 100},
         {"Ei", 100},
         {"E0", 100},
         {"Aw", 100}},
        wxSize(745, 150), recipeCells,
        [f](const GroverRecipeRow* start, const std::vector<GroverRecipeRow>& rows) {
            return askRecipeRow(f, start, rows);
        },
        {"Add Ingredient", "Edit", "Delete"});
    auto* totals = f->box("Totals");
    auto* first = new wxBoxSizer(wxHORIZONTAL);
    totals->Add(first, 0, wxEXPAND);
    auto* solid = f->result(first, "Solid (g)", -1);
    auto* water = f->result(first, "Water (g)", -1);
    auto* ws = f->result(first, "Water/Solid (g/g)", -1);
    auto* e0 = f->result(first, "E0", -1);
    auto* aw = f->result(totals, "Total Water Activity", -1);
    f->finish([=] {
        std::vector<std::vector<std::string>> table;
        for (const auto& r : list->rows()) {
            auto c = recipeCells(r);
            table.push_back({c[0] + "\t\t", c[1] + "\t", c[2], c[3], c[4], c[5], c[6] + "\t"});
        }
        f->log().savingTable(
            {"Ingreditent", "g of solid", "g of H2O", "Water/g solid", "Ei", "E0", "Aw"}, table);
        if (list->empty()) {
            for (auto* t : {solid, water, ws, e0, aw}) CalcFrame::show(t, "");
        } else {
            const GroverRecipeTotals t = groverRecipeTotals(list->rows());
            CalcFrame::show(solid, shown3(t.solid));
            CalcFrame::show(water, shown3(t.water));
            CalcFrame::show(ws, shown3(t.ws));
            CalcFrame::show(e0, shown3(t.e0));
            CalcFrame::show(aw, shown3(t.aw));
        }
        f->log().results({{"Total Solid: ", CalcFrame::value(solid)},
                          {"Total Water: ", CalcFrame::value(water)},
                          {"Total Water/g Solid: ", CalcFrame::value(ws)},
                          {"Total E0: ", CalcFrame::value(e0)},
                          {"Total Aw: ", CalcFrame::value(aw)}});
        if (list->empty()) f->error(prediction_messages::enterData);
    });
    f->Show();
    return f;
}

}  // namespace hyx::gui
