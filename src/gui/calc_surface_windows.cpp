// The glass transition window (a DDI isotherm and the smoothed second derivative of its
// moisture) and the surface area window (chi or BET method), both over one isotherm file.
#include <wx/choice.h>

#include <cmath>
#include <memory>

#include "calc_chart.h"
#include "calc_frame.h"
#include "calc_windows.h"
#include "tools/glass_transition.h"
#include "tools/isotherm_file.h"
#include "tools/isotherm_series.h"
#include "tools/surface_area.h"

namespace hyx::gui {

namespace {

using app::Words;
using C = app::FieldCheck;

constexpr chart::Colour kIsothermGreen{0x2e, 0xcc, 0x71};
constexpr chart::Colour kSkyBlue{0x87, 0xce, 0xeb};
constexpr chart::Colour kSurfaceGreen{0x00, 0x9b, 0x76};

std::vector<double> widened(const std::vector<float>& v) {
    return {v.begin(), v.end()};
}

}  // namespace

CalcFrame* openGlassTransition(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath) {
    auto* f = new CalcFrame(owner, dialogs, Words::text("GLASS_TITLE"), "Glass Transition");
    auto* fileBox = f->box(Words::text("FILE_DDI"));
    auto* file = f->fileField(fileBox, "", isoPath, nullptr, -1);
    file->SetName("File Name");
    auto* isotherm = new CalcChart(f->panel(), "Isotherm", wxSize(300, 150), "Isotherm");
    auto* second = new CalcChart(f->panel(), Words::text("SECOND_DERIVATIVE"), wxSize(300, 150),
                                 "Second Derivative");
    f->column()->Add(isotherm, 10, wxEXPAND | wxLEFT | wxRIGHT, 5);
    f->column()->AddSpacer(12);
    f->column()->Add(second, 10, wxEXPAND | wxLEFT | wxRIGHT, 5);
    f->column()->Add(new ChartNavigation(f->panel(), dialogs, {isotherm, second}), 0, wxALL, 5);
    f->finish([f, file, isotherm, second] {
        f->log().saving({{"File Name: ", CalcFrame::value(file)}});
        auto path = f->text(file, C::IsothermFile);
        if (!path) return;
        const IsothermFileData iso = ImportIso(*path);
        GlassTransitionCurves curves;
        try {
            curves = glassTransition(iso.rows());
        } catch (const GlassTransitionError& e) {
            return f->error(e.what());
        }
        isotherm->plot({makeTrace(curves.aw, curves.moisture, whiteEdged(kIsothermGreen), 1)},
                       "Water Activity", "Moisture Content");
        auto line = whiteEdged(kSkyBlue);
        line.joined = true;
        second->plot({makeTrace(curves.d2Aw, widened(curves.d2), line, 1)}, "Water Activity",
                     Words::text("SECOND_DERIVATIVE"));
    });
    f->sizeToDisplay(3.0 / 7.0, 4.0 / 5.0);
    f->Show();
    return f;
}

CalcFrame* openSurfaceArea(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath) {
    auto* f = new CalcFrame(owner, dialogs, Words::text("SURFACE_TITLE"), "Surface Area");
    auto* p = f->panel();
    auto* fill = f->box(Words::text("PLEASE_FILL"));
    auto* methodBox =
        new wxStaticBoxSizer(wxHORIZONTAL, p, wxString::FromUTF8(Words::text("SURFACE_METHOD")));
    auto* method = new wxChoice(p, wxID_ANY);
    method->SetName("Method");
    method->Append(wxString::FromUTF8(Words::text("METHOD_CHI")));
    method->Append(wxString::FromUTF8(Words::text("METHOD_BET")));
    method->SetSelection(0);
    auto* equation = new wxStaticText(p, wxID_ANY, wxString::FromUTF8(Words::text("EQ_CHI")));
    equation->SetName("Equation");
    methodBox->Add(method, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    methodBox->Add(equation, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    fill->Add(methodBox, 0, wxEXPAND | wxALL, 3);
    auto* file = f->fileField(fill, "File", isoPath, nullptr, -1);
    file->SetName("File Name");
    auto* area = f->result(f->box(Words::text("RESULTS")), "Total Surface Area (m2/g solid)", -1);
    auto* upper = new CalcChart(p, "", wxSize(300, 150), "Upper Plot");
    auto* lower = new CalcChart(p, "", wxSize(300, 150), "Lower Plot");
    f->column()->Add(upper, 10, wxEXPAND | wxLEFT | wxRIGHT, 5);
    f->column()->AddSpacer(12);
    f->column()->Add(lower, 10, wxEXPAND | wxLEFT | wxRIGHT, 5);
    f->column()->Add(new ChartNavigation(p, dialogs, {upper, lower}), 0, wxALL, 5);
    method->Bind(wxEVT_CHOICE, [f, method, equation](wxCommandEvent&) {
        equation->SetLabel(
            wxString::FromUTF8(Words::text(method->GetSelection() == 1 ? "EQ_BET" : "EQ_CHI")));
        f->panel()->Layout();
    });
    f->finish([f, method, file, area, upper, lower] {
        const bool bet = method->GetSelection() == 1;
        f->log().saving({{"Surface Area Method: ", method->GetStringSelection().utf8_string()},
                         {"File Name: ", CalcFrame::value(file)}});
        auto path = f->text(file, C::IsothermFile);
        if (!path) return;
        const IsothermFileData iso = ImportIso(*path);
        double result = 0;
        if (bet) {
            result = betSurfaceArea(iso);  // no BET coefficients: the handler fails
            const auto coef = *iso.betCoefficients();
            const IsothermSeries series = isothermSeries(iso.rows());
            std::vector<double> curve;
            for (double aw : series.aw) curve.push_back(betSurfaceCurve(coef[0], coef[1], aw));
            upper->setTitle("");
            upper->plot(
                {makeTrace(series.aw, series.moisture, lineOnly(kSurfaceGreen, "Isotherm"), 1),
                 makeTrace(series.aw, curve, lineOnly(chart::Colour{0, 0, 255}, "BET"), 2)},
                "Water Activity", "Moisture Content", true);
            lower->Hide();
        } else {
            const ChiSurfaceArea chi = chiSurfaceArea(iso.rows());
            const IsothermSeries series = isothermSeries(iso.rows());
            result = chi.area;
            upper->setTitle("Chi Curve");
            upper->plot({makeTrace(widened(chi.chi), chi.moisture, whiteEdged(kSurfaceGreen), 1)},
                        "-ln(-ln(aw))", "Moisture Content");
            lower->Show();
            lower->setTitle("Isotherm Curve");
            lower->plot(
                {makeTrace(series.aw, series.moisture, whiteEdged(kSurfaceGreen, "Isotherm"), 1)},
                "Water Activity", "Moisture Content");
        }
        f->panel()->Layout();
        const std::string shown =
            std::isfinite(result) ? app::fixed(result, 4) : Words::text("RESULT_NA");
        CalcFrame::show(area, shown);
        f->log().results({{"Total Surface Area: ", shown}});
    });
    f->sizeToDisplay(3.0 / 7.0, 4.0 / 5.0);
    f->Show();
    return f;
}

}  // namespace hyx::gui
