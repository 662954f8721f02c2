// Export of a results table as a .csv file: the save dialog, the extension, the write and its
// failure message.
#pragma once

#include <string>

#include "app/dialogs.h"

namespace hyx::app {

inline constexpr const char* kExportFailedTitle = "Export Failed";

// Asks for a file (suggesting defaultFile), adds ".csv" when the name has no extension, and
// writes csv whole (an existing file is replaced only by complete content). A failure is
// shown in a box titled "Export Failed" with the reason. Returns the path written, empty when
// cancelled or failed.
std::string exportCsvFile(Dialogs& dialogs, const std::string& defaultFile, const std::string& csv);

}  // namespace hyx::app
