// A test or isotherm file opened as the desktop program shows it: its grid rows and labels.
#pragma once

#include <string>
#include <vector>

#include "model/table_data.h"
#include "model/value.h"
#include "model/view_state.h"

namespace hyxtool {

struct GridFile {
    hyx::TableData table;
    std::vector<std::string> labels;  // also when the grid has no rows
    bool isotherm = false;
    // The file's content, kept so the caller decides when it goes; a test's record list is
    // empty when its records were parsed straight from the file.
    hyx::ValuePtr document;
};

// An isotherm file is shown against water activity unless the view names another axis.
// Read and processing failures are thrown with their message.
GridFile openGrid(const std::string& file, hyx::ViewState view = {}, bool axisChosen = false);

}  // namespace hyxtool
