// Tools > "Temperature Effect - Predicting Water Activity" and "View Isotherm Models".
#pragma once

#include <wx/window.h>

#include <string>

#include "app/dialogs.h"

namespace hyx::gui {

class CalcFrame;

// The temperature-effect window (`HeatSorptionFrame`), shown.
CalcFrame* openHeatSorption(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);

// The model viewer: asks for the isotherm file first ("Select file to model", starting with
// isoPath); nullptr when that is cancelled.
CalcFrame* openModelViewer(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);
// The viewer of one isotherm file, shown; a file that cannot be read throws its reader's error.
CalcFrame* openModelViewerFor(wxWindow* owner, Dialogs& dialogs, const std::string& path);

}  // namespace hyx::gui
