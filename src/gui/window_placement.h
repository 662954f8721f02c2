// Where top-level windows open: over the window they belong to, and always wholly on the
// display that shows most of them.
#pragma once

class wxTopLevelWindow;
class wxWindow;

namespace hyx::gui {

// The width a title bar needs to show `w`'s whole title: the title in the (bold) caption font and
// the room its buttons take.
int titleBarWidth(const wxTopLevelWindow* w);
// Widens a dialog that is narrower than titleBarWidth() (never beyond the display), so the
// window manager does not cut its title.
void widenForTitle(wxTopLevelWindow* w);
// Shrinks `w` to the display's work area where it is larger and moves it fully onto it.
void keepOnScreen(wxTopLevelWindow* w);
// Centres `w` on `parent` (on the screen without one), then keeps it on screen.
void placeOverParent(wxTopLevelWindow* w, wxWindow* parent);
// A tool window, once it has its size: made wide enough for its title and no larger than the
// display (a fixed window stays fixed at that size), then opened where a window of the same
// title was last closed in this session, else over its owner; always on screen.
void placeToolWindow(wxTopLevelWindow* w);

}  // namespace hyx::gui
