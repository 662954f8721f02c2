#include "support/version_text.h"

#include "support/app_identity.h"

namespace hyx {

std::string versionText(std::string_view program) {
    return std::string(program) + " (" + identity::kTitle + ") " + identity::kVersion + "\n" +
           identity::kTitle + " is proprietary software of " + identity::kMakerFolder +
           ". All rights reserved.\n";
}

}  // namespace hyx
