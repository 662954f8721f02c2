// The four packaging windows: water activity in a package, shelf life, the WVTR measured in an
// environmental chamber and the WVTR a wanted shelf life needs.
#include <wx/button.h>
#include <wx/choice.h>

#include <cmath>
#include <memory>

#include "calc_frame.h"
#include "calc_windows.h"
#include "list_input.h"
#include "tools/isotherm_file.h"
#include "tools/packaging.h"

namespace hyx::gui {

namespace {

using app::fixed;
using C = app::FieldCheck;

std::string truth(bool b) {
    return b ? "True" : "False";
}

// b1..b3 of an isotherm file: elements 2 to 4 of its dlpCoef.
std::vector<double> fileCoefficients(const std::string& path) {
    std::optional<IsothermFileData> iso;
    try {
        iso = ImportIso(path);
    } catch (const std::exception&) {
        throw std::runtime_error(badDlpData(path));
    }
    const auto b = dlpSlopeCoefficients(*iso, path);
    return {b[0], b[1], b[2]};
}

// The box "Please enter a slope, DLP coefficients (b1,b2,b3), or an Isotherm file".
struct SlopeBox {
    enum Source { Slope = 0, Coefs = 1, File = 2 };
    RadioRows rows;
    wxTextCtrl *s, *b1, *b2, *b3, *file;

