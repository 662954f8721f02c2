// The Grover recipe window: ingredients with their solid and the recipe's water, each row's
// sucrose equivalents, and the recipe's aw from the sum of the rows' E0.
#include <wx/choice.h>
#include <wx/stattext.h>

#include <map>

#include "app/recipe_forms.h"
#include "calc_frame.h"
#include "calc_windows.h"
#include "list_input.h"

namespace hyx::gui {

namespace {

using app::fixed;
using app::GroverRecipeForm;
using app::GroverRecipeLine;

// The "Add Ingredient" dialog. A new row starts with the last row's water; an edited row
// starts with its own values. The form judges the fields.
std::optional<GroverRecipeLine> askRecipeRow(CalcFrame* owner, const GroverRecipeLine* start,
                                             const std::vector<GroverRecipeLine>& rows) {
    RowDialog dlg(owner, "Add Ingredient");
    wxChoice *name = nullptr, *solidUnit = nullptr, *waterUnit = nullptr;
    std::map<std::string, wxTextCtrl*> fields;
    for (const auto& f : GroverRecipeForm::ingredientFields()) {
        if (f.key == "name")
            name = dlg.choice(f.label, f.options);
        else if (f.key == "solid" || f.key == "water")
            fields[f.key] = dlg.amount(f.label, f.tip, f.key == "solid" ? &solidUnit : &waterUnit);
    }
    if (start) {
        name->SetStringSelection(wxString::FromUTF8(start->name));
        CalcFrame::show(fields["solid"], fixed(start->solid, 3));
        CalcFrame::show(fields["water"], fixed(start->water, 3));
    } else if (!rows.empty()) {
        CalcFrame::show(fields["water"], fixed(rows.back().water, 3));
    }
    std::optional<GroverRecipeLine> out;
    dlg.run([&]() -> bool {
        app::FormValues v{{"name", name->GetStringSelection().utf8_string()},
                          {"solid_unit", solidUnit->GetStringSelection().utf8_string()},
                          {"water_unit", waterUnit->GetStringSelection().utf8_string()}};
        for (const auto& [key, f] : fields) v[key] = CalcFrame::value(f);
        std::optional<app::FormFailure> failure;
        out = GroverRecipeForm::ingredient(v, failure);
        return !dlg.rejected(failure, fields);
    });
    return out;
}

}  // namespace

CalcFrame* openGroverRecipe(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    auto* f = new CalcFrame(owner, dialogs, "Grover - Water Activity Prediction Recipe",
                            GroverRecipeForm::logTitle());
    auto* lb = f->box("Ingredient List");
    auto list = ListInput<GroverRecipeLine>::make(
        f, f->panel(), lb, "Ingredient List",
        {{"Ingredient", 145},
         {"Solid (g)", 100},
         {"Water (g)", 100},
         {"Water/Solid (g/g)", 100},
         {"Ei", 100},
         {"E0", 100},
         {"Aw", 100}},
        wxSize(745, 150), GroverRecipeForm::cells,
        [f](const GroverRecipeLine* start, const std::vector<GroverRecipeLine>& rows) {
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
    for (auto [key, field] : {std::pair{"solid", solid}, std::pair{"water", water},
                              std::pair{"ws", ws}, std::pair{"e0", e0}, std::pair{"aw", aw}})
        f->bind(key, field);
    f->finish([=] { f->showOutcome(GroverRecipeForm::calculate(list->rows(), &f->log())); });
    f->Show();
    return f;
}

}  // namespace hyx::gui
