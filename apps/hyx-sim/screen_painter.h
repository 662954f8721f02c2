// What the simulated instrument shows on its 128 x 64 display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "comm/screen_form.h"

namespace hyxsim {

struct ScreenState {
    int page = 1;  // 1 status, 2 information, 3 weight plot; set by the digit keys
    int lastKey = -1;
    std::string firmware, serial, testName, stageType, battery;
    std::int64_t clock = 0;
    int stage = -1, stageCount = 0;
    long records = 0;
    double aw = 0, weight = 0, temperature = 0;
    std::vector<double> weights;  // recent weights, oldest first
};

hyx::ScreenImage paintScreen(const ScreenState& state);
// Draws text in the built-in 3 x 5 font (letters shown in capitals); returns the end column.
int drawText(hyx::ScreenImage& image, int column, int row, const std::string& text, int scale = 1);

}  // namespace hyxsim