    SlopeBox(CalcFrame& f, const std::string& isoPath) {
        auto* box = f.box(app::Words::text("FILE_SLOPE_DLP"));
        auto* p = f.panel();
        auto* r1 = new wxBoxSizer(wxHORIZONTAL);
        auto* ls = f.label(app::Words::text("ISO_SLOPE") + ":", 100);
        s = new wxTextCtrl(p, wxID_ANY);
        limitTyping(s);
        s->SetToolTip("Isotherm slope");
        s->SetName("Slope from Isotherm in g/g");
        auto* rb1 = rows.add(p, "slope", {ls, s});
        r1->Add(rb1, 0, wxALIGN_CENTER_VERTICAL);
        r1->Add(ls, 0, wxALIGN_CENTER_VERTICAL);
        r1->Add(s, 1, wxALIGN_CENTER_VERTICAL);
        box->Add(r1, 0, wxEXPAND | wxALL, 3);

        auto* r2 = new wxBoxSizer(wxHORIZONTAL);
        std::vector<wxWindow*> coefWidgets;
        wxTextCtrl** targets[] = {&b1, &b2, &b3};
        const char* keys[] = {"B1", "B2", "B3"};
        std::vector<wxWindow*> rowItems;
        for (int i = 0; i < 3; ++i) {
            auto* l = f.label("\t" + app::Words::text(keys[i]) + ":", -1);
            auto* t = new wxTextCtrl(p, wxID_ANY, "", wxDefaultPosition, wxSize(70, -1));
            limitTyping(t);
            t->SetToolTip(wxString::Format("DLP b%d coefficient", i + 1));
            t->SetName(wxString::Format("b%d", i + 1));
            *targets[i] = t;
            coefWidgets.push_back(l);
            coefWidgets.push_back(t);
        }
        auto* rb2 = rows.add(p, "slope", coefWidgets);
        r2->Add(rb2, 0, wxALIGN_CENTER_VERTICAL);
        for (wxWindow* w : coefWidgets) r2->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
        box->Add(r2, 0, wxEXPAND | wxALL, 3);

        auto* r3 = new wxBoxSizer(wxHORIZONTAL);
        file = new wxTextCtrl(p, wxID_ANY, wxString::FromUTF8(isoPath), wxDefaultPosition,
                              wxSize(220, -1));
        file->SetName("Isotherm File");
        auto* browse = new wxButton(p, wxID_ANY, "Browse");
        browse->Bind(wxEVT_BUTTON, [&f, this](wxCommandEvent&) {
            CalcFrame::show(file, askIsothermFile(f.dialogs()));
        });
        auto* rb3 = rows.add(p, "slope", {file, browse});
        r3->Add(rb3, 0, wxALIGN_CENTER_VERTICAL);
        r3->Add(file, 1, wxALIGN_CENTER_VERTICAL);
        r3->Add(browse, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
        box->Add(r3, 0, wxEXPAND | wxALL, 3);
        rows.choose(Slope);
    }

    Source source() const { return static_cast<Source>(rows.chosen()); }

    void logInputs(app::CalcLog::Lines& lines) const {
        lines.push_back({"B1: ", CalcFrame::value(b1)});
        lines.push_back({"B2: ", CalcFrame::value(b2)});
        lines.push_back({"B3: ", CalcFrame::value(b3)});
        lines.push_back({"File: ", CalcFrame::value(file)});
    }

    void logUse(app::CalcLog::Lines& lines) const {
        lines.push_back({"Use Slope: ", truth(source() == Slope)});
        lines.push_back({"Use Coefs: ", truth(source() == Coefs)});
        lines.push_back({"Use File: ", truth(source() == File)});
    }

    // Checks the chosen row's fields (slope and coefficients rewritten with 4 decimals); the
    // slope typed in, or the DLP slope between aInitial and h (fraction). Nothing after a
    // rejected field; a failed slope computation throws with its message.
    std::optional<double> slope(CalcFrame& f, double aInitial, double h) {
        std::vector<double> b;
        switch (source()) {
            case Slope:
                return f.number(s, C::Number, 4);
            case Coefs:
                for (wxTextCtrl* t : {b1, b2, b3}) {
                    auto v = f.number(t, C::Number, 4);
                    if (!v) return std::nullopt;
                    b.push_back(*v);
                }
                break;
            case File: {
                auto path = f.text(file, C::IsothermFile);
                if (!path) return std::nullopt;
                b = fileCoefficients(*path);
                break;
            }
        }
        return dlpSlope(b[0], b[1], b[2], aInitial, h).s;
    }
};

// Checks fields in order; nothing once one is rejected.
struct Checker {
    CalcFrame& f;
    bool ok = true;
    double operator()(wxTextCtrl* t, C check, int decimals) {
        if (!ok) return 0;
        auto v = f.number(t, check, decimals);
        if (!v) ok = false;
        return v.value_or(0);
    }
};

wxBoxSizer* grid3(wxStaticBoxSizer* box) {
    auto* g = new wxBoxSizer(wxVERTICAL);
    box->Add(g, 0, wxEXPAND);
    return g;
}

}  // namespace

CalcFrame* openAwInPackage(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath) {
    auto* f = new CalcFrame(owner, dialogs, app::Words::text("CALC_AW_PACKAGE_TITLE"),
                            "Calculate Aw in Package");
    struct W {
        RadioRows wvtrRows;
        wxTextCtrl *w, *tTest, *rhTest, *perm, *patm, *mass, *tAmb, *area, *h, *ai, *t, *aw;
        std::unique_ptr<SlopeBox> slope;
    };
    auto st = std::make_shared<W>();
    auto* wb =
        f->box("Please enter WVTR, testing temperature, and testing humidity OR the permeance");
    auto* p = f->panel();
    {
        auto* rowW = new wxBoxSizer(wxHORIZONTAL);
        auto* col = new wxBoxSizer(wxVERTICAL);
        st->w = f->field(col, "WVTR (g/m2/days)", "", "Water Vapor Transmission Rate", 100);
        st->tTest = f->field(col, "WVTR Testing Temperature (C)", "37.700",
                             "Testing Temperature for WVTR", 100);
        st->rhTest =
            f->field(col, "WVTR Testing Humidity (%)", "90.000", "Testing Humidity for WVTR", 100);
        auto* rowP = new wxBoxSizer(wxHORIZONTAL);
        auto* colP = new wxBoxSizer(wxVERTICAL);
        st->perm =
            f->field(colP, "Permeance (g/m2 day KPa)", "", "Permeance of the package film", 100);
        auto kids = [](wxSizer* s) {
            std::vector<wxWindow*> out;
            for (auto* item : s->GetChildren())
                if (item->GetSizer())
                    for (auto* inner : item->GetSizer()->GetChildren())
                        if (inner->GetWindow()) out.push_back(inner->GetWindow());
            return out;
        };
        auto* r1 = st->wvtrRows.add(p, "wvtr", kids(col));
        auto* r2 = st->wvtrRows.add(p, "wvtr", kids(colP));
        rowW->Add(r1, 0, wxALIGN_CENTER_VERTICAL);
        rowW->Add(col, 1, wxEXPAND);
        rowP->Add(r2, 0, wxALIGN_CENTER_VERTICAL);
        rowP->Add(colP, 1, wxEXPAND);
        wb->Add(rowW, 0, wxEXPAND);
        wb->Add(rowP, 0, wxEXPAND);
        st->wvtrRows.choose(0);
    }
    auto* fb = grid3(f->box(app::Words::text("PLEASE_FILL")));
    st->patm = f->field(fb, "Atmospheric Pressure (kPa)", "100", "Atmospheric Pressure");
    st->mass = f->field(fb, "Total Dry Mass (g)", "", "Dry Mass of Sample in Package");
    st->tAmb = f->field(fb, "Ambient Temperature (C)", "", "Ambient Storage Temperature");
    st->area = f->field(fb, "Surface Area (m2)", "", "Package Surface Area");
    st->h = f->field(fb, "Humidity of Air (%)", "", "Relative humidity of Storage Environment");
    st->ai = f->field(fb, "Initial Aw", "", "Initial Water Activity");
    st->t = f->field(fb, "Time in Package (days)", "", "Time in Package");
    st->slope = std::make_unique<SlopeBox>(*f, isoPath);
    st->aw = f->result(f->box(app::Words::text("RESULTS")), "Aw");
    f->finish([f, st] {
        W& s = *st;
        const bool byWvtr = s.wvtrRows.chosen() == 0;
        const bool byFile = s.slope->source() == SlopeBox::File;
        app::CalcLog::Lines in{{"Use WVTR: ", truth(byWvtr)},
                               {"Use File Data: ", truth(byFile)},
                               {"WVTR: ", CalcFrame::value(s.w)},
                               {"Testing Temperatue: ", CalcFrame::value(s.tTest)},
                               {"Testing Humidity: ", CalcFrame::value(s.rhTest)},
                               {"Permeance: ", CalcFrame::value(s.perm)},
                               {"Atmospheric Pressure: ", CalcFrame::value(s.patm)},
                               {"Total Mass: ", CalcFrame::value(s.mass)},
                               {"Ambient Temperature: ", CalcFrame::value(s.tAmb)},
                               {"Surface Area: ", CalcFrame::value(s.area)},
                               {"Humidity of Air: ", CalcFrame::value(s.h)},
                               {"Initial Aw: ", CalcFrame::value(s.ai)},
                               {"Time in Package: ", CalcFrame::value(s.t)}};
        s.slope->logInputs(in);
        in.push_back({"Result Aw: ", CalcFrame::value(s.aw)});
        f->log().saving(in);
        Checker c{*f};
        c(s.patm, C::NonNegative, 8);
        const double mass = c(s.mass, C::NonNegative, 8);
        const double area = c(s.area, C::NonNegative, 8);
        const double ai = c(s.ai, C::NonNegative, 8);
        const double tAmb = c(s.tAmb, C::Number, 2);
        const double h = c(s.h, C::NonNegative, 2) / 100.0;
        const double t = c(s.t, C::NonNegative, 2);
        double w = 0, tTest = 0, rhTest = 0, perm = 0;
        if (byWvtr) {
            w = c(s.w, C::NonNegative, 4);
            tTest = c(s.tTest, C::Number, 4);
            rhTest = c(s.rhTest, C::NonNegative, 4) / 100.0;
        } else {
            perm = c(s.perm, C::NonNegative, 4);
        }
        if (!c.ok) return;
        double aw = 0;
        try {
            auto slope = s.slope->slope(*f, ai, h);
            if (!slope) return;
            if (byWvtr) perm = permeanceFromWvtr(w, tTest, rhTest);
            aw = waterActivityInPackage(*slope, mass, tAmb, area, h, ai, t, perm).aw;
        } catch (const std::exception& e) {
            if (byWvtr && byFile) return f->error(badDlpData(CalcFrame::value(s.slope->file)));
            return f->error(e.what());
        }
        CalcFrame::show(s.aw, fixed(aw, 4));
        f->log().results({{"Aw: ", fixed(aw, 4)}});
    });
    f->Show();
    return f;
}

CalcFrame* openShelfLife(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath) {
    auto* f = new CalcFrame(owner, dialogs, app::Words::text("CALCULATE_SHELF_TITLE"),
                            "Calculate Shelf Life");
    struct W {
        wxTextCtrl *tTest, *rhTest, *h, *patm, *mass, *tAmb, *area, *w, *ai, *ac, *life;
        wxChoice* unit;
        std::unique_ptr<SlopeBox> slope;
        std::optional<double> days;
    };
    auto st = std::make_shared<W>();
    auto* tb = f->box(app::Words::text("TESTING_VALUES"));
    st->tTest =
        f->field(tb, "WVTR Testing Temperature (C)", "", "Testing Temperature for WVTR", 100);
    st->rhTest = f->field(tb, "WVTR Testing Humidity (%)", "", "Testing Humidity for WVTR", 100);
    auto* fb = f->box(app::Words::text("PLEASE_FILL"));
    st->h = f->field(fb, "Humidity of Air (%)", "", "Relative humidity of Storage Environment");
    st->patm = f->field(fb, "Atmospheric Pressure (kPa)", "100", "Atmospheric Pressure");
    st->mass = f->field(fb, "Total Dry Mass (g)", "", "Dry Mass of Sample in Package");
    st->tAmb = f->field(fb, "Ambient Temperature (C)", "", "Ambient Storage Temperature");
    st->area = f->field(fb, "Surface Area of Packaging (m2)", "", "Package Surface Area");
    st->w = f->field(fb, "WVTR (g/m2/days)", "", "Water Vapor Transmission Rate");
    st->ai = f->field(fb, "Initial Aw", "", "Initial Water Activity");
    st->ac = f->field(fb, "Critical Aw for Shelf Life", "", "Critical water activity");
    st->slope = std::make_unique<SlopeBox>(*f, isoPath);
    auto* rb = f->box(app::Words::text("RESULTS"));
    st->life = f->result(rb, "Shelf Life");
    st->unit = new wxChoice(f->panel(), wxID_ANY);
    for (const char* u : {"DAYS", "HOURS", "SECONDS"})
        st->unit->Append(wxString::FromUTF8(app::Words::text(u)));
    st->unit->SetSelection(0);
    st->unit->SetName("Shelf Units");
    rb->Add(st->unit, 0, wxALL, 3);
    auto showLife = [st] {
        if (!st->days) return;
        const double factor[] = {1.0, 24.0, 86400.0};
        CalcFrame::show(st->life, fixed(*st->days * factor[st->unit->GetSelection()], 4));
    };
    st->unit->Bind(wxEVT_CHOICE, [showLife](wxCommandEvent&) { showLife(); });
    f->finish([f, st, showLife] {
        W& s = *st;
        app::CalcLog::Lines in{{"Isotherm Slope: ", CalcFrame::value(s.slope->s)},
                               {"Total Mass: ", CalcFrame::value(s.mass)},
                               {"Ambient Temperatur: ", CalcFrame::value(s.tAmb)},
                               {"Surface Area: ", CalcFrame::value(s.area)},
                               {"WVTR: ", CalcFrame::value(s.w)},
                               {"Humidity of Air: ", CalcFrame::value(s.h)},
                               {"Initial Aw: ", CalcFrame::value(s.ai)},
                               {"Critical Aw: ", CalcFrame::value(s.ac)}};
        s.slope->logInputs(in);
        s.slope->logUse(in);
        f->log().saving(in);
        Checker c{*f};
        c(s.patm, C::Number, 8);
        const double mass = c(s.mass, C::Number, 8);
        c(s.tAmb, C::Number, 8);
        const double area = c(s.area, C::Number, 8);
        const double w = c(s.w, C::Number, 8);
        c(s.h, C::Number, 8);
        const double ai = c(s.ai, C::Number, 8);
        const double ac = c(s.ac, C::Number, 8);
        const double tTest = c(s.tTest, C::Number, 8);
        const double rhTest = c(s.rhTest, C::Number, 8);
        const double tAmb = c(s.tAmb, C::Number, 2);
        const double h = c(s.h, C::Number, 2) / 100.0;
        if (!c.ok) return;
        auto slope = s.slope->slope(*f, ai, h);
        if (!slope) return;
        CalcFrame::show(s.slope->s, fixed(*slope, 4));
        ShelfLife r;
        try {
            r = shelfLife(*slope, mass, tAmb, area, w, h, ai, ac, rhTest, tTest);
        } catch (const PackagingError& e) {
            return f->error(e.what());
        }
        if (r.days < 0) return f->error(kShelfLifeNegative);
        s.days = r.days;
        showLife();
        f->log().results({{"Shelf Life: ", CalcFrame::value(s.life)},
                          {"Shelf Units: ", s.unit->GetStringSelection().utf8_string()}});
    });
    f->Show();
    return f;
}

namespace {

struct ConductWindow {
    wxTextCtrl *tTest, *rhTest, *life = nullptr, *t = nullptr, *h, *patm, *ai, *af, *mass, *tAmb,
                                *area, *wvtr, *perm;
    std::unique_ptr<SlopeBox> slope;
};

void addTesting(CalcFrame* f, ConductWindow& s) {
    auto* tb = f->box(app::Words::text("TESTING_VALUES"));
    s.tTest = f->field(tb, "WVTR Testing Temperature (C)", "", "Testing Temperature for WVTR", 100);
    s.rhTest = f->field(tb, "WVTR Testing Humidity (%)", "", "Testing Humidity for WVTR", 100);
}

void addResults(CalcFrame* f, ConductWindow& s, bool colon) {
    auto* rb = f->box(app::Words::text("RESULTS"), colon);
    s.wvtr = f->result(rb, "WVTR (g/m2/days)");
    s.perm = f->result(rb, "Permeance (g/m2/days kPa)");
}

}  // namespace

CalcFrame* openPackageConduct(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath) {
    auto* f = new CalcFrame(owner, dialogs, app::Words::text("CALC_PACK_CONDUCT_TITLE"),
                            "Calculate Package WVTR");
    auto st = std::make_shared<ConductWindow>();
    addTesting(f, *st);
    auto* fb = f->box(app::Words::text("PLEASE_FILL"));
    st->t = f->field(fb, "Time Package was in Chamber (days)", "", "Time in Chamber");
    st->h = f->field(fb, "Humidity Inside Environmental Chamber (%)", "",
                     "Relative humidity inside the Chamber");
    st->patm = f->field(fb, "Atmospheric Pressure (kPa)", "100", "Atmospheric Pressure");
    st->ai = f->field(fb, "Initial Aw", "", "Initial Water Activity");
    st->af = f->field(fb, "Final Aw", "", "Final Water Activity");
    st->mass = f->field(fb, "Total Dry Mass (g)", "", "Dry Mass of Sample in Package");
    st->tAmb = f->field(fb, "Ambient Temperature (C)", "", "Ambient Storage Temperature");
    st->area = f->field(fb, "Surface Area of Packaging (m2)", "", "Package Surface Area");
    st->slope = std::make_unique<SlopeBox>(*f, isoPath);
    addResults(f, *st, false);
    f->finish([f, st] {
        ConductWindow& s = *st;
        f->log().saving({{"Test Temperature: ", CalcFrame::value(s.tTest)},
                         {"Test Humidity: ", CalcFrame::value(s.rhTest)},
                         {"Time In Package: ", CalcFrame::value(s.t)},
                         {"Humidity Inside: ", CalcFrame::value(s.h)},
                         {"Slope from Isotherm: ", CalcFrame::value(s.slope->s)},
                         {"Initial Aw: ", CalcFrame::value(s.ai)},
                         {"Final Aw: ", CalcFrame::value(s.af)},
                         {"Total Mass: ", CalcFrame::value(s.mass)},
                         {"Atmospheric Pressure: ", CalcFrame::value(s.patm)},
                         {"Ambient Temperaure: ", CalcFrame::value(s.tAmb)},
                         {"Surface Area: ", CalcFrame::value(s.area)}});
        Checker c{*f};
        const double t = c(s.t, C::Number, 2);
        const double h = c(s.h, C::Number, 2) / 100.0;
        const double tAmb = c(s.tAmb, C::Number, 2);
        const double ai = c(s.ai, C::Number, 8);
        const double af = c(s.af, C::Number, 8);
        const double mass = c(s.mass, C::Number, 8);
        c(s.patm, C::Number, 8);
        const double area = c(s.area, C::Number, 8);
        const double tTest = c(s.tTest, C::Number, 8);
        const double rhTest = c(s.rhTest, C::Number, 8);
        if (!c.ok) return;
        auto slope = s.slope->slope(*f, ai, h);
        if (!slope) return;
        if (s.slope->source() != SlopeBox::Coefs) CalcFrame::show(s.slope->s, fixed(*slope, 4));
        Conductance r;
        try {
            r = packageConductance(tTest, rhTest, t, h, ai, af, *slope, mass, tAmb, area);
        } catch (const PackagingError& e) {
            return f->error(e.what());
        }
        CalcFrame::show(s.wvtr, fixed(r.wvtr, 3));
        CalcFrame::show(s.perm, fixed(r.permeance, 3));
        f->log().results({{"WVTR: ", fixed(r.wvtr, 3)}, {"Permability: ", fixed(r.permeance, 3)}});
    });
    f->Show();
    return f;
}

CalcFrame* openPackageConductForShelf(wxWindow* owner, Dialogs& dialogs,
                                      const std::string& isoPath) {
    auto* f = new CalcFrame(owner, dialogs, app::Words::text("CALC_PACK_CONDUCT_SPEC_TITLE"),
                            "Calcuate Package WVTR Needed");
    auto st = std::make_shared<ConductWindow>();
    addTesting(f, *st);
    auto* fb = f->box(app::Words::text("PLEASE_FILL"));
    st->life = f->field(fb, "Desired Shelf Life (days)", "", "Desired Shelf Life");
    st->h = f->field(fb, "Storage Humidity (%)", "", "Relative humidity of Storage Environment");
    st->tAmb = f->field(fb, "Ambient Temperature (C)", "", "Ambient Storage Temperature");
    st->ai = f->field(fb, "Initial Aw", "", "Initial Water Activity");
    st->af = f->field(fb, "Critical Aw That Ends Shelf Life", "", "Critical water activity");
    st->mass = f->field(fb, "Total Dry Mass (g)", "", "Dry Mass of Sample in Package");
    st->patm = f->field(fb, "Atmospheric Pressure (kPa)", "100", "Atmospheric Pressure");
    st->area = f->field(fb, "Surface Area of Packaging (m2)", "", "Package Surface Area");
    st->slope = std::make_unique<SlopeBox>(*f, isoPath);
    addResults(f, *st, true);
    f->finish([f, st] {
        ConductWindow& s = *st;
        app::CalcLog::Lines in{{"Desired Shelf Life: ", CalcFrame::value(s.life)},
                               {"Test Temperature: ", CalcFrame::value(s.tTest)},
                               {"Test Humidity: ", CalcFrame::value(s.rhTest)},
                               {"Storage Humidity: ", CalcFrame::value(s.h)},
                               {"Slope from Isotherm: ", CalcFrame::value(s.slope->s)},
                               {"Initial Aw: ", CalcFrame::value(s.ai)},
                               {"Critical Aw: ", CalcFrame::value(s.af)},
                               {"Total Mass: ", CalcFrame::value(s.mass)},
                               {"Atmospheric Pressure: ", CalcFrame::value(s.patm)},
                               {"Ambient Temperaure: ", CalcFrame::value(s.tAmb)},
                               {"Surface Area: ", CalcFrame::value(s.area)}};
        s.slope->logInputs(in);
        s.slope->logUse(in);
        f->log().saving(in);
        Checker c{*f};
        c(s.life, C::Number, 2);
        c(s.h, C::Number, 2);
        c(s.tAmb, C::Number, 2);
        const double tTest = c(s.tTest, C::Number, 8);
        const double rhTest = c(s.rhTest, C::Number, 8);
        const double life = c(s.life, C::Number, 8);
        const double h = c(s.h, C::Number, 8) / 100.0;
        const double ai = c(s.ai, C::Number, 8);
        const double ac = c(s.af, C::Number, 8);
        const double mass = c(s.mass, C::Number, 8);
        c(s.patm, C::Number, 8);
        const double tAmb = c(s.tAmb, C::Number, 8);
        const double area = c(s.area, C::Number, 8);
        if (!c.ok) return;
        auto slope = s.slope->slope(*f, ai, h);
        if (!slope) return;
        CalcFrame::show(s.slope->s, fixed(*slope, 4));
        Conductance r;
        try {
            r = packageConductanceNeeded(life, tTest, rhTest, h, ai, ac, *slope, mass, tAmb, area);
        } catch (const PackagingError& e) {
            return f->error(e.what());
        }
        CalcFrame::show(s.wvtr, fixed(r.wvtr, 3));
        CalcFrame::show(s.perm, fixed(r.permeance, 3));
        f->log().results({{"WVTR: ", fixed(r.wvtr, 3)}, {"Permeability: ", fixed(r.permeance, 3)}});
    });
    f->Show();
    return f;
}

}  // namespace hyx::gui
