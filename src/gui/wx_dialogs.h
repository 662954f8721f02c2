// The common dialogs as modal wx boxes, and the Configure form.
#pragma once

#include <wx/window.h>

#include "app/dialogs.h"
#include "app/feature_forms.h"

namespace hyx::gui {

// Shows the program's message box (laid out for its title, centred on `parent`) with the
// wxMessageDialog style flags (buttons, icon, wxNO_DEFAULT); the id of the button pressed.
int messageBox(wxWindow* parent, const std::string& title, const std::string& message, long style);

class WxDialogs : public app::Dialogs, public app::FeatureForms {
public:
    wxWindow* parent = nullptr;  // boxes are centred on it (or on the screen)

    void showinfo(const std::string& title, const std::string& message) override;
    void showwarning(const std::string& title, const std::string& message) override;
    void showerror(const std::string& title, const std::string& message) override;
    bool askyesno(const std::string& title, const std::string& message, app::Icon icon) override;
    bool askyesnoDefaultNo(const std::string& title, const std::string& message,
                           app::Icon icon) override;
    std::optional<bool> askyesnocancel(const std::string& title,
                                       const std::string& message) override;
    std::string askopenfilename(const std::string& initDir, const app::FileTypes& types,
                                const std::string& prompt) override;
    std::string asksavefilename(const std::string& initDir, const app::FileTypes& types,
                                const std::string& prompt, const std::string& defaultFile,
                                bool askOverwrite) override;
    SaveChoice asksavefilenameAndFilter(const std::string& initDir, const app::FileTypes& types,
                                        const std::string& prompt, const std::string& defaultFile,
                                        bool askOverwrite) override;
    std::optional<std::string> promptString(const std::string& title, const std::string& prompt,
                                            const std::string& defaultText, int maxLength) override;
    std::optional<int> singleChoice(const std::string& title, const std::string& text,
                                    const std::vector<std::string>& choices,
                                    int selection) override;
    std::optional<std::vector<int>> multiChoice(const std::string& title, const std::string& text,
                                                const std::vector<std::string>& choices,
                                                const std::vector<int>& selections) override;
    std::optional<ConfigureChoice> configure(const ConfigureChoice& start) override;
    void showStageInformation(const app::StageViewData& data) override;
};

inline wxString wxs(const std::string& s) {
    return wxString::FromUTF8(s);
}
inline std::string str(const wxString& s) {
    return std::string(s.utf8_str());
}

}  // namespace hyx::gui
