// The Tools windows that analyse the current document: sorption kinetics of a DVS test and the
// isotherm model library over the grid's points.
#pragma once

#include <wx/listctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "model/value.h"

namespace hyx {
class TableData;
}

namespace hyx::gui {

class CalcFrame;

// name is the document's display name (for the title and the export's file name). Throws
// std::runtime_error with the message to show when there is nothing to analyse. The window
// opens at once; its fits run in the background and fill it when they are done.
CalcFrame* openKinetics(wxWindow* owner, Dialogs& dialogs, ValuePtr testDocument,
                        const std::string& name);
CalcFrame* openModelLibrary(wxWindow* owner, Dialogs& dialogs, const TableData& table, int first,
                            int last, bool isothermDocument, const std::string& name);

// Fills a report list with columns and rows (columns sized to their contents).
void fillList(wxListCtrl* list, const std::vector<std::string>& columns,
              const std::vector<std::vector<std::string>>& rows);
// Puts text on the clipboard; a failure is shown.
void copyToClipboard(Dialogs& dialogs, const std::string& text);
// The results row of an analysis window on `panel`: Copy (the table as comma-separated text),
// Export... (the same into a .csv file, `fileName` proposed) and Close (destroys `frame`).
void addResultButtons(wxWindow* panel, wxWindow* frame, Dialogs& dialogs,
                      const std::string& copyTip, const std::string& fileName,
                      std::function<std::string()> csv);
// Copy and Export... of that row on or off (off until the first results have arrived).
void enableResultButtons(wxWindow* frame, bool enable);

}  // namespace hyx::gui
