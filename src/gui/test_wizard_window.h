// The test wizard, the standard-test wizard and the "Stage Information" dialog as windows
// over the core's TestWizard and StageEditor.
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

#include "app/test_wizard.h"

namespace hyx::gui {

class WxWizardWindows : public app::WizardWindows {
public:
    explicit WxWizardWindows(wxWindow* parent) : parent_(parent) {}
    void RunWizard(app::TestWizard& wizard) override;
    void RunStandardsWizard(app::TestWizard& wizard) override;
    void ViewStagesDialog(app::StageEditor& editor) override;

    // Called with each wizard page once it is current (tests take screenshots here).
    // (`wizard` is null for the Stage Information dialog.)
    std::function<void(wxWindow* window, const wxString& title, app::TestWizard* wizard)>
        onPageShown;

private:
    void run(app::TestWizard& wizard, bool standard);
    wxWindow* parent_;
};

// The System Check picture: the instrument's water chamber and desiccant, drawn in code.
wxBitmap wizardInstructionsBitmap();

}  // namespace hyx::gui
