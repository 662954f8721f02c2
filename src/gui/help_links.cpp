#include "help_links.h"

#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/msgdlg.h>

#include "support/external_open.h"
#include "support/log.h"
#include "wx_dialogs.h"

namespace hyx::gui {

void onHelpLinkClicked(wxHtmlLinkEvent& event) {
    const std::string url = str(event.GetLinkInfo().GetHref());
    const LinkKind kind = classifyLink(url);
    if (kind == LinkKind::Other) {
        event.Skip();  // the viewer loads it
        return;
    }
    if (!openExternalLink(url)) {
        const std::string what = kind == LinkKind::Mail ? "mail program" : "web browser";
        wxMessageBox(wxs("The " + what + " could not be started for\n" + url), "Help",
                     wxOK | wxICON_ERROR);
    }
}

void routeHelpLinks(wxHtmlHelpController& help) {
    wxHtmlHelpWindow* window = help.GetHelpWindow();
    if (!window) return;
    window->Unbind(wxEVT_HTML_LINK_CLICKED, &onHelpLinkClicked);
    window->Bind(wxEVT_HTML_LINK_CLICKED, &onHelpLinkClicked);
}

}  // namespace hyx::gui
