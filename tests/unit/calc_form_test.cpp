// The calculator windows' headless pieces: string table, field checks, formats and the log.
#include "app/calc_form.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "temp_dir.h"

using namespace hyx::app;

TEST(CalcWords, SharedTextsAndNumbering) {
    EXPECT_EQ(Words::text("ERR"), "Error");
    EXPECT_EQ(Words::text("ERR_VALIDATE_ENTER"), "Please enter a value!");
    EXPECT_EQ(Words::get("ERR_VALIDATE_INVALID").english, "Invalid entry!");
    EXPECT_EQ(Words::get("ERR").id, 1);
    EXPECT_LT(Words::get("ERR").id, Words::get("CALCULATE").id);
    EXPECT_THROW(Words::get("NO_SUCH_KEY"), std::out_of_range);
}

TEST(CalcFields, ChecksGiveTheWindowsMessages) {
    const std::string enter = "Please enter a value!", invalid = "Invalid entry!";
    struct Case {
        FieldCheck check;
        std::string text;
        std::optional<std::string> message;
    } cases[] = {
        {FieldCheck::Number, "12.5", std::nullopt},
        {FieldCheck::Number, "1e3", std::nullopt},
        {FieldCheck::Number, " -3 ", std::nullopt},
        {FieldCheck::Number, "", enter},
        {FieldCheck::Number, "12,5", invalid},
        {FieldCheck::Number, "abc", invalid},
        {FieldCheck::Number, "nan", invalid},
        {FieldCheck::Number, "1e999", invalid},
        {FieldCheck::NonNegative, "0", std::nullopt},
        {FieldCheck::NonNegative, "2.5", std::nullopt},
        {FieldCheck::NonNegative, "-1", invalid},
        {FieldCheck::NonNegative, "", enter},
        {FieldCheck::Name, "", enter},
        {FieldCheck::Name, "Sucrose", std::nullopt},
        {FieldCheck::IsothermFile, "", enter},
        {FieldCheck::IsothermFile, "/d/a.isotherm", std::nullopt},
        {FieldCheck::IsothermFile, "/d/a.ISOTHERM", "Invalid File Type!"},
        {FieldCheck::IsothermFile, "/d/a.hyx", "Invalid File Type!"},
    };
    for (const auto& c : cases) EXPECT_EQ(checkField(c.check, c.text), c.message) << c.text;
    EXPECT_EQ(fieldNumber("1e3"), 1000.0);
    EXPECT_EQ(fixed(162.93801, 4), "162.9380");
    EXPECT_EQ(fixed(0.3, 8), "0.30000000");
}

TEST(CalcLogFile, SectionsAreAppendedInTheirForms) {
    hyx::testsupport::TempDir dir("calclog");
    CalcLog log(dir.path() / "sub" / "logFile_data.dat");
    log.opened("Calculate Shelf Life");
    log.saving({{"Total Mass: ", "100"}, {"Initial Aw", "0.3"}});
    log.results({{"Shelf Life: ", "162.9380"}});
    log.savingTable({"Name", "Aw"}, {});
    log.savingTable({"Name", "Aw"}, {{"Salt", "0.75"}});
    std::ifstream in(log.path());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::regex form(
        "\n\nCalculate Shelf Life\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d(\\.\\d{6})?\\]\n"
        "\nSaving data...\nTotal Mass: 100\nInitial Aw: 0.3\nShelf Life: 162.9380\n"
        "\nSaving data...\nNo data entered\n"
        "\nSaving data...\nName\tAw\nSalt\t0.75\n");
    EXPECT_TRUE(std::regex_match(text, form)) << text;

    CalcLog bad(dir.path() / "sub" / "logFile_data.dat" / "x");
    EXPECT_THROW(bad.opened("x"), std::runtime_error);
}
