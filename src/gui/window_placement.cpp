#include "window_placement.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <map>
#include <set>

namespace hyx::gui {

namespace {

// Room the title bar's buttons and margins take beside the title's text.
constexpr int kTitleBarRoom = 120;

}  // namespace

int titleBarWidth(const wxTopLevelWindow* w) {
    // Window managers draw titles in a bold face, wider than the window's own font.
    const wxFont caption = w->GetFont().Bold();
    int width = 0, height = 0;
    w->GetTextExtent(w->GetTitle(), &width, &height, nullptr, nullptr, &caption);
    return width + w->FromDIP(kTitleBarRoom);
}

void widenForTitle(wxTopLevelWindow* w) {
    int index = wxDisplay::GetFromWindow(w);
    if (index == wxNOT_FOUND) index = 0;
    const int area = wxDisplay(static_cast<unsigned>(index)).GetClientArea().width;
    const int wanted = std::min(titleBarWidth(w), area);
    if (w->GetSize().x >= wanted) return;
    w->SetMinSize(wxSize(std::max(w->GetMinSize().x, wanted), w->GetMinSize().y));
    w->SetSize(wanted, w->GetSize().y);
}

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

namespace {

std::map<wxString, wxPoint>& lastPlaces() {
    static std::map<wxString, wxPoint> places;
    return places;
}

wxRect displayArea(const wxWindow* w) {
    const int shown = wxDisplay::GetFromWindow(w);
    return wxDisplay(shown == wxNOT_FOUND ? 0u : unsigned(shown)).GetClientArea();
}

void rememberOnDestroy(wxTopLevelWindow* w) {
    static std::set<const wxWindow*> watched;
    if (!watched.insert(w).second) return;
    w->Bind(wxEVT_DESTROY, [w](wxWindowDestroyEvent& e) {
        e.Skip();
        if (e.GetEventObject() != w) return;
        lastPlaces()[w->GetTitle()] = w->GetPosition();
        watched.erase(w);
    });
}

}  // namespace

void placeToolWindow(wxTopLevelWindow* w) {
    const wxWindow* owner = w->GetParent();
    const wxRect area = displayArea(owner ? owner : w);
    wxSize size = w->GetSize();
    const int titled = titleBarWidth(w);
    wxSize smallest = w->GetMinSize();
    if (titled > size.x) {
        size.x = titled;
        if (smallest.x > 0 || w->GetMaxSize().x > 0) smallest.x = std::max(smallest.x, titled);
    }
    size.x = std::min(size.x, area.width);
    size.y = std::min(size.y, area.height);
    if (smallest.x > 0) smallest.x = std::min(smallest.x, area.width);
    if (smallest.y > 0) smallest.y = std::min(smallest.y, area.height);
    const wxSize largest = w->GetMaxSize();
    w->SetMinSize(wxDefaultSize);
    w->SetMaxSize(wxDefaultSize);
    w->SetSize(size);
    if (largest.x > 0 || largest.y > 0) {
        // A fixed window stays fixed at its new size.
        w->SetMinSize(size);
        w->SetMaxSize(size);
    } else {
        w->SetMinSize(smallest);
    }

    if (auto last = lastPlaces().find(w->GetTitle()); last != lastPlaces().end()) {
        w->Move(last->second);
        keepOnScreen(w);
    } else {
        placeOverParent(w, w->GetParent());
    }
    rememberOnDestroy(w);
}

}  // namespace hyx::gui
