// The two dry-ingredient mixing windows (chi and DLP method): a list of ingredients with their
// isotherm files, initial aw and mass; Calculate gives the aw they settle at, each one's final
// moisture and a chart of the isotherms.
#include <wx/button.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/statbox.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "app/mixing_form.h"
#include "calc_chart.h"
#include "calc_frame.h"
#include "calc_windows.h"
#include "list_input.h"
#include "window_placement.h"

namespace hyx::gui {

namespace {

using app::fixed;
using app::MixingForm;
using app::MixingMethod;
using app::MixingRow;

// The "Add Ingredient" dialog, also used prefilled to edit a row; the form judges its fields
// and the dialog stays open until it accepts them.
std::optional<MixingRow> askMixRow(CalcFrame* owner, const MixingForm& form, const MixingRow* start,
                                   const std::vector<MixingRow>& rows) {
    RowDialog dlg(owner, "Add Ingredient");
    auto* box = new wxStaticText(&dlg.dialog(), wxID_ANY,
                                 wxString::FromUTF8(app::Words::text("PLEASE_FILL") + ":"));
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(box);
    dlg.addRow(head);
    std::map<std::string, wxTextCtrl*> fields;
    for (const auto& f : MixingForm::ingredientFields()) {
        if (f.key == "file")
            fields[f.key] = dlg.file(f.label);
        else if (f.key == "name")
            fields[f.key] = dlg.text(f.label, f.tip, 20);
        else
            fields[f.key] = dlg.number(f.label, f.tip);
    }
    if (start) {
        CalcFrame::show(fields["name"], start->name);
        CalcFrame::show(fields["file"], start->file);
        CalcFrame::show(fields["aw"], fixed(start->aw, 3));
        CalcFrame::show(fields["mass"], fixed(start->mass, 3));
    }
    std::optional<MixingRow> out;
    dlg.run([&]() -> bool {
        app::FormValues v;
        for (const auto& [key, f] : fields) v[key] = CalcFrame::value(f);
        auto entry = form.ingredient(v, rows, start);
        if (dlg.rejected(entry.failure, fields)) return false;
        out = std::move(entry.row);
        return true;
    });
    return out;
}

// The charts of a calculation: the isotherms (and, chi method, their chi lines) with the
// final aw (or chi) marked by a vertical line.
struct MixingTraces {
    std::vector<chart::TracePtr> isotherm, chi;
};

MixingTraces mixingChart(MixingMethod method, const std::vector<MixingRow>& rows,
                         const app::FormOutcome& result) {
    // A trace of a series of the outcome, widening y to its span.
    auto trace = [&result](const std::string& name, chart::MarkerAttributes a, int port,
                           chart::Range& y) {
        const auto& xs = result.series.at(name + ".x");
        const auto& ys = result.series.at(name + ".y");
        for (std::size_t i = 0; i < xs.size(); ++i)
            if (std::isfinite(xs[i]) && std::isfinite(ys[i]))
                y = {std::min(y.lo, ys[i]), std::max(y.hi, ys[i])};
        return makeTrace(xs, ys, std::move(a), port);
    };
    // The final value's line over the span of the plot's points, when both are known.
    auto finalLine = [](std::vector<chart::TracePtr>& plot, double x, chart::Range y,
                        const std::string& legend) {
        if (std::isfinite(x) && y.lo <= y.hi)
            plot.push_back(
                verticalLine(x, y, lineOnly(chart::kBlack, legend), static_cast<int>(plot.size())));
    };
    auto number = [&result](const char* key) {
        const auto& v = result.data[key];
        return v.is_number() ? v.get<double>() : std::nan("");
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    MixingTraces out;
    chart::Range isoY{inf, -inf};
    for (std::size_t i = 0; i < rows.size(); ++i)
        out.isotherm.push_back(trace("isotherm." + std::to_string(i),
                                     whiteEdged(traceColour(i), rows[i].name), static_cast<int>(i),
                                     isoY));
    if (method == MixingMethod::Chi) {
        finalLine(out.isotherm, number("aw"), isoY, "Final Aw");
        chart::Range chiY{inf, -inf};
        for (std::size_t i = 0; i < rows.size(); ++i)
            out.chi.push_back(trace("chi." + std::to_string(i),
                                    lineOnly(traceColour(i), rows[i].name), static_cast<int>(i),
                                    chiY));
        finalLine(out.chi, number("X"), chiY, "Final Aw");
    } else {
        out.isotherm.push_back(trace("combined", lineOnly(traceColour(rows.size()), "Combined"),
                                     static_cast<int>(rows.size()), isoY));
        finalLine(out.isotherm, number("aw"), isoY, "Equilibrium Aw");
    }
    return out;
}

CalcFrame* openMixing(wxWindow* owner, Dialogs& dialogs, MixingMethod method) {
    const MixingForm form(method);
    auto* f = new CalcFrame(owner, dialogs, form.methodName() + " Method - Dry Ingredient Mixing",
                            form.logTitle());
    auto* ingredients = f->box("Please add ingredients");
    auto list = ListInput<MixingRow>::make(
        f, f->panel(), ingredients, "Ingredient List",
        {{"Ingredient", 100},
         {"File", 300},
         {"Initial Aw", 100},
         {"Initial MC (%db)", 100},
         {"Mass (g)", 100}},
        wxSize(695, 150), MixingForm::cells,
        [f, form](const MixingRow* start, const std::vector<MixingRow>& rows) {
            return askMixRow(f, form, start, rows);
        },
        {"Add Ingredient", "Edit", "Delete"});

    // Results on the left, the chart on the right.
    const wxRect display = wxDisplay(static_cast<unsigned>(0)).GetGeometry();
    const wxSize size(display.width * 4 / 7, display.height * 4 / 5);
    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    f->panel()->GetSizer()->Add(lower, 1, wxEXPAND | wxALL, 5);
    auto* results = new wxStaticBoxSizer(wxVERTICAL, f->panel(),
                                         wxString::FromUTF8(app::Words::text("RESULTS") + ":"));
    lower->Add(results, 0, wxEXPAND | wxRIGHT, 5);
    auto* finalAw = f->result(results, app::Words::text("FINAL_AW"), -1);
    auto* finalMc =
        new wxListCtrl(f->panel(), wxID_ANY, wxDefaultPosition, wxSize(250, 120), wxLC_REPORT);
    finalMc->SetName("Final Moisture Content");
    finalMc->AppendColumn("Ingredient", wxLIST_FORMAT_LEFT, 100);
    finalMc->AppendColumn("Final Moisture Content", wxLIST_FORMAT_LEFT, 145);
    fitColumns(finalMc);
    results->Add(finalMc, 1, wxEXPAND | wxALL, 3);
    // One chart per plot, one above the other, under one navigation bar.
    const bool chi = method == MixingMethod::Chi;
    const int chartHeight = std::max(200, size.y - 360) / (chi ? 2 : 1);
    const wxSize chartSize(std::max(200, size.x - 300), std::max(120, chartHeight - 20));
    auto* isoChart = new CalcChart(f->panel(), "Isotherm", chartSize, "Isotherm");
    std::vector<CalcChart*> charts{isoChart};
    CalcChart* chiChart = nullptr;
    if (chi) {
        chiChart = new CalcChart(f->panel(), "Chi Curve", chartSize, "Chi Curve");
        charts.push_back(chiChart);
    }
    auto* chartColumn = new wxBoxSizer(wxVERTICAL);
    chartColumn->Add(new ChartNavigation(f->panel(), f->dialogs(), charts), 0, wxBOTTOM, 3);
    for (auto* c : charts) chartColumn->Add(c, 1, wxEXPAND);
    lower->Add(chartColumn, 1, wxEXPAND);

    f->finish([=] {
        const auto& rows = list->rows();
        const app::FormOutcome result = form.calculate(rows, &f->log());
        finalMc->DeleteAllItems();
        if (auto it = result.values.find("final_aw"); it != result.values.end())
            CalcFrame::show(finalAw, it->second);
        if (!result.ok()) return f->error(result.failure->message);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const long at =
                finalMc->InsertItem(static_cast<long>(i), wxString::FromUTF8(rows[i].name));
            finalMc->SetItem(at, 1,
                             wxString::FromUTF8(result.values.at("final_mc." + std::to_string(i))));
        }
        fitColumns(finalMc);
        auto traces = mixingChart(method, rows, result);
        isoChart->plot(std::move(traces.isotherm), "Water Activity", "Moisture Content", true);
        if (chiChart) chiChart->plot(std::move(traces.chi), "Chi", "Moisture Content", true);
    });
    f->SetMinSize(wxDefaultSize);
    f->SetMaxSize(wxDefaultSize);
    const wxSize content = f->contentSize();
    const wxSize fixedSize(std::max(size.x, content.x), std::max(size.y, content.y));
    f->SetSize(fixedSize);
    f->SetMinSize(fixedSize);
    f->SetMaxSize(fixedSize);
    f->Layout();
    placeToolWindow(f);
    f->Show();
    return f;
}

}  // namespace

CalcFrame* openChiMixing(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    return openMixing(owner, dialogs, MixingMethod::Chi);
}

CalcFrame* openDlpMixing(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    return openMixing(owner, dialogs, MixingMethod::Dlp);
}

}  // namespace hyx::gui
