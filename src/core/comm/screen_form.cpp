#include "comm/screen_form.h"

#include <algorithm>
#include <cctype>

namespace hyx {

bool ScreenImage::lit(int column, int row) const {
    if (column < 0 || column >= kWidth || row < 0 || row >= kHeight) return false;
    return dots_.test(static_cast<std::size_t>(row * kWidth + column));
}

void ScreenImage::set(int column, int row, bool on) {
    if (column < 0 || column >= kWidth || row < 0 || row >= kHeight) return;
    dots_.set(static_cast<std::size_t>(row * kWidth + column), on);
}

std::optional<ScreenImage> decodeFastScreen(std::string_view answer) {
    if (std::count(answer.begin(), answer.end(), ':') != ScreenImage::kWidth) return std::nullopt;
    ScreenImage image;
    int column = 0;
    int dotRow = -1;  // row of the last dot character; runs count from it
    std::size_t i = 0;
    while (i < answer.size()) {
        unsigned char c = static_cast<unsigned char>(answer[i]);
        if (c == ':') {
            ++column;
            ++i;
        } else if (std::isdigit(c)) {
            long run = 0;
            while (i < answer.size() && std::isdigit(static_cast<unsigned char>(answer[i]))) {
                run = std::min<long>(run * 10 + (answer[i] - '0'), ScreenImage::kHeight);
                ++i;
            }
            if (dotRow >= 0) {
                for (long k = 1; k <= run; ++k) image.set(column, dotRow + static_cast<int>(k));
            }
        } else if (std::isspace(c)) {
            ++i;
        } else {
            dotRow = static_cast<int>(c) - '?';
            image.set(column, dotRow);
            ++i;
        }
    }
    return image;
}

ScreenImage decodeSlowScreen(std::string_view answer) {
    ScreenImage image;
    int row = 0;
    std::size_t i = 0;
    while (i < answer.size() && row < ScreenImage::kHeight) {
        while (i < answer.size() && std::isspace(static_cast<unsigned char>(answer[i]))) ++i;
        if (i >= answer.size()) break;
        int column = 0;
        while (i < answer.size() && !std::isspace(static_cast<unsigned char>(answer[i]))) {
            if (answer[i] != 'z') image.set(column, row);
            ++column;
            ++i;
        }
        ++row;
    }
    return image;
}

std::string screenAnswerProblem(std::string_view command, std::string_view answer) {
    const std::string head =
        "The instrument's answer to '" + std::string(command) + "' is not a screen image: ";
    if (command == "scr") {
        const auto columns = std::count(answer.begin(), answer.end(), ':');
        if (columns == ScreenImage::kWidth) return {};
        return head + std::to_string(columns) + " columns instead of " +
               std::to_string(ScreenImage::kWidth) + ".";
    }
    int rows = 0;
    std::size_t i = 0;
    while (i < answer.size()) {
        while (i < answer.size() && std::isspace(static_cast<unsigned char>(answer[i]))) ++i;
        if (i >= answer.size()) break;
        std::size_t start = i;
        while (i < answer.size() && !std::isspace(static_cast<unsigned char>(answer[i]))) ++i;
        ++rows;
        if (i - start != static_cast<std::size_t>(ScreenImage::kWidth))
            return head + "row " + std::to_string(rows) + " holds " + std::to_string(i - start) +
                   " dots instead of " + std::to_string(ScreenImage::kWidth) + ".";
    }
    if (rows == ScreenImage::kHeight) return {};
    return head + std::to_string(rows) + " rows instead of " +
           std::to_string(ScreenImage::kHeight) + ".";
}

std::string encodeFastScreen(const ScreenImage& image) {
    std::string out;
    for (int column = 0; column < ScreenImage::kWidth; ++column) {
        int row = 0;
        while (row < ScreenImage::kHeight) {
            if (!image.lit(column, row)) {
                ++row;
                continue;
            }
            int end = row + 1;
            while (end < ScreenImage::kHeight && image.lit(column, end)) ++end;
            out += static_cast<char>('?' + row);
            if (end - row > 1) out += std::to_string(end - row - 1);
            row = end;
        }
        out += ':';
    }
    return out;
}

std::string encodeSlowScreen(const ScreenImage& image) {
    std::string out;
    out.reserve((ScreenImage::kWidth + 1) * ScreenImage::kHeight);
    for (int row = 0; row < ScreenImage::kHeight; ++row) {
        if (row > 0) out += '\r';
        for (int column = 0; column < ScreenImage::kWidth; ++column) {
            out += image.lit(column, row) ? 'x' : 'z';
        }
    }
    return out;
}

std::string renderScreenText(const ScreenImage& image, ScreenTextStyle style) {
    std::string out;
    if (style == ScreenTextStyle::Ascii) {
        for (int row = 0; row < ScreenImage::kHeight; ++row) {
            for (int column = 0; column < ScreenImage::kWidth; ++column) {
                out += image.lit(column, row) ? '#' : '.';
            }
            out += '\n';
        }
        return out;
    }
    for (int row = 0; row < ScreenImage::kHeight; row += 2) {
        for (int column = 0; column < ScreenImage::kWidth; ++column) {
            bool top = image.lit(column, row);
            bool bottom = image.lit(column, row + 1);
            if (top && bottom) {
                out += "\u2588";
            } else if (top) {
                out += "\u2580";
            } else if (bottom) {
                out += "\u2584";
            } else {
                out += ' ';
            }
        }
        out += '\n';
    }
    return out;
}

}  // namespace hyx
