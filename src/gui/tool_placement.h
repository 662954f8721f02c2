// Where a tool window opens and how large: where a window of the same title was last closed in
// this session, else centred on its owner (on the display when it has none); always on the
// owner's display, never larger than it, and wide enough for its title.
#pragma once

#include <wx/toplevel.h>

namespace hyx::gui {

// Call once the window has its size; remembers where the window is when it is destroyed.
void placeToolWindow(wxTopLevelWindow* w);

}  // namespace hyx::gui
