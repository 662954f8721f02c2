// A text report in a window of its own: monospaced, scrolled when it is longer than the window,
// with Copy and Close (Escape).
#pragma once

#include <string>

class wxWindow;

namespace hyx::gui {

void showReport(wxWindow* parent, const std::string& title, const std::string& text);

}  // namespace hyx::gui
