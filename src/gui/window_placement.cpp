#include "window_placement.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace hyx::gui {

void keepOnScreen(wxTopLevelWindow* w) {
    if (!w) return;
    int index = wxDisplay::GetFromWindow(w);
    if (index == wxNOT_FOUND) index = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
    wxRect r = w->GetRect();
    r.width = std::min(r.width, area.width);
    r.height = std::min(r.height, area.height);
    r.x = std::clamp(r.x, area.x, area.GetRight() - r.width + 1);
    r.y = std::clamp(r.y, area.y, area.GetBottom() - r.height + 1);
    if (r != w->GetRect()) w->SetSize(r);
}

void placeOverParent(wxTopLevelWindow* w, wxWindow* parent) {
    if (!w) return;
    if (parent)
        w->CentreOnParent();
    else
        w->CentreOnScreen();
    keepOnScreen(w);
}

}  // namespace hyx::gui
