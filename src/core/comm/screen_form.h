// The instrument's display image (128 x 64 dots) and its two transfer forms.
//
// Fast form (answer to "scr"): one text per column, each ended by ':' (a whole image holds
// exactly 128 of them). A non-digit character lights the dot whose row is its code minus the
// code of '?'; a run of decimal digits n lights n more dots directly below that dot.
// Slow form (answer to "get scr"): rows separated by white space; every character other than
// 'z' lights the dot at its position.
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

namespace hyx {

class ScreenImage {
public:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 64;

    // Out-of-range positions read as dark and are ignored when set.
    bool lit(int column, int row) const;
    void set(int column, int row, bool on = true);
    void clear() { dots_.reset(); }
    std::size_t litCount() const { return dots_.count(); }
    bool operator==(const ScreenImage& other) const { return dots_ == other.dots_; }

private:
    std::bitset<kWidth * kHeight> dots_;
};

enum class ScreenForm { Fast, Slow };

// Decodes a fast-form answer; absent when it does not hold exactly 128 ':' (not an image).
// Dots that would fall outside the 64 rows are dropped.
std::optional<ScreenImage> decodeFastScreen(std::string_view answer);
// Decodes a slow-form answer; rows and columns beyond the image are dropped.
ScreenImage decodeSlowScreen(std::string_view answer);

// Why an answer to "scr" or "get scr" is not a screen image ("The instrument's answer to
// 'scr' is not a screen image: 12 columns instead of 128."), or empty when it is one. A slow
// form must hold 64 rows of 128 dots.
std::string screenAnswerProblem(std::string_view command, std::string_view answer);

// The forms as the instrument writes them (runs of lit dots as digit counts; slow-form rows
// of 128 characters, 'z' for a dark dot, separated by CR).
std::string encodeFastScreen(const ScreenImage& image);
std::string encodeSlowScreen(const ScreenImage& image);

// A text picture of the image for terminals: Blocks packs two rows into one line with the
// Unicode half blocks; Ascii draws one line per row with '#' and '.'.
enum class ScreenTextStyle { Blocks, Ascii };
std::string renderScreenText(const ScreenImage& image, ScreenTextStyle style = ScreenTextStyle::Blocks);

}  // namespace hyx
