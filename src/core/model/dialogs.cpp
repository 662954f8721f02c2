#include "model/dialogs.h"

namespace hyx {

std::string filterText(const FileTypes& types) {
    if (types.pairs.empty()) return types.pattern;
    std::string out;
    for (const auto& [desc, ext] : types.pairs) {
        if (!out.empty()) out += "| ";
        out += desc + " (*" + ext + ")|*" + ext;
    }
    return out;
}

}  // namespace hyx
