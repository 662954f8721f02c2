#include "test_wizard_window.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/wizard.h>

#include <algorithm>

#include "app/hyx_downloader.h"
#include "stage_editor_panel.h"
#include "support/bus_topics.h"
#include "wx_dialogs.h"

namespace hyx::gui {

namespace {

class WizardPage : public wxWizardPageSimple {
public:
    WizardPage(wxWizard* parent, const wxString& title) : wxWizardPageSimple(parent) {
        sizer = new wxBoxSizer(wxVERTICAL);
        auto* head = new wxStaticText(this, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                                      wxALIGN_CENTRE_HORIZONTAL);
        head->SetFont(wxFont(wxFontInfo(18).Bold()));
        sizer->Add(head, 0, wxEXPAND | wxALL, 4);
        sizer->Add(new wxStaticLine(this), 0, wxEXPAND | wxBOTTOM, 8);
        SetSizer(sizer);
        this->title = title;
    }
    void addProgress(bool centred) {
        gauge = new wxGauge(this, wxID_ANY, 100);
        text = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                centred ? wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE : 0);
        sizer->Add(gauge, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 6);
        sizer->Add(text, 0, wxEXPAND | wxALL, 4);
    }
    // The ready state shows an empty line under the gauge.
    void showProgress(const Status& status) {
        if (!gauge) return;
        gauge->SetValue(std::clamp(static_cast<int>(status.percent), 0, 100));
        text->SetLabel(wxs(status.busy ? status.text : std::string()));
        gauge->Update();
        text->Update();
    }
    wxBoxSizer* sizer;
    wxString title;
    wxGauge* gauge = nullptr;
    wxStaticText* text = nullptr;
    int role = 0;  // 3: Setup Stages, 4: See Device
};

WizardPage* centredTextPage(wxWizard* w, const wxString& title, const wxString& text) {
    auto* p = new WizardPage(w, title);
    p->sizer->Add(new wxStaticText(p, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                   wxALIGN_CENTRE_HORIZONTAL),
                  0, wxEXPAND | wxALL, 8);
    return p;
}

void invalidateBestSizes(wxWindow* w) {
    w->InvalidateBestSize();
    for (wxWindow* c : w->GetChildren()) invalidateBestSizes(c);
}

// Grows the wizard when a page, filled now, needs more room than the page area has (the stage
// fields appear only once the instrument's stages are read), keeping it on its display.
void fitPage(wxWizard* wiz, wxWindow* page) {
    page->Layout();
    invalidateBestSizes(page);
    const wxSize need = page->GetSizer() ? page->GetSizer()->CalcMin() : page->GetBestSize();
    const wxSize have = page->GetSize();
    const wxSize more(std::max(0, need.x - have.x), std::max(0, need.y - have.y));
    if (more.x == 0 && more.y == 0) return;
    wxRect r(wiz->GetPosition(), wiz->GetSize() + more);
    const wxRect screen = wxDisplay(wiz).GetClientArea();
    r.width = std::min(r.width, screen.width);
    r.height = std::min(r.height, screen.height);
    r.x = std::clamp(r.x - more.x / 2, screen.x, screen.GetRight() - r.width + 1);
    r.y = std::clamp(r.y - more.y / 2, screen.y, screen.GetBottom() - r.height + 1);
    wiz->SetSize(r);
    wiz->Layout();
    page->Layout();
}

}  // namespace

wxBitmap wizardInstructionsBitmap() {
    wxBitmap bmp(360, 200);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // The instrument seen from the front, lid open.
    dc.SetPen(wxPen(wxColour(60, 60, 60), 2));
    dc.SetBrush(wxBrush(wxColour(225, 228, 232)));
    dc.DrawRoundedRectangle(20, 40, 320, 140, 10);
    dc.SetBrush(wxBrush(wxColour(200, 204, 210)));
    dc.DrawRectangle(20, 20, 320, 24);
    // Water chamber, filled.
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(50, 70, 90, 90);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(90, 160, 230)));
    dc.DrawRectangle(52, 82, 86, 76);
    // Desiccant, blue granules.
    dc.SetPen(wxPen(wxColour(60, 60, 60), 2));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(220, 70, 90, 90);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(40, 70, 200)));
    for (int y = 100; y < 156; y += 9)
        for (int x = 226 + (y / 9 % 2) * 4; x < 304; x += 9) dc.DrawCircle(x, y, 3);
    dc.SetTextForeground(wxColour(30, 30, 30));
    dc.DrawLabel("Water (full)", wxRect(40, 162, 110, 16), wxALIGN_CENTRE);
    dc.DrawLabel("Desiccant (blue)", wxRect(200, 162, 130, 16), wxALIGN_CENTRE);
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

void WxWizardWindows::RunWizard(app::TestWizard& wizard) {
    run(wizard, false);
}

void WxWizardWindows::RunStandardsWizard(app::TestWizard& wizard) {
    run(wizard, true);
}

