#include "model/dialogs.h"

#include <algorithm>
#include <cctype>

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

Dialogs::SaveChoice Dialogs::asksavefilenameAndFilter(const std::string& initDir,
                                                      const FileTypes& types,
                                                      const std::string& prompt,
                                                      const std::string& defaultFile,
                                                      bool askOverwrite) {
    SaveChoice choice{asksavefilename(initDir, types, prompt, defaultFile, askOverwrite), 0};
    std::string lower = choice.path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::size_t i = 0; i < types.pairs.size(); ++i) {
        const std::string& ext = types.pairs[i].second;
        if (lower.size() >= ext.size() && lower.ends_with(ext)) {
            choice.filterIndex = static_cast<int>(i);
            break;
        }
    }
    return choice;
}

}  // namespace hyx
