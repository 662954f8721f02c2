// The chemical stability window: test conditions (aw, temperature, times and remaining
// amounts) entered in a list, each fitted in the chosen kinetic order and drawn, and the shelf
// life at a storage condition from the conditions' Q10 and Qa.
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/statbox.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>

#include "calc_chart.h"
#include "calc_frame.h"
#include "calc_windows.h"
#include "list_input.h"
#include "tools/chemical_stability.h"
#include "tools/shown_decimals.h"

namespace hyx::gui {

namespace {

using app::fixed;
using app::Words;
using C = app::FieldCheck;

struct TimeAmount {
    double time = 0, amount = 0;
};

// A number as the window shows it; "N/A" when it cannot be computed.
std::string shown(double v, int decimals) {
    return std::isfinite(v) ? fixed(v, decimals) : Words::text("RESULT_NA");
}

// "slope x+intercept", as the regression list shows a fit.
std::string regressionText(const ConditionFit& fit) {
    return shown(fit.slope, 3) + "x+" + shown(fit.intercept, 3);
}

// The collected data as the log writes it: one line per aw, its temperatures with their times
// and amounts.
app::CalcLog::Lines conditionLines(const std::vector<StabilityCondition>& conditions) {
    std::vector<std::pair<double, std::string>> byAw;
    for (const auto& c : conditions) {
        auto it =
            std::find_if(byAw.begin(), byAw.end(), [&](const auto& e) { return e.first == c.aw; });
        if (it == byAw.end()) it = byAw.insert(byAw.end(), {c.aw, ""});
        std::string list = it->second.empty() ? "" : ", ";
        list += fixed(c.temperature, 4) + ": ([";
        for (std::size_t i = 0; i < c.times.size(); ++i)
            list += (i ? ", " : "") + fixed(c.times[i], 4);
        list += "], [";
        for (std::size_t i = 0; i < c.amounts.size(); ++i)
            list += (i ? ", " : "") + fixed(c.amounts[i], 4);
        it->second += list + "])";
    }
    app::CalcLog::Lines lines;
    for (const auto& [aw, text] : byAw) lines.push_back({fixed(aw, 4) + ": ", "{" + text + "}"});
    return lines;
}

// The line "Please fill in the following fields" at the top of a dialog.
void askToFill(RowDialog& dlg) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(
        new wxStaticText(&dlg.dialog(), wxID_ANY, wxString::FromUTF8(Words::text("PLEASE_FILL"))));
    dlg.addRow(row);
}

// The "Add Time and Amount" dialog; start prefills it when editing.
std::optional<TimeAmount> askTimeAmount(CalcFrame* f, const TimeAmount* start) {
    RowDialog dlg(f, "Add Time and Amount");
    askToFill(dlg);
    auto* time = dlg.number("Time (days)");
    auto* amount = dlg.number("Amount");
    if (start) {
        CalcFrame::show(time, fixed(start->time, 4));
        CalcFrame::show(amount, fixed(start->amount, 4));
    }
    TimeAmount out;
    const bool ok = dlg.run([&] {
        auto t = dlg.number(time, C::Number);
        if (!t) return false;
        auto a = dlg.number(amount, C::Number);
        if (!a) return false;
        out = {roundedAsShown(*t, 4), roundedAsShown(*a, 4)};
        return true;
    });
    return ok ? std::optional<TimeAmount>(out) : std::nullopt;
}

// The "Add Test Condition" dialog. others are the conditions held besides the one edited.
std::optional<StabilityCondition> askCondition(CalcFrame* f, const StabilityCondition* start,
                                               const std::vector<StabilityCondition>& held) {
    RowDialog dlg(f, Words::text("CHEM_ADD_TITLE"));
    askToFill(dlg);
    auto* aw = dlg.number(Words::text("AW"));
    auto* temperature = dlg.number("Temperature (C)");
    auto* holder = new wxBoxSizer(wxVERTICAL);
    using Pairs = ListInput<TimeAmount>;
    std::weak_ptr<Pairs> weak;
    auto pairs = Pairs::make(
        f, &dlg.dialog(), holder, "Time/Amount List", {{"Time (days)", 56}, {"Amount", 56}},
        wxSize(140, 150),
        [](const TimeAmount& p) {
            return std::vector<std::string>{fixed(p.time, 4), fixed(p.amount, 4)};
        },
        [f, &weak](const TimeAmount* editing,
                   const std::vector<TimeAmount>& rows) -> std::optional<TimeAmount> {
            auto list = weak.lock();
            auto same = [&rows](double time) {
                for (std::size_t i = 0; i < rows.size(); ++i)
                    if (rows[i].time == time) return static_cast<long>(i);
                return -1L;
            };
            if (!editing) {
                // Adding: a time held already is refused; the dialog asks again.
                while (auto p = askTimeAmount(f, nullptr)) {
                    if (same(p->time) < 0) return p;
                    f->error(Words::text("ERR_TIME_DUP"));
                }
                return std::nullopt;
            }
            auto p = askTimeAmount(f, editing);
            if (!p) return std::nullopt;
            // A time held already keeps its place and takes the new amount.
            const long at = same(p->time);
            if (at < 0) return p;
            if (list) list->replace(static_cast<std::size_t>(at), *p);
            return std::nullopt;
        },
        {Words::text("ADD_TIME_AMNT"), Words::text("EDIT"), Words::text("DELETE")});
    weak = pairs;
    dlg.addRow(holder);
    if (start) {
        CalcFrame::show(aw, fixed(start->aw, 4));
        CalcFrame::show(temperature, fixed(start->temperature, 4));
        for (std::size_t i = 0; i < start->times.size() && i < start->amounts.size(); ++i)
            pairs->add({start->times[i], start->amounts[i]});
    }
    StabilityCondition out;
    const bool ok = dlg.run([&] {
        auto a = dlg.number(aw, C::Number);
        if (!a) return false;
        auto t = dlg.number(temperature, C::Number);
        if (!t) return false;
        StabilityCondition c{*a, *t, {}, {}};
        for (const auto& p : pairs->rows()) {
            c.times.push_back(p.time);
            c.amounts.push_back(p.amount);
        }
        // The checks of the collected data: a condition held already, no pairs.
        StabilityData data;
        try {
            for (const auto& h : held) data.add(h);
            data.add(c);
        } catch (const ChemicalStabilityError& e) {
            f->error(e.what());
            return false;
        }
        out = data.conditions().back();
        return true;
    });
    return ok ? std::optional<StabilityCondition>(out) : std::nullopt;
}

chart::Colour randomColour() {
    static std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> channel(0, 255);
    return {static_cast<std::uint8_t>(channel(engine)), static_cast<std::uint8_t>(channel(engine)),
            static_cast<std::uint8_t>(channel(engine))};
}

}  // namespace

