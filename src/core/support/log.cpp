#include "support/log.h"

#include <cstdio>
#include <string>

namespace hyx {

// Minimal sink until the run log is opened; replaced by the run-log implementation.
void logPrint(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

void logMessage(int level, std::string_view text) {
    if (level <= 5) logPrint(text);
}

}  // namespace hyx
