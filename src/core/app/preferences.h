// The read-only preferences file (an object stream) of the main window.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "model/value.h"

namespace hyx {

// {"Application": {"detailed_log": true, "check_updates": false, "update_url": "",
//  "support_address": ""}}: no online address is built in. update_url is the address of the
// version file the update checks read; support_address the mail address feedback goes to.
ValuePtr defaultPrefs();
// Reads the preferences map: keys lower-cased, "localeselect" set to the interface
// language. A file that cannot be read calls onCorrupt(title, text) (the caller shows the
// box) and gives the defaults; no file gives the defaults.
ValuePtr loadPrefs(
    std::string_view title, const ValuePtr& defaults = defaultPrefs(),
    const std::function<void(const std::string&, const std::string&)>& onCorrupt = {});

// The text of Application > key, whether the group is spelt "Application" (the defaults) or
// "application" (a file, whose keys are lower-cased); empty when missing or not a text.
std::string applicationPref(const ValuePtr& prefs, std::string_view key);
// The same for a yes/no preference; fallback when missing or not a yes/no.
bool applicationFlag(const ValuePtr& prefs, std::string_view key, bool fallback);

}  // namespace hyx
