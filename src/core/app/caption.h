// How the instrument caption at the left of the tool bar is laid out: the first line in the
// caption font, later lines in a smaller one; firmware text is shown small throughout.
#pragma once

#include <string>
#include <string_view>

namespace hyx::app {

struct CaptionLines {
    std::string first;            // the first line (selectionTxt)
    std::string rest;             // the later lines, joined by line breaks (selectionFirmwareTxt)
    bool smallFirstLine = false;  // the first line uses the smaller font as well
};

// Splits the caption text at its first line break. Every "Firmware:" is taken out of the
// text; when there was one, the smaller font is used from the first line on.
CaptionLines layoutCaption(std::string_view text);

}  // namespace hyx::app
