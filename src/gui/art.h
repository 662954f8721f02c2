// The program's own pictures, drawn in code: tool-bar images and the splash screen.
#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

namespace hyx::gui {

// A tool image by its resource name ("connect.png", "table.png", ...), height pixels high.
wxBitmap toolBitmap(const wxString& name, int height = 36);
// The splash picture with the version and build lines.
wxBitmap splashBitmap();
// The splash picture with a status text in its status line (white box at 10, 385; text at
// 10, 380), as the splash shows it while the program loads.
wxBitmap withSplashStatus(const wxBitmap& splash, const wxString& text);
// The 32 x 32 window icon.
wxBitmap appIconBitmap();

}  // namespace hyx::gui
