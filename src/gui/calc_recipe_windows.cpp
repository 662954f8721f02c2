// The Ross recipe window: a list of ingredients with their aw; the recipe's aw is the product of
// the parts' aw.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>

#include <map>
#include <memory>

#include "app/recipe_forms.h"
#include "calc_frame.h"
#include "calc_windows.h"
#include "list_input.h"

namespace hyx::gui {

namespace {

using app::fixed;
using app::RossRecipeForm;
using app::RossRecipeRow;

const std::string& word(const char* key) {
    return app::Words::text(key);
}

// The "Add Ingredient" dialog; the form checks its fields on OK and the dialog stays open while
// one is rejected. A new row starts with the previous row's water.
std::optional<RossRecipeRow> askRossRow(CalcFrame* owner, const RossRecipeRow* start,
                                        const std::optional<double>& lastWater) {
    RowDialog dlg(owner, word("ADD_INGREDIENT"));
    wxChoice *solidUnit = nullptr, *waterUnit = nullptr;
    std::map<std::string, wxTextCtrl*> fields;
    for (const auto& f : RossRecipeForm::ingredientFields()) {
        if (f.key == "name" || f.key == "source")
            fields[f.key] = dlg.text(f.label, f.tip, 20);
        else if (f.key == "solid" || f.key == "water")
            fields[f.key] = dlg.amount(f.label, f.tip, f.key == "solid" ? &solidUnit : &waterUnit);
        else if (f.key == "aw")
            fields[f.key] = dlg.number(f.label, f.tip);
    }
    if (start) {
        CalcFrame::show(fields["name"], start->name);
        CalcFrame::show(fields["source"], start->source);
        CalcFrame::show(fields["solid"], fixed(start->solid, 3));
        CalcFrame::show(fields["water"], fixed(start->water, 3));
        CalcFrame::show(fields["aw"], fixed(start->aw, 3));
    } else if (lastWater) {
        CalcFrame::show(fields["water"], fixed(*lastWater, 3));
    }
    std::optional<RossRecipeRow> out;
    dlg.run([&] {
        app::FormValues v{{"solid_unit", solidUnit->GetStringSelection().utf8_string()},
                          {"water_unit", waterUnit->GetStringSelection().utf8_string()}};
        for (const auto& [key, f] : fields) v[key] = CalcFrame::value(f);
        std::optional<app::FormFailure> failure;
        out = RossRecipeForm::ingredient(v, failure);
        return !dlg.rejected(failure, fields);
    });
    return out;
}

}  // namespace

CalcFrame* openRossRecipe(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    auto* f = new CalcFrame(owner, dialogs, word("ROSS_RECIPE_TITLE"), RossRecipeForm::logTitle());
    auto* lb = f->box(word("INGREDIENT_LIST"));
    auto ask = [f](const RossRecipeRow* start, const std::vector<RossRecipeRow>& rows) {
        std::optional<double> lastWater;
        if (!start && !rows.empty()) lastWater = rows.back().water;
        return askRossRow(f, start, lastWater);
    };
    auto list =
        ListInput<RossRecipeRow>::make(f, f->panel(), lb, "Ingredient List",
                                       {{word("INGREDIENT"), 150},
                                        {word("G_SOLID"), 80},
                                        {word("G_WATER"), 80},
                                        {word("WATER_SOLID"), 100},
                                        {word("AW"), 100},
                                        {word("SOURCE"), 80}},
                                       wxSize(595, 150), RossRecipeForm::cells, ask,
                                       {word("ADD_INGREDIENT"), word("EDIT"), word("DELETE")});
    auto* total = f->result(f->box(word("RESULTS")), word("TOTAL_AW"));
    f->bind("total", total);
    f->finish([=] { f->showOutcome(RossRecipeForm::calculate(list->rows(), &f->log())); });
    f->Show();
    return f;
}

}  // namespace hyx::gui
