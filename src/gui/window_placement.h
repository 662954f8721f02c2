// Where top-level windows open: over the window they belong to, and always wholly on the
// display that shows most of them.
#pragma once

class wxTopLevelWindow;
class wxWindow;

namespace hyx::gui {

// Shrinks `w` to the display's work area where it is larger and moves it fully onto it.
void keepOnScreen(wxTopLevelWindow* w);
// Centres `w` on `parent` (on the screen without one), then keeps it on screen.
void placeOverParent(wxTopLevelWindow* w, wxWindow* parent);

}  // namespace hyx::gui