void WxWizardWindows::run(app::TestWizard& tw, bool standard) {
    auto* wiz = new wxWizard(parent_, wxID_ANY, "HYX Setup Wizard");
    auto* warning = centredTextPage(
        wiz, "Warning",
        "Make sure to download data from instrument before running\ntest since the new test "
        "will overwrite HYX's data.");
    auto* check = new WizardPage(wiz, "System Check");
    check->sizer->Add(new wxStaticText(check, wxID_ANY,
                                       "Ensure the water chamber is full.  Also check the blue "
                                       "desiccant level."),
                      0, wxALL, 4);
    check->sizer->Add(new wxStaticBitmap(check, wxID_ANY, wizardInstructionsBitmap()), 0,
                      wxALIGN_CENTER | wxALL, 10);

    WizardPage* setup = nullptr;
    StageEditorPanel* panel = nullptr;
    if (!standard) {
        setup = new WizardPage(wiz, "Setup Stages");
        setup->role = 3;
        panel = new StageEditorPanel(setup, tw.editor, tw.testRunning);
        setup->sizer->Add(panel, 1, wxEXPAND);
        setup->addProgress(false);
        panel->Enable(false);
    }
    auto* complete =
        centredTextPage(wiz, "See Device", "Please see instructions on device to begin test.");
    complete->role = 4;
    complete->addProgress(true);
    wxWizardPageSimple::Chain(warning, check);
    if (setup) {
        wxWizardPageSimple::Chain(check, setup);
        wxWizardPageSimple::Chain(setup, complete);
    } else {
        wxWizardPageSimple::Chain(check, complete);
    }
    // Every page goes into the page area, so the wizard is sized and laid out for each one
    // before it is first shown (a page left out is drawn over the buttons on its first showing).
    for (WizardPage* page : {warning, check, setup, complete})
        if (page) wiz->GetPageAreaSizer()->Add(page);

    auto current = [wiz]() { return dynamic_cast<WizardPage*>(wiz->GetCurrentPage()); };
    auto setButtons = [wiz](bool on) {
        if (wxWindow* b = wiz->FindWindow(wxID_FORWARD)) b->Enable(on);
        if (wxWindow* b = wiz->FindWindow(wxID_BACKWARD)) b->Enable(on);
    };
    auto showProgress = [current](const Status& s) {
        if (WizardPage* page = current()) page->showProgress(s);
    };
    tw.progress = showProgress;
    Subscription status(topics::publishWizStatus, showProgress);
    tw.finish = [wiz] {
        if (wiz->IsModal()) wiz->EndModal(wxID_OK);
    };
    if (panel) {
        panel->onNextAllowed = setButtons;
        panel->onRefresh = [&tw, panel] {
            if (!tw.dt.comm()) return;
            try {
                tw.editor.OnRefresh(*tw.dt.comm());
            } catch (const std::exception& e) {
                tw.dt.dialogs.showerror("Refresh Failed", e.what());
            }
            panel->refreshFromEditor();
        };
    }

    wiz->Bind(wxEVT_WIZARD_PAGE_CHANGING, [&tw, panel](wxWizardEvent& e) {
        auto* page = dynamic_cast<WizardPage*>(e.GetPage());
        if (!page) return;
        const bool loaded = page->role == 3   ? tw.setupLoaded
                            : page->role == 4 ? tw.completeLoaded
                                              : true;
        if (!loaded) {
            e.Veto();
            return;
        }
        if (page->role == 3) {
            if (panel && panel->endCurrentStage)
                tw.endCurrentStage = panel->endCurrentStage->GetValue();
            if (!tw.leaveSetupStages(e.GetDirection())) e.Veto();
        }
    });
    wiz->Bind(wxEVT_WIZARD_PAGE_CHANGED, [this, &tw, panel, wiz, setButtons](wxWizardEvent& e) {
        auto* page = dynamic_cast<WizardPage*>(e.GetPage());
        if (!page) return;
        setButtons(true);
        if (page->role == 3 && panel) {
            panel->Enable(false);
            if (tw.activateSetupStages()) panel->Enable(true);
            panel->refreshFromEditor();
        } else if (page->role == 4) {
            tw.activateComplete();
        }
        fitPage(wiz, page);
        if (onPageShown) onPageShown(wiz, page->title, &tw);
    });

    wiz->FitToPage(warning);
    // The wizard centres itself on the screen when it lays out; it belongs over the window
    // that opened it, once its size is known.
    wiz->Bind(wxEVT_INIT_DIALOG, [wiz](wxInitDialogEvent& e) {
        e.Skip();
        wiz->CentreOnParent();
    });
    const bool startAtSetup = tw.testRunning && setup;
    wiz->RunWizard(startAtSetup ? static_cast<wxWizardPage*>(setup) : warning);
    tw.closed();
    tw.progress = nullptr;
    tw.finish = nullptr;
    wiz->Destroy();
}

void WxWizardWindows::ViewStagesDialog(app::StageEditor& editor) {
    wxDialog dlg(parent_, wxID_ANY, "Stage Information");
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* panel = new StageEditorPanel(&dlg, editor);
    top->Add(panel, 1, wxEXPAND | wxALL, 4);
    top->Add(new wxStaticLine(&dlg), 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* ok = new wxButton(&dlg, wxID_OK, "OK");
    ok->SetDefault();
    top->Add(ok, 0, wxALIGN_RIGHT | wxALL, 8);
    dlg.SetSizerAndFit(top);
    dlg.CentreOnParent();
    if (onPageShown) onPageShown(&dlg, "Stage Information", nullptr);
    dlg.ShowModal();
}

}  // namespace hyx::gui
