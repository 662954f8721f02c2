#include "app/caption.h"

namespace hyx::app {

CaptionLines layoutCaption(std::string_view text) {
    static constexpr std::string_view kFirmware = "Firmware:";
    CaptionLines out;
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, kFirmware.size()) == kFirmware) {
            out.smallFirstLine = true;
            i += kFirmware.size();
        } else {
            shown.push_back(text[i++]);
        }
    }
    const auto br = shown.find('\n');
    out.first = shown.substr(0, br);
    if (br != std::string::npos) out.rest = shown.substr(br + 1);
    return out;
}

}  // namespace hyx::app
