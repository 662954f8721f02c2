// Hands web and mail links to the desktop's own programs (browser, mail program).
#pragma once

#include <string>
#include <string_view>

namespace hyx {

enum class LinkKind {
    Web,    // http:// or https://
    Mail,   // mailto:
    Other,  // anything else: shown where it was clicked
};

// The kind of a link by its scheme (letter case ignored). A link holding control characters
// or blanks is never handed on.
LinkKind classifyLink(std::string_view url);

// Runs the opener (by default the desktop's "xdg-open") with the link as its single argument,
// without a shell, and does not wait for it unless exitStatus is given (then it waits and
// stores the opener's wait status). Only web and mail links are handed on; answers false for
// any other link or when the opener cannot be started.
bool openExternalLink(std::string_view url, const std::string& opener = "xdg-open",
                      int* exitStatus = nullptr);

}  // namespace hyx
