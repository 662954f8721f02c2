// The Tools menu's calculator windows, by command id.
#pragma once

#include <wx/window.h>

#include <string>

#include "app/dialogs.h"

namespace hyx::gui {

class CalcFrame;

// Opens the calculator window of a command id, owned by owner; isoPath prefills isotherm-file
// fields (empty when the current document is not an isotherm file). Gives nullptr for an id
// that has no window here.
CalcFrame* openCalculator(wxWindow* owner, Dialogs& dialogs, const std::string& id,
                          const std::string& isoPath);
bool hasCalculator(const std::string& id);

// The windows, one function each (shown and returned).
CalcFrame* openAwInPackage(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);
CalcFrame* openShelfLife(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);
CalcFrame* openPackageConduct(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);
CalcFrame* openPackageConductForShelf(wxWindow* owner, Dialogs& dialogs,
                                      const std::string& isoPath);
CalcFrame* openGroverPrediction(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);
CalcFrame* openNorrishPrediction(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);
CalcFrame* openGroverAddedSolute(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);
CalcFrame* openNorrishAddedSolute(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);
CalcFrame* openRossRecipe(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);
CalcFrame* openGlassTransition(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);
CalcFrame* openSurfaceArea(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);
CalcFrame* openChemicalStability(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);
CalcFrame* openGroverRecipe(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);
CalcFrame* openChiMixing(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);
CalcFrame* openDlpMixing(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath);

}  // namespace hyx::gui
