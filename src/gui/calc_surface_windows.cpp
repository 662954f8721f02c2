// The glass transition window (a DDI isotherm and the smoothed second derivative of its
// moisture) and the surface area window (chi or BET method), both over one isotherm file.
#include <wx/choice.h>

#include <cmath>
#include <memory>

#include "app/isotherm_file_forms.h"
#include "app/tool_table.h"
#include "calc_chart.h"
#include "calc_frame.h"
#include "calc_windows.h"

namespace hyx::gui {

namespace {

using app::Words;

constexpr chart::Colour kIsothermGreen{0x2e, 0xcc, 0x71};
constexpr chart::Colour kSkyBlue{0x87, 0xce, 0xeb};
constexpr chart::Colour kSurfaceGreen{0x00, 0x9b, 0x76};

template <typename Form>
std::pair<CalcFrame*, std::shared_ptr<Form>> makeWindow(wxWindow* owner, Dialogs& dialogs,
                                                        app::ToolId id,
                                                        const std::string& isoPath) {
    const app::ToolEntry& entry = app::tool(id);
    std::shared_ptr<Form> form(static_cast<Form*>(entry.form(isoPath).release()));
    return {new CalcFrame(owner, dialogs, entry.title, form->logTitle()), form};
}

}  // namespace

CalcFrame* openGlassTransition(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath) {
    auto [f, form] =
        makeWindow<app::GlassTransitionForm>(owner, dialogs, app::ToolId::GlassTransition, isoPath);
    auto* fileBox = f->box(Words::text("FILE_DDI"));
    auto* file = f->fileField(fileBox, "", isoPath, nullptr, -1);
    file->SetName("File Name");
    f->bind("iso", file);
    auto* isotherm = new CalcChart(f->panel(), "Isotherm", wxSize(300, 150), "Isotherm");
    auto* second = new CalcChart(f->panel(), Words::text("SECOND_DERIVATIVE"), wxSize(300, 150),
                                 "Second Derivative");
    f->column()->Add(isotherm, 10, wxEXPAND | wxLEFT | wxRIGHT, 5);
    f->column()->AddSpacer(12);
    f->column()->Add(second, 10, wxEXPAND | wxLEFT | wxRIGHT, 5);
    f->column()->Add(new ChartNavigation(f->panel(), dialogs, {isotherm, second}), 0, wxALL, 5);
    f->finish([f, form, isotherm, second] {
        app::FormOutcome out = form->calculate(f->formValues(), &f->log());
        if (!f->showOutcome(out)) return;
        auto& c = out.series;
        isotherm->plot({makeTrace(c["aw"], c["moisture"], whiteEdged(kIsothermGreen), 1)},
                       "Water Activity", "Moisture Content");
        auto line = whiteEdged(kSkyBlue);
        line.joined = true;
        second->plot({makeTrace(c["d2_aw"], c["d2"], line, 1)}, "Water Activity",
                     Words::text("SECOND_DERIVATIVE"));
    });
    f->sizeToDisplay(3.0 / 7.0, 4.0 / 5.0);
    f->Show();
    return f;
}

CalcFrame* openSurfaceArea(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath) {
    auto [f, form] =
        makeWindow<app::SurfaceAreaForm>(owner, dialogs, app::ToolId::SurfaceArea, isoPath);
    auto* p = f->panel();
    auto* fill = f->box(Words::text("PLEASE_FILL"));
    auto* methodBox =
        new wxStaticBoxSizer(wxHORIZONTAL, p, wxString::FromUTF8(Words::text("SURFACE_METHOD")));
    auto* method = new wxChoice(p, wxID_ANY);
    method->SetName("Method");
    for (const auto& f2 : form->fields())
        if (f2.key == "method")
            for (const auto& o : f2.options) method->Append(wxString::FromUTF8(o));
    method->SetSelection(0);
    f->bind("method", [method] { return method->GetStringSelection().utf8_string(); });
    auto* equation = new wxStaticText(p, wxID_ANY, wxString::FromUTF8(Words::text("EQ_CHI")));
    equation->SetName("Equation");
    methodBox->Add(method, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    methodBox->Add(equation, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    fill->Add(methodBox, 0, wxEXPAND | wxALL, 3);
    auto* file = f->fileField(fill, "File", isoPath, nullptr, -1);
    file->SetName("File Name");
    f->bind("iso", file);
    f->bind("area",
            f->result(f->box(Words::text("RESULTS")), "Total Surface Area (m2/g solid)", -1));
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
    f->finish([f, form, method, upper, lower] {
        app::FormOutcome out = form->calculate(f->formValues(), &f->log());
        if (!f->showOutcome(out)) return;
        auto& c = out.series;
        if (app::SurfaceAreaForm::isBet(method->GetStringSelection().utf8_string())) {
            upper->setTitle("");
            upper->plot(
                {makeTrace(c["aw"], c["moisture"], lineOnly(kSurfaceGreen, "Isotherm"), 1),
                 makeTrace(c["aw"], c["bet"], lineOnly(chart::Colour{0, 0, 255}, "BET"), 2)},
                "Water Activity", "Moisture Content", true);
            lower->Hide();
        } else {
            upper->setTitle("Chi Curve");
            upper->plot({makeTrace(c["chi"], c["chi_moisture"], whiteEdged(kSurfaceGreen), 1)},
                        "-ln(-ln(aw))", "Moisture Content");
            lower->Show();
            lower->setTitle("Isotherm Curve");
            lower->plot(
                {makeTrace(c["aw"], c["moisture"], whiteEdged(kSurfaceGreen, "Isotherm"), 1)},
                "Water Activity", "Moisture Content");
        }
        f->panel()->Layout();
    });
    f->sizeToDisplay(3.0 / 7.0, 4.0 / 5.0);
    f->Show();
    return f;
}

}  // namespace hyx::gui
