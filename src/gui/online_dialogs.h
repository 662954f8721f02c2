// The online services' forms on the desktop: the feedback form and the "newer version" box
// with its download-page button.
#pragma once

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "app/online_services.h"
#include "button_dialog.h"

namespace hyx::gui {

// Help > Send Feedback to Quorvane: subject, message and the tick box that attaches the run
// log and the system details. OK reads "Send".
class FeedbackDialog : public ButtonDialog<app::FeedbackDraft> {
public:
    static constexpr const char* kTitle = "Send Feedback to Quorvane";
    FeedbackDialog(wxWindow* parent, const app::FeedbackDraft& start, const std::string& to);

    wxTextCtrl* subject = nullptr;
    wxTextCtrl* message = nullptr;
    wxCheckBox* attach = nullptr;

protected:
    void OnInit() override;
    app::FeedbackDraft GetValue() override;

private:
    std::string to_;
};

class WxOnlineForms : public app::OnlineForms {
public:
    wxWindow* parent = nullptr;

    std::optional<app::FeedbackDraft> feedbackForm(const app::FeedbackDraft& start,
                                                   const std::string& to) override;
    bool offerDownload(const std::string& title, const std::string& text, bool hasPage) override;
};

}  // namespace hyx::gui
