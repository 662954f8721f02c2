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
#include <memory>

#include "calc_chart.h"
#include "calc_frame.h"
#include "calc_windows.h"
#include "list_input.h"
#include "tools/isotherm_file.h"
#include "tools/mixing.h"
#include "tools/shown_decimals.h"
#include "window_placement.h"

namespace hyx::gui {

namespace {

using app::fixed;
using C = app::FieldCheck;

constexpr const char* kAlreadyExists = "Ingredient already exists!";
constexpr const char* kTwoEntries = "There must be at least 2 entries!";
constexpr const char* kEnterData = "Please enter data to calculate";

enum class Method { Chi, Dlp };

struct MixRow {
    std::string name, file;
    double aw = 0, mass = 0, initialMc = 0;
    std::shared_ptr<const IsothermFileData> iso;
};

std::vector<std::string> mixCells(const MixRow& r) {
    return {r.name, r.file, fixed(r.aw, 3), fixed(r.initialMc, 3), fixed(r.mass, 3)};
}

// The ingredient as Calculate reads the list: its shown, three-decimal values.
MixingIngredient listed(const MixRow& r) {
    return {r.name, roundedAsShown(r.aw, 3), roundedAsShown(r.mass, 3),
            roundedAsShown(r.initialMc, 3)};
}

std::shared_ptr<const IsothermFileData> readFile(const std::string& path) {
    try {
        auto iso = std::make_shared<IsothermFileData>(ImportIso(path));
        iso->rows();  // rows that are not a list make the file unusable
        return iso;
    } catch (const std::exception& e) {
        throw MixingError("Unable to read isotherm file " + path + ": " + e.what());
    }
}

// The "Add Ingredient" dialog, also used prefilled to edit a row. Fields are judged in order
// (name, file, initial aw, mass), then the file is read and the initial moisture computed,
// then a name that belongs to another row is refused; the dialog stays open meanwhile.
// An initial aw outside (0, 1) has no chi or DLP value and a negative mass no dry solids, so
// both are refused as invalid entries.
std::optional<MixRow> askMixRow(CalcFrame* owner, Method method, const MixRow* start,
                                const std::vector<MixRow>& rows) {
    RowDialog dlg(owner, "Add Ingredient");
    auto* box = new wxStaticText(&dlg.dialog(), wxID_ANY,
                                 wxString::FromUTF8(app::Words::text("PLEASE_FILL") + ":"));
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(box);
    dlg.addRow(head);
    auto* name = dlg.text("Ingredient Name", "Name of Ingredient", 20);
    auto* file = dlg.file("File");
    auto* aw = dlg.number("Initial Aw", "Initial water activity of ingredient");
    auto* mass = dlg.number("Mass (g)", "Mass of ingredient (g)");
    if (start) {
        CalcFrame::show(name, start->name);
        CalcFrame::show(file, start->file);
        CalcFrame::show(aw, fixed(start->aw, 3));
        CalcFrame::show(mass, fixed(start->mass, 3));
    }
    std::optional<MixRow> out;
    dlg.run([&]() -> bool {
        auto n = dlg.text(name, C::Name);
        if (!n) return false;
        auto path = dlg.text(file, C::IsothermFile);
        if (!path) return false;
        auto a = dlg.number(aw, C::Number);
        if (!a) return false;
        if (!(*a > 0 && *a < 1)) {
            owner->error(app::Words::text("ERR_VALIDATE_INVALID"));
            aw->SetFocus();
            return false;
        }
        auto m = dlg.number(mass, C::NonNegative);
        if (!m) return false;
        MixRow r{*n, *path, *a, *m, 0, nullptr};
        try {
            r.iso = readFile(r.file);
            r.initialMc =
                ingredientInitialMoisture(r.iso->rows(), r.aw, method == Method::Chi, r.file);
        } catch (const MixingError& e) {
            owner->error(e.what());
            return false;
        }
        for (const auto& other : rows)
            if (&other != start && other.name == r.name) {
                owner->error(kAlreadyExists);
                return false;
            }
        out = std::move(r);
        return true;
    });
    return out;
}

// The charts of a calculation: the isotherms (and, chi method, their chi lines) with the
// final aw (or chi) marked by a vertical line.
struct MixingTraces {
    std::vector<chart::TracePtr> isotherm, chi;
};

MixingTraces mixingChart(Method method, const std::vector<MixRow>& rows,
                         const std::vector<std::vector<MixingPoint>>& chiRows, double aw,
                         double chi, const std::vector<double>& combined) {
    // A trace of the points, widening y to their span.
    auto trace = [](const std::vector<MixingPoint>& in, chart::MarkerAttributes a, int port,
                    chart::Range& y) {
        std::vector<double> xs, ys;
        for (const auto& p : in) {
            xs.push_back(p.x);
            ys.push_back(p.y);
            if (std::isfinite(p.x) && std::isfinite(p.y))
                y = {std::min(y.lo, p.y), std::max(y.hi, p.y)};
        }
        return makeTrace(xs, ys, std::move(a), port);
    };
    // The final value's line over the span of the plot's points, when both are known.
    auto finalLine = [](std::vector<chart::TracePtr>& plot, double x, chart::Range y,
                        const std::string& legend) {
        if (std::isfinite(x) && y.lo <= y.hi)
            plot.push_back(
                verticalLine(x, y, lineOnly(chart::kBlack, legend), static_cast<int>(plot.size())));
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    MixingTraces out;
    chart::Range isoY{inf, -inf};
    double largestAw = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto pts = plottedIsotherm(rows[i].iso->rows());
        for (const auto& p : pts) largestAw = std::max(largestAw, p.x);
        out.isotherm.push_back(
            trace(pts, whiteEdged(traceColour(i), rows[i].name), static_cast<int>(i), isoY));
    }
    if (method == Method::Chi) {
        finalLine(out.isotherm, aw, isoY, "Final Aw");
        chart::Range chiY{inf, -inf};
        for (std::size_t i = 0; i < chiRows.size() && i < rows.size(); ++i)
            out.chi.push_back(trace(chiRows[i], lineOnly(traceColour(i), rows[i].name),
                                    static_cast<int>(i), chiY));
        finalLine(out.chi, chi, chiY, "Final Aw");
    } else {
        out.isotherm.push_back(trace(combinedDlpCurve(combined, largestAw),
                                     lineOnly(traceColour(rows.size()), "Combined"),
                                     static_cast<int>(rows.size()), isoY));
        finalLine(out.isotherm, aw, isoY, "Equilibrium Aw");
    }
    return out;
}

CalcFrame* openMixing(wxWindow* owner, Dialogs& dialogs, Method method) {
    const std::string methodName = method == Method::Chi ? "Chi" : "DLP";
    auto* f = new CalcFrame(owner, dialogs, methodName + " Method - Dry Ingredient Mixing",
                            methodName + " Mixing");
    auto* ingredients = f->box("Please add ingredients");
    auto list =
        ListInput<MixRow>::make(f, f->panel(), ingredients, "Ingredient List",
                                {{"Ingredient", 100},
                                 {"File", 300},
                                 {"Initial Aw", 100},
                                 {"Initial MC (%db)", 100},
                                 {"Mass (g)", 100}},
                                wxSize(695, 150), mixCells,
                                [f, method](const MixRow* start, const std::vector<MixRow>& rows) {
                                    return askMixRow(f, method, start, rows);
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
    const bool chi = method == Method::Chi;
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
        std::vector<std::vector<std::string>> table;
        for (const auto& r : rows) {
            auto c = mixCells(r);
            table.push_back({c[0], c[1] + "\t", c[2], c[3], c[4] + "\t"});
        }
        f->log().savingTable({"File\t", "Initial Aw", " Initial Mc", "Mass"}, table);
        finalMc->DeleteAllItems();
        const std::vector<std::string> header{"Ingredient", "Final Moisture Content"};
        if (rows.empty()) {
            CalcFrame::show(finalAw, "");
            f->log().results({{"Final Aw: ", ""}}, header, {});
            return f->error(kEnterData);
        }
        if (rows.size() == 1) return f->error(kTwoEntries);
        std::vector<MixingIngredient> in;
        for (const auto& r : rows) in.push_back(listed(r));
        std::vector<double> finals, combined;
        std::vector<std::vector<MixingPoint>> chiRows;
        double aw = 0, chi = 0;
        try {
            if (method == Method::Chi) {
                std::vector<const Value::List*> isoRows;
                for (const auto& r : rows) isoRows.push_back(&r.iso->rows());
                const ChiMixing m = mixByChi(in, isoRows);
                double lo = in.front().aw, hi = lo;
                for (const auto& i : in) lo = std::min(lo, i.aw), hi = std::max(hi, i.aw);
                for (const auto* r : isoRows) chiRows.push_back(chiLinePoints(*r, lo, hi));
                aw = m.aw, chi = m.chi, finals = m.finalMc;
            } else {
                std::vector<std::vector<double>> coefficients;
                for (const auto& r : rows)
                    coefficients.push_back(mixingDlpCoefficients(*r.iso, r.file));
                const DlpMixing m = mixByDlp(in, coefficients);
                aw = m.aw, finals = m.finalMc, combined = m.combined;
            }
        } catch (const MixingError& e) {
            return f->error(e.what());
        }
        CalcFrame::show(finalAw, std::isfinite(aw) ? fixed(aw, method == Method::Chi ? 4 : 3)
                                                   : app::Words::text("RESULT_NA"));
        std::vector<std::vector<std::string>> out;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string mc =
                std::isfinite(finals[i]) ? fixed(finals[i], 4) : app::Words::text("RESULT_NA");
            const long at =
                finalMc->InsertItem(static_cast<long>(i), wxString::FromUTF8(rows[i].name));
            finalMc->SetItem(at, 1, wxString::FromUTF8(mc));
            out.push_back({rows[i].name, mc});
        }
        fitColumns(finalMc);
        auto traces = mixingChart(method, rows, chiRows, aw, chi, combined);
        isoChart->plot(std::move(traces.isotherm), "Water Activity", "Moisture Content", true);
        if (chiChart) chiChart->plot(std::move(traces.chi), "Chi", "Moisture Content", true);
        f->log().results({{"Final Aw: ", CalcFrame::value(finalAw)}}, header, out);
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
    return openMixing(owner, dialogs, Method::Chi);
}

CalcFrame* openDlpMixing(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    return openMixing(owner, dialogs, Method::Dlp);
}

}  // namespace hyx::gui
