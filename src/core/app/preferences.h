// The read-only preferences file (an object stream) of the main window.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "model/value.h"

namespace hyx {

// {"Application": {"detailed_log": true, "check_updates": false}}
ValuePtr defaultPrefs();
// Reads the preferences map: keys lower-cased, "localeselect" set to the interface
// language. A file that cannot be read calls onCorrupt(title, text) (the caller shows the
// box) and gives the defaults; no file gives the defaults.
ValuePtr loadPrefs(
    std::string_view title, const ValuePtr& defaults = defaultPrefs(),
    const std::function<void(const std::string&, const std::string&)>& onCorrupt = {});

}  // namespace hyx
