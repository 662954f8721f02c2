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
// is rejected. A new row starts with the previous row's water.
std::optional<RossRow> askRossRow(CalcFrame* owner, const RossRow* start,
                                  const std::optional<double>& lastWater) {
    RowDialog dlg(owner, word("ADD_INGREDIENT"));
    wxChoice *solidUnit = nullptr, *waterUnit = nullptr;
    auto* name = dlg.text(word("INGREDIENT"), "Name of ingredient", 20);
    auto* source = dlg.text(word("SOURCE"), "The source of the ingredient", 20);
    auto* solid = dlg.amount(word("OF_SOLID"), "The amount of solid used", &solidUnit);
    auto* water = dlg.amount(word("OF_WATER"), "The amount of water used", &waterUnit);
    auto* aw = dlg.number(word("AW"), "The water activity for the ingredient");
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
    auto* f = new CalcFrame(owner, dialogs, word("ROSS_RECIPE_TITLE"), "Ross Recipe");
    auto* lb = f->box(word("INGREDIENT_LIST"));
    auto cells = [](const RossRow& r) {
        return std::vector<std::string>{
            r.name,         fixed(r.solid, 3), fixed(r.water, 3), ratio(r.water, r.solid),
            fixed(r.aw, 3), r.source};
    };
    auto ask = [f](const RossRow* start, const std::vector<RossRow>& rows) {
        std::optional<double> lastWater;
        if (!start && !rows.empty()) lastWater = rows.back().water;
        return askRossRow(f, start, lastWater);
    };
    auto list = ListInput<RossRow>::make(f, f->panel(), lb, "Ingredient List",
                                         {{word("INGREDIENT"), 150},
                                          {word("G_SOLID"), 80},
                                          {word("G_WATER"), 80},
                                          {word("WATER_SOLID"), 100},
                                          {word("AW"), 100},
                                          {word("SOURCE"), 80}},
                                         wxSize(595, 150), cells, ask,
                                         {word("ADD_INGREDIENT"), word("EDIT"), word("DELETE")});
    auto* total = f->result(f->box(word("RESULTS")), word("TOTAL_AW"));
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
