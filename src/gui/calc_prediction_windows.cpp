// The water-activity prediction windows: aw of one humectant in water (Grover, Norrish) and
// the humectant to add to lower a product's aw (Grover, Norrish).
#include <wx/choice.h>
#include <wx/stattext.h>

#include <cmath>
#include <memory>

#include "calc_frame.h"
#include "calc_windows.h"
#include "tools/aw_prediction.h"

namespace hyx::gui {

namespace {

using app::fixed;
using C = app::FieldCheck;

enum class Method { Grover, Norrish };

const std::string& word(const char* key) {
    return app::Words::text(key);
}

std::string methodName(Method m) {
    return word(m == Method::Grover ? "GROVER" : "NORRISH");
}

// A string-table text with its %s filled in.
std::string titled(const char* key, const std::string& name) {
    std::string t = word(key);
    if (auto at = t.find("%s"); at != std::string::npos) t.replace(at, 2, name);
    return t;
}

// A result as shown, or "N/A" when it cannot be computed (a division by zero).
std::string shown(double v, int decimals) {
    return app::resultText(v, decimals);
}

// The humectant choice: the table's names in plain character order.
std::vector<std::string> names(Method m) {
    return m == Method::Grover ? groverNames() : norrishNames();
}
wxChoice* choice(wxWindow* parent, const std::vector<std::string>& items, int selected,
                 const std::string& name, int width = -1) {
    auto* c = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxSize(width, -1));
    for (const auto& i : items) c->Append(wxString::FromUTF8(i));
    c->SetSelection(selected);
    c->SetName(wxString::FromUTF8(name));
    return c;
}

std::string selected(wxChoice* c) {
    return c->GetStringSelection().utf8_string();
}

MassUnit unitOf(wxChoice* c) {
    return selected(c) == "lbs" ? MassUnit::Pounds : MassUnit::Grams;
}

// A row of a unit choice, a caption and a numeric field (added to row when given).
wxTextCtrl* unitRow(CalcFrame* f, wxSizer* sizer, wxChoice* unit, const std::string& caption,
                    const std::string& tip, wxBoxSizer* row = nullptr) {
    const bool own = row == nullptr;
    if (own) row = new wxBoxSizer(wxHORIZONTAL);
    auto* t = new wxTextCtrl(f->panel(), wxID_ANY);
    limitTyping(t);
    t->SetName(wxString::FromUTF8(caption));
    t->SetToolTip(wxString::FromUTF8(tip));
    row->Add(unit, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(f->label(caption + ":", 80), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(t, 1, wxALIGN_CENTER_VERTICAL);
    if (own) sizer->Add(row, 0, wxEXPAND | wxALL, 3);
    return t;
}

CalcFrame* openPrediction(wxWindow* owner, Dialogs& dialogs, Method m) {
    const std::string name = methodName(m);
    auto* f =
        new CalcFrame(owner, dialogs, titled("AW_HUMECTANT_TITLE", name), name + " Aw Prediction");
    auto* p = f->panel();
    auto* fb = f->box(app::Words::text("PLEASE_FILL"));
    auto* humectant = choice(p, names(m), 0, word("HUMECTANT_NAME"));
    auto* hr = new wxBoxSizer(wxHORIZONTAL);
    hr->Add(f->label(word("HUMECTANT_NAME") + ":"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    hr->Add(humectant, 1, wxALIGN_CENTER_VERTICAL);
    fb->Add(hr, 0, wxEXPAND | wxALL, 3);
    const std::vector<std::string> units{word("SELECT_G"), word("SELECT_LBS")};
    auto* solidUnit = choice(p, units, 0, "Solid Units");
    auto* solid = unitRow(f, fb, solidUnit, word("OF_SOLID"), "The amount of solid");
    auto* waterUnit = choice(p, units, 0, "H2O Units");
    auto* water = unitRow(f, fb, waterUnit, word("OF_WATER"), "The amount of water");
    auto* aw = f->result(f->box(word("RESULTS")), word("AW"));
    f->finish([=] {
        f->log().saving({{"Name of Humectant: ", selected(humectant)},
                         {"Solid Units: ", selected(solidUnit)},
                         {"Amount solid: ", CalcFrame::value(solid)},
                         {"H2O Units: ", selected(waterUnit)},
                         {"Amount H2O: ", CalcFrame::value(water)}});
        // Both checked before either is rewritten.
        auto s = f->number(solid, C::Number, -1);
        if (!s) return;
        auto w = f->number(water, C::Number, -1);
        if (!w) return;
        CalcFrame::show(solid, fixed(*s, 4));
        CalcFrame::show(water, fixed(*w, 4));
        const std::string h = selected(humectant);
        double result = 0;
        if (m == Method::Grover)
            result = predictGrover(*findGroverIngredient(h), *s, unitOf(solidUnit), *w,
                                   unitOf(waterUnit))
                         .aw;
        else
            result = predictNorrish(*findNorrishHumectant(h), *s, unitOf(solidUnit), *w,
                                    unitOf(waterUnit))
                         .aw;
        // No water (and no solid) leaves nothing to compute.
        if (!std::isfinite(result)) return f->error(prediction_messages::groverInvalid);
        CalcFrame::show(aw, fixed(result, 3));
        f->log().results({{"Aw: ", fixed(result, 3)}});
    });
    f->Show();
    return f;
}

CalcFrame* openAddedSolute(wxWindow* owner, Dialogs& dialogs, Method m) {
    const std::string name = methodName(m);
    auto* f = new CalcFrame(owner, dialogs, titled("CALC_ADD_SOLUTE_TITLE", name),
                            name + " Calculate Solute to Lower Aw");
    auto* p = f->panel();
    auto* fb = f->box(word("PLEASE_FILL"));
    // Row one: the humectant and the current aw; row two: the water and the desired aw.
    auto* humectant = choice(p, names(m), 0, word("HUMECTANT_NAME"), 125);
    auto* r1 = new wxBoxSizer(wxHORIZONTAL);
    r1->Add(f->label(word("HUMECTANT_NAME") + ":", -1), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    r1->Add(humectant, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    fb->Add(r1, 0, wxEXPAND | wxALL, 3);
    auto* current =
        f->field(r1, word("CURR_AW"), "", "The current water activity for the humectant", 80);
    auto* r2 = new wxBoxSizer(wxHORIZONTAL);
    fb->Add(r2, 0, wxEXPAND | wxALL, 3);
    auto* waterUnit = choice(p, {word("SELECT_LBS"), word("SELECT_G")}, 0, "H2O Units");
    auto* water = unitRow(f, fb, waterUnit, word("OF_WATER"), "The amount of water present", r2);
    auto* desired =
        f->field(r2, word("DESIRED_AW"), "", "The desired water activity for the humectant", 80);
    auto* rb = f->box(word("RESULTS"));
    auto* ar = new wxBoxSizer(wxHORIZONTAL);
    rb->Add(ar, 0, wxEXPAND);
    auto* amount = f->result(ar, word("HUMECTANT_ADD"));
    auto* unit =
        choice(p, {word("SELECT_G"), word("SELECT_KG"), word("SELECT_LBS"), word("SELECT_MOLAL")},
               0, "Humectant units");
    ar->Add(unit, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    auto kept = std::make_shared<std::optional<SoluteAmount>>();
    // Shown with four (Grover) or three (Norrish) decimals when calculated, three when the
    // unit changes afterwards.
    auto showAmount = [=](int decimals) {
        if (!*kept) return;
        const double v = amountIn(**kept, static_cast<SoluteUnit>(unit->GetSelection()));
        CalcFrame::show(amount, shown(v, decimals));
    };
    unit->Bind(wxEVT_CHOICE, [showAmount](wxCommandEvent&) { showAmount(3); });
    waterUnit->Bind(wxEVT_CHOICE, [showAmount](wxCommandEvent&) { showAmount(3); });
    f->finish([=] {
        f->log().saving({{"Name of Humectant: ", selected(humectant)},
                         {"H2O Units: ", selected(waterUnit)},
                         {"Amount Water: ", CalcFrame::value(water)},
                         {"Current Aw: ", CalcFrame::value(current)},
                         {"Desired Aw: ", CalcFrame::value(desired)}});
        // Checked first, rewritten only once the calculation is under way.
        for (wxTextCtrl* t : {water, current, desired})
            if (!f->number(t, C::Number, -1)) return;
        auto num = [](wxTextCtrl* t) { return *app::fieldNumber(CalcFrame::value(t)); };
        const double w = num(water), cur = num(current), des = num(desired);
        const std::string h = selected(humectant);
        SoluteAmount r;
        try {
            if (m == Method::Grover)
                r = groverSoluteToAdd(*findGroverIngredient(h), w, unitOf(waterUnit), cur, des);
            else
                r = norrishSoluteToAdd(*findNorrishHumectant(h), w, unitOf(waterUnit), cur, des);
        } catch (const PredictionError& e) {
            // Only Norrish's low-aw refusal comes before the fields are rewritten.
            if (std::string(e.what()) != prediction_messages::norrishLowAw) {
                for (wxTextCtrl* t : {water, current, desired})
                    CalcFrame::show(t, fixed(num(t), 4));
            }
            *kept = std::nullopt;
            return f->error(e.what());
        }
        for (wxTextCtrl* t : {water, current, desired}) CalcFrame::show(t, fixed(num(t), 4));
        *kept = r;
        // Grover: four decimals, or "0.000" for a negative amount (E0 below 0 or the water
        // typed negative); Norrish: three decimals.
        const bool negative = m == Method::Grover && r.e0 * w < 0;
        showAmount(m == Method::Grover && !negative ? 4 : 3);
        f->log().results({{"Humectant to Add: ", CalcFrame::value(amount)},
                          {"Humectant units: ", selected(unit)}});
    });
    f->Show();
    return f;
}

}  // namespace

CalcFrame* openGroverPrediction(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    return openPrediction(owner, dialogs, Method::Grover);
}
CalcFrame* openNorrishPrediction(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    return openPrediction(owner, dialogs, Method::Norrish);
}
CalcFrame* openGroverAddedSolute(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    return openAddedSolute(owner, dialogs, Method::Grover);
}
CalcFrame* openNorrishAddedSolute(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    return openAddedSolute(owner, dialogs, Method::Norrish);
}

}  // namespace hyx::gui
