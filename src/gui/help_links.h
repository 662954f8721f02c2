// Links in the help viewer: web links open in the browser, mail links in the mail program;
// every other link is shown in the viewer itself.
#pragma once

class wxHtmlHelpController;
class wxHtmlLinkEvent;

namespace hyx::gui {

// Routes the link clicks of the controller's help window (call after it is displayed; calling
// it again for the same window changes nothing).
void routeHelpLinks(wxHtmlHelpController& help);

// The handler itself: hands web and mail links on, lets the viewer load the others.
void onHelpLinkClicked(wxHtmlLinkEvent& event);

}  // namespace hyx::gui
