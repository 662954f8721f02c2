#include "comm/screen_form.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace hyx;

namespace {

std::string colons(int n) { return std::string(static_cast<std::size_t>(n), ':'); }

std::vector<std::pair<int, int>> litDots(const ScreenImage& image) {
    std::vector<std::pair<int, int>> dots;
    for (int r = 0; r < ScreenImage::kHeight; ++r)
        for (int c = 0; c < ScreenImage::kWidth; ++c)
            if (image.lit(c, r)) dots.emplace_back(c, r);
    return dots;
}

}  // namespace

TEST(FastScreen, DecodesDotsAndRuns) {
    struct Case {
        const char* name;
        std::string answer;
        std::vector<std::pair<int, int>> dots;  // (column, row)
    };
    std::vector<Case> cases = {
        {"empty image", colons(128), {}},
        {"dot and run of two", "?2:" + colons(127), {{0, 0}, {0, 1}, {0, 2}}},
        {"second column", ":@" + colons(127), {{1, 1}}},
        {"multi-digit run", "?12:" + colons(127), {}},
        {"two dots in a column", "?A:" + colons(127), {{0, 0}, {0, 2}}},
        {"bottom row", "~:" + colons(127), {{0, 63}}},
        {"run clipped at the bottom", "}5:" + colons(127), {{0, 62}, {0, 63}}},
        {"run in the next column's text", "?:2" + colons(127), {{0, 0}, {1, 1}, {1, 2}}},
        {"last column", colons(127) + "?:", {{127, 0}}},
    };
    for (int r = 0; r <= 12; ++r) cases[3].dots.emplace_back(0, r);
    for (const auto& c : cases) {
        auto image = decodeFastScreen(c.answer);
        ASSERT_TRUE(image.has_value()) << c.name;
        EXPECT_EQ(litDots(*image), c.dots) << c.name;
    }
}

TEST(FastScreen, RejectsWrongColumnCount) {
    for (const std::string& answer : {std::string(), colons(127), colons(129), std::string("ERROR"),
                                      "?2:" + colons(126)}) {
        EXPECT_FALSE(decodeFastScreen(answer).has_value()) << answer;
    }
}

TEST(FastScreen, IgnoresCharactersAboveAndBelowTheImage) {
    // Codes below '?' (other than digits and ':') and far above the last row light nothing.
    auto image = decodeFastScreen("!;\x7f\xff" + colons(128));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->litCount(), 0u);
}

TEST(SlowScreen, DecodesRows) {
    std::string answer = "zxz\r\nzzzA\rq";
    ScreenImage image = decodeSlowScreen(answer);
    EXPECT_EQ(litDots(image), (std::vector<std::pair<int, int>>{{1, 0}, {3, 1}, {0, 2}}));
    EXPECT_EQ(decodeSlowScreen("").litCount(), 0u);
}

TEST(SlowScreen, DropsDotsOutsideTheImage) {
    std::string answer;
    for (int r = 0; r < 70; ++r) answer += std::string(130, 'x') + "\r";
    ScreenImage image = decodeSlowScreen(answer);
    EXPECT_EQ(image.litCount(), static_cast<std::size_t>(ScreenImage::kWidth * ScreenImage::kHeight));
}

TEST(ScreenForms, EncodersRoundTrip) {
    std::mt19937 rng(7);
    std::vector<ScreenImage> images(4);
    images[1].set(0, 0);
    images[1].set(127, 63);
    for (int r = 0; r < ScreenImage::kHeight; ++r) images[2].set(5, r);  // one full column
    for (int r = 0; r < ScreenImage::kHeight; ++r)
        for (int c = 0; c < ScreenImage::kWidth; ++c)
            if (rng() % 3 == 0) images[3].set(c, r);
    for (std::size_t i = 0; i < images.size(); ++i) {
        std::string fast = encodeFastScreen(images[i]);
        EXPECT_EQ(fast.find('>'), std::string::npos) << "a prompt inside the answer, image " << i;
        auto back = decodeFastScreen(fast);
        ASSERT_TRUE(back.has_value()) << i;
        EXPECT_TRUE(*back == images[i]) << "fast form, image " << i;
        EXPECT_TRUE(decodeSlowScreen(encodeSlowScreen(images[i])) == images[i]) << "slow, " << i;
    }
    EXPECT_EQ(encodeFastScreen(images[2]).substr(0, 14), ":::::?63::::::");
}

TEST(ScreenText, RendersBothStyles) {
    ScreenImage image;
    image.set(0, 0);
    image.set(1, 1);
    image.set(2, 0);
    image.set(2, 1);
    std::string ascii = renderScreenText(image, ScreenTextStyle::Ascii);
    EXPECT_EQ(ascii.substr(0, 4), "#.#.");
    EXPECT_EQ(ascii.substr(129, 4), ".##.");
    EXPECT_EQ(std::count(ascii.begin(), ascii.end(), '\n'), 64);
    std::string blocks = renderScreenText(image);
    EXPECT_EQ(blocks.substr(0, 10), "\u2580\u2584\u2588 ");
    EXPECT_EQ(std::count(blocks.begin(), blocks.end(), '\n'), 32);
}

TEST(ScreenForm, AnswersThatAreNoScreenAreNamed) {
    ScreenImage image;
    image.set(3, 5);
    EXPECT_EQ(screenAnswerProblem("scr", encodeFastScreen(image)), "");
    EXPECT_EQ(screenAnswerProblem("get scr", encodeSlowScreen(image)), "");
    struct Case {
        std::string command, answer, problem;
    } cases[] = {
        {"scr", "junk", "0 columns instead of 128."},
        {"scr", std::string(12, ':'), "12 columns instead of 128."},
        {"get scr", "ERROR", "row 1 holds 5 dots instead of 128."},
        {"get scr", "", "0 rows instead of 64."},
        {"get scr", std::string(128, 'z') + "\r" + std::string(128, 'z'), "2 rows instead of 64."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            screenAnswerProblem(c.command, c.answer),
            "The instrument's answer to '" + c.command + "' is not a screen image: " + c.problem)
            << c.answer;
    }
}
