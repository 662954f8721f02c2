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

#include "app/stability_form.h"
#include "app/tool_table.h"
#include "calc_chart.h"
#include "calc_frame.h"
#include "calc_windows.h"
#include "list_input.h"

namespace hyx::gui {

namespace {

using app::fixed;
using app::Words;
using Form = app::ChemicalStabilityForm;
using app::StabilityRow;
using app::TimeAmountEntry;

app::FormValues valuesOf(const std::map<std::string, wxTextCtrl*>& fields) {
    app::FormValues v;
    for (const auto& [key, field] : fields) v[key] = CalcFrame::value(field);
    return v;
}

// The line "Please fill in the following fields" at the top of a dialog.
void askToFill(RowDialog& dlg) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(
        new wxStaticText(&dlg.dialog(), wxID_ANY, wxString::FromUTF8(Words::text("PLEASE_FILL"))));
    dlg.addRow(row);
}

// The "Add Time and Amount" dialog; start prefills it when editing.
std::optional<TimeAmountEntry> askTimeAmount(CalcFrame* f, const TimeAmountEntry* start) {
    RowDialog dlg(f, "Add Time and Amount");
    askToFill(dlg);
    const std::map<std::string, wxTextCtrl*> fields{{"time", dlg.number("Time (days)")},
                                                    {"amount", dlg.number("Amount")}};
    if (start) {
        CalcFrame::show(fields.at("time"), fixed(start->time, 4));
        CalcFrame::show(fields.at("amount"), fixed(start->amount, 4));
    }
    std::optional<TimeAmountEntry> out;
    dlg.run([&] {
        std::optional<app::FormFailure> failure;
        out = Form::timeAmount(valuesOf(fields), failure);
        return !dlg.rejected(failure, fields);
    });
    return out;
}

// The "Add Test Condition" dialog. others are the conditions held besides the one edited.
std::optional<StabilityRow> askCondition(CalcFrame* f, const StabilityRow* start,
                                         const std::vector<StabilityRow>& others) {
    RowDialog dlg(f, Words::text("CHEM_ADD_TITLE"));
    askToFill(dlg);
    auto* aw = dlg.number(Words::text("AW"));
    auto* temperature = dlg.number("Temperature (C)");
    const std::map<std::string, wxTextCtrl*> fields{{"aw", aw}, {"temperature", temperature}};
    auto* holder = new wxBoxSizer(wxVERTICAL);
    using Pairs = ListInput<TimeAmountEntry>;
    std::weak_ptr<Pairs> weak;
    auto pairs = Pairs::make(
        f, &dlg.dialog(), holder, "Time/Amount List", {{"Time (days)", 56}, {"Amount", 56}},
        wxSize(140, 150),
        [](const TimeAmountEntry& p) {
            return std::vector<std::string>{fixed(p.time, 4), fixed(p.amount, 4)};
        },
        [f, &weak](const TimeAmountEntry* editing,
                   const std::vector<TimeAmountEntry>& rows) -> std::optional<TimeAmountEntry> {
            auto list = weak.lock();
            if (!editing) {
                // Adding: a time held already is refused; the dialog asks again.
                while (auto p = askTimeAmount(f, nullptr)) {
                    if (Form::sameTime(rows, p->time) < 0) return p;
                    f->error(Words::text("ERR_TIME_DUP"));
                }
                return std::nullopt;
            }
            auto p = askTimeAmount(f, editing);
            if (!p) return std::nullopt;
            // A time held already keeps its place and takes the new amount.
            const long at = Form::sameTime(rows, p->time);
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
    std::optional<StabilityRow> out;
    dlg.run([&] {
        std::optional<app::FormFailure> failure;
        out = Form::condition(valuesOf(fields), pairs->rows(), others, failure);
        return !dlg.rejected(failure, fields);
    });
    return out;
}

chart::Colour randomColour() {
    static std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> channel(0, 255);
    return {static_cast<std::uint8_t>(channel(engine)), static_cast<std::uint8_t>(channel(engine)),
            static_cast<std::uint8_t>(channel(engine))};
}

}  // namespace

CalcFrame* openChemicalStability(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    const app::ToolEntry& entry = app::tool(app::ToolId::ChemicalStability);
    const std::shared_ptr<const Form> form(static_cast<Form*>(entry.form("").release()));
    auto* f = new CalcFrame(owner, dialogs, entry.title, form->logTitle(), app::CalcLog(), true);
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
    auto* results = staticBox(Words::text("RESULTS"));
    for (const auto& field : form->fields()) {
        if (!field.options.empty()) continue;
        const bool result = field.key == "shelf" || field.key == "q10" || field.key == "qa";
        f->bind(field.key, result ? f->result(results, field.label)
                                  : f->field(fields, field.label, field.value, field.tip));
    }
    left->Add(fields, 0, wxEXPAND | wxALL, 5);
    left->Add(results, 0, wxEXPAND | wxALL, 5);
    columns->Add(left, 0, wxEXPAND);
    columns->Add(modeling, 1, wxEXPAND | wxALL, 5);
    f->column()->Add(columns, 1, wxEXPAND);

    using Conditions = ListInput<StabilityRow>;
    auto conditions = Conditions::make(
        f, p, collected, "Condition List", {{"Water Activity", 100}, {"Temperature (C)", 100}},
        wxSize(205, 150),
        [](const StabilityRow& c) {
            return std::vector<std::string>{fixed(c.aw, 4), fixed(c.temperature, 4)};
        },
        [f](const StabilityRow* editing, const std::vector<StabilityRow>& rows) {
            std::vector<StabilityRow> others;
            for (const auto& r : rows)
                if (&r != editing) others.push_back(r);
            return askCondition(f, editing, others);
        },
        {Words::text("ADD_ENTRY"), Words::text("EDIT_ENTRY"), Words::text("DELETE_ENTRY")});
    std::weak_ptr<Conditions> weak = conditions;
    f->bind("order", [order] { return order->GetStringSelection().utf8_string(); });
    auto redraw = [weak, chart, regressions, order] {
        auto list = weak.lock();
        regressions->DeleteAllItems();
        if (!list || list->empty()) return chart->clear();
        const std::string chosen = order->GetStringSelection().utf8_string();
        const bool first = Form::firstOrder(chosen);
        const app::FormOutcome drawn = Form::fits(list->rows(), chosen);
        std::vector<chart::TracePtr> traces;
        int port = 0;
        for (std::size_t i = 0; i < list->rows().size(); ++i) {
            const std::string n = std::to_string(i);
            auto text = [&](const char* what) {
                return wxString::FromUTF8(drawn.values.at("fit." + n + "." + what));
            };
            const chart::Colour colour = randomColour();
            const long row = regressions->GetItemCount();
            regressions->InsertItem(row, text("aw"));
            regressions->SetItem(row, 1, text("temperature"));
            regressions->SetItem(row, 2, text("regression"));
            regressions->SetItem(row, 3, text("r2"));
            regressions->SetItemTextColour(row, wxColour(colour.r, colour.g, colour.b));
            fitColumns(regressions);
            chart::MarkerAttributes points;
            points.colour = colour;
            points.marker = first ? "circle" : "octagon";
            points.width = first ? 1 : 2;
            traces.push_back(makeTrace(drawn.series.at("points." + n + ".x"),
                                       drawn.series.at("points." + n + ".y"), points, ++port));
            chart::MarkerAttributes line;
            line.colour = colour;
            line.marker = "none";
            line.joined = true;
            traces.push_back(makeTrace(drawn.series.at("line." + n + ".x"),
                                       drawn.series.at("line." + n + ".y"), line, ++port));
        }
        chart->plot(std::move(traces), "Time (days)", first ? "ln(Amount)" : "Amount");
    };
    conditions->onChange(redraw);
    order->Bind(wxEVT_CHOICE, [redraw](wxCommandEvent&) { redraw(); });

    f->finish([f, form, conditions] {
        f->showOutcome(form->calculate(f->formValues(), conditions->rows(), &f->log()));
    });
    f->sizeToDisplay(3.0 / 5.0, 4.0 / 5.0);
    f->Show();
    return f;
}

}  // namespace hyx::gui