CalcFrame* openChemicalStability(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    auto* f = new CalcFrame(owner, dialogs, "Chemical Stability", "Chemical Stability",
                            app::CalcLog(), true);
    auto* p = f->panel();
    auto staticBox = [p](const std::string& caption, int orient = wxVERTICAL) {
        return new wxStaticBoxSizer(orient, p, wxString::FromUTF8(caption));
    };
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* collected = staticBox(Words::text("COLLECT_DATA"));
    left->Add(collected, 1, wxEXPAND | wxALL, 5);

    auto* modeling = staticBox(Words::text("MODELING"));
    auto* kineticBox = staticBox(Words::text("SELECT_KINETIC"));
    auto* order = new wxChoice(p, wxID_ANY);
    order->SetName("Kinetic Model");
    order->Append(wxString::FromUTF8(Words::text("FIRST_ORDER")));
    order->Append(wxString::FromUTF8(Words::text("ZERO_ORDER")));
    order->SetSelection(0);
    kineticBox->Add(order, 0, wxALL, 3);
    modeling->Add(kineticBox, 0, wxEXPAND | wxALL, 3);
    auto* chart = new CalcChart(p, "", wxSize(420, 420), "Stability");
    modeling->Add(chart, 1, wxEXPAND | wxALL, 3);
    modeling->Add(new ChartNavigation(p, dialogs, {chart}), 0, wxALL, 3);
    auto* regressions =
        new wxListCtrl(p, wxID_ANY, wxDefaultPosition, wxSize(-1, 110), wxLC_REPORT);
    regressions->SetName("Regression List");
    regressions->AppendColumn("Aw", wxLIST_FORMAT_LEFT, 30);
    regressions->AppendColumn("Temperature (C)", wxLIST_FORMAT_LEFT, 75);
    regressions->AppendColumn("Regression", wxLIST_FORMAT_LEFT, 75);
    regressions->AppendColumn("R-Squared", wxLIST_FORMAT_LEFT, 75);
    fitColumns(regressions);
    modeling->Add(regressions, 0, wxEXPAND | wxALL, 3);

    auto* fields = staticBox(Words::text("PLEASE_FILL"));
    auto* tInterest = f->field(fields, Words::text("INTEREST_TEMP"), "", "Temperature of Interest");
    auto* awInterest = f->field(fields, Words::text("INTEREST_AW"), "", "Aw of Interest");
    auto* left100 = f->field(fields, Words::text("LEFT_AT_SHELF"), "",
                             "Percentage left at the end of the Shelf Life");
    left->Add(fields, 0, wxEXPAND | wxALL, 5);
    auto* results = staticBox(Words::text("RESULTS"));
    auto* shelf = f->result(results, "Shelf Life (days)");
    auto* q10 = f->result(results, Words::text("Q_10"));
    auto* qa = f->result(results, Words::text("Q_A"));
    left->Add(results, 0, wxEXPAND | wxALL, 5);
    columns->Add(left, 0, wxEXPAND);
    columns->Add(modeling, 1, wxEXPAND | wxALL, 5);
    f->column()->Add(columns, 1, wxEXPAND);

    using Conditions = ListInput<StabilityCondition>;
    auto conditions = Conditions::make(
        f, p, collected, "Condition List", {{"Water Activity", 100}, {"Temperature (C)", 100}},
        wxSize(205, 150),
        [](const StabilityCondition& c) {
            return std::vector<std::string>{fixed(c.aw, 4), fixed(c.temperature, 4)};
        },
        [f](const StabilityCondition* editing, const std::vector<StabilityCondition>& rows) {
            std::vector<StabilityCondition> others;
            for (const auto& r : rows)
                if (&r != editing) others.push_back(r);
            return askCondition(f, editing, others);
        },
        {Words::text("ADD_ENTRY"), Words::text("EDIT_ENTRY"), Words::text("DELETE_ENTRY")});
    std::weak_ptr<Conditions> weak = conditions;
    auto kinetic = [order] {
        return order->GetSelection() == 1 ? KineticOrder::Zero : KineticOrder::First;
    };
    auto redraw = [weak, chart, regressions, kinetic] {
        auto list = weak.lock();
        regressions->DeleteAllItems();
        if (!list || list->empty()) return chart->clear();
        const KineticOrder k = kinetic();
        std::vector<chart::TracePtr> traces;
        int port = 0;
        for (const auto& c : list->rows()) {
            const ConditionFit fit = fitCondition(c, k);
            const chart::Colour colour = randomColour();
            const long row = regressions->GetItemCount();
            regressions->InsertItem(row, wxString::FromUTF8(fixed(c.aw, 3)));
            regressions->SetItem(row, 1, wxString::FromUTF8(fixed(c.temperature, 3)));
            regressions->SetItem(row, 2, wxString::FromUTF8(regressionText(fit)));
            regressions->SetItem(row, 3, wxString::FromUTF8(shown(fit.r2, 3)));
            regressions->SetItemTextColour(row, wxColour(colour.r, colour.g, colour.b));
            fitColumns(regressions);
            std::vector<double> y = c.amounts;
            if (k == KineticOrder::First)
                for (double& v : y) v = std::log(v);
            chart::MarkerAttributes points;
            points.colour = colour;
            points.marker = k == KineticOrder::First ? "circle" : "octagon";
            points.width = k == KineticOrder::First ? 1 : 2;
            traces.push_back(makeTrace(c.times, y, points, ++port));
            // The fitted line, from a day before the first time to a day after the last.
            const auto [lo, hi] = std::minmax_element(c.times.begin(), c.times.end());
            std::vector<double> lx, ly;
            for (int i = 0; *lo - 1 + 0.1 * i <= *hi + 1 + 1e-9; ++i) {
                lx.push_back(*lo - 1 + 0.1 * i);
                ly.push_back(fit.slope * lx.back() + fit.intercept);
            }
            chart::MarkerAttributes line;
            line.colour = colour;
            line.marker = "none";
            line.joined = true;
            traces.push_back(makeTrace(lx, ly, line, ++port));
        }
        chart->plot(std::move(traces), "Time (days)",
                    k == KineticOrder::First ? "ln(Amount)" : "Amount");
    };
    conditions->onChange(redraw);
    order->Bind(wxEVT_CHOICE, [redraw](wxCommandEvent&) { redraw(); });

    f->finish([f, conditions, tInterest, awInterest, left100, shelf, q10, qa, kinetic] {
        const auto temperature = f->number(tInterest, C::Number, -1);
        if (!temperature) return;
        const auto aw = f->number(awInterest, C::Number, -1);
        if (!aw) return;
        const auto percent = f->number(left100, C::Number, -1);
        if (!percent) return;
        app::CalcLog::Lines in{{"Temperature Of Interest: ", CalcFrame::value(tInterest)},
                               {"Aw Of Interest: ", CalcFrame::value(awInterest)},
                               {"% Left at end of Shelf Life: ", CalcFrame::value(left100)}};
        for (auto& line : conditionLines(conditions->rows())) in.push_back(std::move(line));
        f->log().saving(in);
        StabilityData data;
        ChemicalStabilityResult r;
        try {
            for (const auto& c : conditions->rows()) data.add(c);
            r = chemicalStability(data, *temperature, *aw, *percent, kinetic());
        } catch (const ChemicalStabilityError& e) {
            return f->error(e.what());
        }
        CalcFrame::show(tInterest, fixed(*temperature, 3));
        CalcFrame::show(awInterest, fixed(*aw, 3));
        CalcFrame::show(left100, fixed(*percent, 3));
        CalcFrame::show(shelf, shown(r.shelfLife, 3));
        CalcFrame::show(q10, shown(r.q10, 3));
        CalcFrame::show(qa, shown(r.qa, 3));
        f->log().results({{"Shelf Life: ", CalcFrame::value(shelf)},
                          {"Q10: ", CalcFrame::value(q10)},
                          {"Qa: ", CalcFrame::value(qa)}});
    });
    f->sizeToDisplay(3.0 / 5.0, 4.0 / 5.0);
    f->Show();
    return f;
}

}  // namespace hyx::gui
