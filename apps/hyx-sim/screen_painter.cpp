#include "screen_painter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <map>

namespace hyxsim {

namespace {

// 3 x 5 glyphs, 15 bits read row by row from the top left.
const std::map<char, unsigned>& font() {
    static const std::map<char, unsigned> glyphs = {
        {'0', 0x7b6f}, {'1', 0x2c97}, {'2', 0x73e7}, {'3', 0x72cf}, {'4', 0x5bc9}, {'5', 0x79cf},
        {'6', 0x79ef}, {'7', 0x7292}, {'8', 0x7bef}, {'9', 0x7bcf}, {'A', 0x2bed}, {'B', 0x6bae},
        {'C', 0x3923}, {'D', 0x6b6e}, {'E', 0x79a7}, {'F', 0x79a4}, {'G', 0x396b}, {'H', 0x5bed},
        {'I', 0x7497}, {'J', 0x126a}, {'K', 0x5bad}, {'L', 0x4927}, {'M', 0x5fed}, {'N', 0x6b6d},
        {'O', 0x2b6a}, {'P', 0x6ba4}, {'Q', 0x2b73}, {'R', 0x6bad}, {'S', 0x388e}, {'T', 0x7492},
        {'U', 0x5b6f}, {'V', 0x5b6a}, {'W', 0x5bfd}, {'X', 0x5aad}, {'Y', 0x5a92}, {'Z', 0x72a7},
        {' ', 0x0000}, {'.', 0x0002}, {':', 0x0410}, {'-', 0x01c0}, {'%', 0x52a5}, {'/', 0x12a4},
        {'(', 0x2922}, {')', 0x224a}, {'>', 0x4454}, {'+', 0x05d0}, {'=', 0x0e38}, {'_', 0x0007},
    };
    return glyphs;
}

std::string clockText(std::int64_t quorsec) {
    std::time_t t = static_cast<std::time_t>(quorsec + 946684800LL);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d/%m/%y %H:%M", &tm);
    return buf;
}

std::string fixed(double v, int places) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    return buf;
}

void hline(hyx::ScreenImage& image, int row) {
    for (int c = 0; c < hyx::ScreenImage::kWidth; ++c) image.set(c, row);
}

}  // namespace

int drawText(hyx::ScreenImage& image, int column, int row, const std::string& text, int scale) {
    for (char ch : text) {
        char key = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        auto it = font().find(key);
        unsigned bits = it == font().end() ? 0x7fffu : it->second;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                if (bits & (1u << (14 - (r * 3 + c))))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            image.set(column + c * scale + dx, row + r * scale + dy);
        column += 4 * scale;
    }
    return column;
}

hyx::ScreenImage paintScreen(const ScreenState& s) {
    hyx::ScreenImage image;
    drawText(image, 0, 0, "HYX " + s.serial);
    std::string clock = clockText(s.clock);
    drawText(image, 128 - 4 * static_cast<int>(clock.size()), 0, clock);
    hline(image, 7);
    if (s.page == 2) {
        drawText(image, 0, 10, "FIRMWARE " + s.firmware);
        drawText(image, 0, 17, "SERIAL   " + (s.serial.empty() ? std::string("NONE") : s.serial));
        drawText(image, 0, 24, "RECORDS  " + std::to_string(s.records));
        drawText(image, 0, 31, "BATTERY  " + s.battery);
        drawText(image, 0, 38, "SELF TEST OK");
    } else if (s.page == 3) {
        drawText(image, 0, 10, "WEIGHT MG");
        if (s.weights.size() >= 2) {
            auto [lo, hi] = std::minmax_element(s.weights.begin(), s.weights.end());
            double span = std::max(*hi - *lo, 1e-6);
            int n = static_cast<int>(s.weights.size());
            for (int i = 0; i < n; ++i) {
                int column = i * 127 / std::max(1, n - 1);
                int row = 55 - static_cast<int>((s.weights[i] - *lo) / span * 38.0);
                image.set(column, row);
            }
            drawText(image, 48, 10, fixed(*lo, 1) + "-" + fixed(*hi, 1));
        } else {
            drawText(image, 0, 30, "NO DATA");
        }
    } else {
        if (s.stage >= 0) {
            drawText(image, 0, 10, s.testName.substr(0, 32));
            drawText(image, 0, 17,
                     "STAGE " + std::to_string(s.stage + 1) + "/" + std::to_string(s.stageCount) +
                         " " + s.stageType);
        } else {
            drawText(image, 0, 10, "READY - NO TEST");
        }
        drawText(image, 0, 27, "AW");
        drawText(image, 12, 24, fixed(s.aw, 4), 2);
        drawText(image, 0, 38, "WT " + fixed(s.weight, 1) + " MG");
        drawText(image, 0, 45, "T  " + fixed(s.temperature, 2) + " C");
    }
    hline(image, 56);
    std::string footer = "1 STATUS 2 INFO 3 PLOT";
    if (s.lastKey == 0 || s.lastKey >= 4)
        footer = "KEY " + std::to_string(s.lastKey) + " - NO MENU";
    drawText(image, 0, 58, footer);
    return image;
}

}  // namespace hyxsim
