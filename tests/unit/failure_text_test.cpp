// What error boxes say: the readers' technical texts (keys, raw lines, kinds, raw instrument
// answers) become sentences; the program's own sentences and intros stay as they are.
#include "app/failure_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/processing.h"
#include "model/records.h"
#include "model/time_base.h"
#include "model/value.h"

using namespace hyx;
using hyx::app::userFailureText;

namespace {

// The text a reader throws for a bad input.
std::string thrown(const std::function<void()>& read) {
    try {
        read();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "nothing was thrown";
}

}  // namespace

TEST(UserFailureText, ReadersTextsBecomeSentences) {
    const std::string intro = "The following error has occurred: ";
    auto noDtype = Value::map();
    for (const char* key : {"data", "basis", "init_mc_percent", "dry_weight"})
        noDtype->set(key, Value::none());
    const struct {
        std::string raw, shown;
    } cases[] = {
        // From the readers themselves.
        {intro + thrown([&] { analyzeFileData(*noDtype); }),
         intro + "The test is not complete: part of its test description is missing."},
        {thrown([] { processData(std::vector<std::string_view>{"1 2 x"}); }),
         "Record 1 of the test is damaged and cannot be read."},
        {thrown([] { Value::text("a")->asDouble(); }),
         "The test's data is damaged: part of it cannot be read."},
        {thrown([] { parseCalendarTime("12/40/2023", "%m/%d/%Y"); }),
         "A date or time in the data cannot be read."},
        // Texts of the readers that need a file or an instrument to be made.
        {"The test's initial moisture content (init_mc_percent) is not a number.",
         "The test's initial moisture content cannot be read."},
        {"Isotherm row 3 has 5 values instead of 20",
         "The isotherm's data is damaged: part of it cannot be read."},
        {"Stage 2: \"starttc\" is not a text.",
         "A stage description is damaged and cannot be read."},
        {"The instrument's record count 'OK' is not a number.",
         "The instrument's record count could not be read."},
        {"The instrument sent an unreadable description of stage 3: '1 2 x'.",
         "The instrument sent an unreadable description of stage 3."},
        {"Could not open a.hyx.\nThe file is not a test file: expected a map, found list",
         "Could not open a.hyx.\nThe test's data is damaged: part of it cannot be read."},
        // A defect in the standard library's words.
        {intro + thrown([] { std::vector<int>().at(3); }),
         intro + "an unexpected failure in the program; the run log has the details."},
        // The program's own sentences stay.
        {intro + "No instrument is connected.", intro + "No instrument is connected."},
        {"The custom reference weight is missing. Enter it in Configure.",
         "The custom reference weight is missing. Enter it in Configure."},
        {"Could not find HYX on specified port!  Found 'XYZ' instead.",
         "Could not find HYX on specified port!  Found 'XYZ' instead."},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(userFailureText(c.raw), c.shown) << c.raw;
}
