// The calculator windows' headless pieces: string table, field checks, formats and the log.
#include "app/calc_form.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "temp_dir.h"

using namespace hyx::app;

// Every key the calculator and isotherm windows look up.
const char* const kKeys =
    "ADD_ENTRY ADD_FILE ADD_INGREDIENT ADD_ISOTHERM ADD_ROW ADD_TIME_AMNT ADSORPTION "
    "AIR_HUMID AMBIENT_TEMP AMOUNT ATMOS_PRESS AW AW_HUMECTANT_TITLE B0 B1 B2 B3 BET BET_EQ "
    "BTN_CHECK_ADSORPTION BTN_CHECK_ALL BTN_CHECK_DESORPTION BTN_CLOSE BTN_CONTINUE "
    "BTN_EXPORT BTN_NO BTN_SAVE BTN_UNCHECK_ALL BTN_VIEW_RESULTS BTN_YES C C1 CALCULATE "
    "CALCULATE_SHELF_TITLE CALC_ADD_SOLUTE_TITLE CALC_AW_PACKAGE_TITLE "
    "CALC_PACK_CONDUCT_SPEC_TITLE CALC_PACK_CONDUCT_TITLE CHECK_UNCHECK CHEM_ADD_TITLE "
    "COLLECT_DATA COMPARE_TITLE CRIT_AW_SHELF CUMULATIVE_TIME_HRS CUMULATIVE_TIME_MINS "
    "CURR_AW DAYS DDI DELETE DELETE_ENTRY DEL_ISOTHERM DESIRED_AW DESORPTION DICT_AW "
    "DICT_AW_RESET DICT_DDI DICT_DVS DICT_END DICT_EQUIL DICT_ERR DICT_PRE_TEST "
    "DICT_QUICK_DRY DICT_QUICK_WET DICT_READING DICT_WEIGHT DICT_WEIGHT_RESET DIRECTION DLP "
    "DLP_EQ1 DLP_EQ2 DRY_BASIS DRY_WEIGHT DVS D_EFF E0 EDIT EDIT_ENTRY EDIT_ISOTHERM EI "
    "END_AW ENTER_DATA_MODELING ENTER_TEMP ENTER_TEMPERATURE EOP EQUIL_AW EQ_BET EQ_CHI ERR "
    "ERR_AW_TEMP_EXISTS ERR_CLIPBOARD ERR_DATA_BAD_CANT_CALCULATE ERR_DATA_ENTER "
    "ERR_DATA_INVALID ERR_DATA_INVALID_E0 ERR_DATA_INVALID_SHELF ERR_DATA_INVALID_UNEVEN "
    "ERR_DATA_MISSING ERR_DATA_MISSING_CANT_CALCULATE_BET ERR_DATA_MISSING_CANT_CALCULATE_DLP "
    "ERR_DATA_MISSING_VALUES ERR_DATA_NEGATIVE_SHELF ERR_EDIT_SELECT ERR_ENTER_FILE "
    "ERR_ENTER_TEMPS ERR_FILE_INVALID_DATA ERR_FILE_INVALID_DDI ERR_FILE_INVALID_MC "
    "ERR_FILE_INVALID_MC_ONLY ERR_FILE_INVALID_UNEVEN ERR_FILE_INVALID_WEIGHT "
    "ERR_FILE_MISSING ERR_FILE_MISSING_OPEN ERR_FILE_NOT_HYX_OR_ISO ERR_FILE_SELECT "
    "ERR_FILE_TEMP_MISSING ERR_HIGHER_AW ERR_INGR_ALREADY_EXISTS ERR_INGR_MISSING_NAME "
    "ERR_MISSING_DLP ERR_MISSING_ENTRY ERR_NAME_EXISTS ERR_NEED_4_PTS ERR_NEED_PTS "
    "ERR_NEGATIVE_VALUE ERR_NO_DATA_SELECTED ERR_OVERWRITE ERR_SELECT_BLOCK_COPY "
    "ERR_SELECT_BLOCK_CUT ERR_SORPT ERR_THREE_ENTRIES ERR_TIME_AMNT_MATCH "
    "ERR_TIME_AMNT_MISSING ERR_TIME_DUP ERR_TWO_ENTRIES ERR_VALIDATE_ENTER "
    "ERR_VALIDATE_INVALID EXPORT_DEST_TITLE FILE FILES FILE_DDI FILE_DVS_ONLY FILE_SLOPE_DLP "
    "FINAL_AW FINAL_MC FIRST_ORDER GAB GAB_EQ GENERATE_ISO_FILE_TITLE GENERATE_ISO_HYX_TITLE "
    "GENERATE_ISO_TABLE_TITLE GLASS_TITLE GRAPH_AW GRAPH_BET GRAPH_CHI GRAPH_DLP "
    "GRAPH_DRAG_DESCRP GRAPH_EQ GRAPH_GAB GRAPH_ISOTHERM GRAPH_LN GRAPH_LN_LN GRAPH_MC "
    "GRAPH_MISSING_DATA_ERR GRAPH_NOT_SELECTED GRAPH_SELECTED GRAPH_TEMP1000K GRAPH_TIME "
    "GRAPH_WEIGHT GROVER GROVER_RECIPE_TITLE G_SOLID G_WATER HEAT HEAT_TITLE HOURS "
    "HUMECTANT_ADD HUMECTANT_NAME HUMID_IN_CHAMBER IF_FILE INGREDIENT INGREDIENT_LIST "
    "INGREDIENT_NAME INITIAL_MOISTURE INIT_AW INIT_MC INTEREST_AW INTEREST_TEMP "
    "ISOTHERM_FILE_SAVE ISOTHERM_METHOD ISOTHERM_NAME ISOTHERM_RESULTS ISOTHERM_TITLE "
    "ISO_FILES ISO_SLOPE K KINETICS_TITLE LEFT_AT_SHELF LIST_ACIDS LIST_ALANINE "
    "LIST_AMINOBUTYRIC LIST_CITRIC LIST_DEXTROSE LIST_FAT LIST_FRUCTOSE LIST_GALACTOSE "
    "LIST_GLYCEROL LIST_GLYCINE LIST_GUMS LIST_LACTIC_ACID LIST_LACTOSE LIST_LACTULOSE "
    "LIST_MALIC LIST_MALTOSE LIST_MANNITOL LIST_MANNOSE LIST_PECTIN LIST_PEG_400 LIST_PEG_600 "
    "LIST_PROPYLENE_GLY LIST_PROTEIN LIST_SODIUM LIST_SORBITOL LIST_STARCH LIST_SUCROSE "
    "LIST_SUGAR LIST_TARTARIC LIST_XYLOSE LOAD_FILE_PROMPT M0 MASS MC METHOD_BET METHOD_CHI "
    "MIXING_TITLE MODELING MOISTURE_CONFIG NORRISH OF_SOLID OF_WATER OVERWRITE PACK_CONDUCT "
    "PATH_LENGTH PERM PERM_DAYS PLEASE_ADD_INGR PLEASE_FILL PLEASE_SELECT_DATA PREDICT_AW "
    "Q_10 Q_A R2 REGRESSION RESULTS RESULT_NA ROSS_RECIPE_TITLE SECONDS SECOND_DERIVATIVE "
    "SELECT_ALL SELECT_DATA_MODEL_TITLE SELECT_FILE_METHOD SELECT_G SELECT_ISO SELECT_KG "
    "SELECT_KINETIC SELECT_LBS SELECT_MOLAL SHELF SHELF_DESIRED SHELF_LIFE SORPT SOURCE "
    "SPEC_MC STAGE STORE_HUMID SURFACE_AREA SURFACE_MATERIAL SURFACE_METHOD SURFACE_PACKAGE "
    "SURFACE_TITLE TABLE_TIME_OPT TABLE_WEIGHT_OPT TEMPERATURE TEMP_AW TEMP_ISO "
    "TESTING_VALUES TEST_HUMID TEST_TEMP TIME TIME_IN_CHAMBER TIME_IN_PACK TIME_MIN TOTALS "
    "TOTAL_AW TOTAL_MASS TOTAL_SURFACE TYPE USE WATER_SOLID WET_BASIS WVTR WVTR_OR_CONDUCT "
    "ZERO_ORDER ";

TEST(CalcWords, EveryKeyResolvesWithItsText) {
    std::istringstream in(kKeys);
    std::set<int> ids;
    std::size_t count = 0;
    for (std::string key; in >> key; ++count) {
        const Word* w = nullptr;
        ASSERT_NO_THROW(w = &Words::get(key)) << key;
        EXPECT_FALSE(w->text.empty()) << key;
        EXPECT_EQ(w->text, w->english) << key;  // the shown text is the English text
        EXPECT_GT(w->id, 0) << key;
        ids.insert(w->id);
    }
    EXPECT_EQ(ids.size(), count);  // numbers are unique
    EXPECT_GE(Words::size(), count);
    EXPECT_EQ(Words::get("ADD_ENTRY").id, 1);
    EXPECT_LT(Words::get("ERR").id, Words::get("ZERO_ORDER").id);
    EXPECT_THROW(Words::get("NO_SUCH_KEY"), std::out_of_range);
    EXPECT_THROW(Words::get("err"), std::out_of_range);  // keys are upper case
}

TEST(CalcWords, TextsAsTheWindowsQuoteThem) {
    const std::pair<const char*, const char*> quoted[] = {
        {"ERR", "Error"},
        {"ERR_VALIDATE_ENTER", "Please enter a value!"},
        {"ERR_VALIDATE_INVALID", "Invalid entry!"},
        {"ERR_EDIT_SELECT", "Select an entry to edit"},
        {"PLEASE_FILL", "Please fill in the following fields"},
        {"RESULT_NA", "N/A"},
        {"SELECT_MOLAL", "molal"},
        {"ERR_CLIPBOARD", "Can't open the clipboard!"},
        {"ERR_SELECT_BLOCK_CUT", "Please select a block of data to cut!"},
        {"FILE_SLOPE_DLP",
         "Please enter a slope, DLP coefficients (b1,b2,b3), or an Isotherm file"},
        {"WVTR_OR_CONDUCT",
         "Please enter WVTR, testing temperature, and testing humidity OR the permeance"},
        {"CALC_PACK_CONDUCT_TITLE",
         "Calculate Package WVTR Using Environmental Chamber and an Isotherm"},
        {"ERR_DATA_INVALID_SHELF", "Invalid Data: Unable to calculate Shelf Life!"},
        {"ERR_DATA_NEGATIVE_SHELF", "Negative result. Please check your input values."},
        {"ERR_MISSING_DLP", "Isotherm %s has missing or bad DLP data!"},
        {"AW_HUMECTANT_TITLE", "%s - Water Activity Prediction of Humectant"},
        {"ERR_HIGHER_AW",
         "Water activity is lower than 0.6, unable to accurately calculate Humectant to add."},
        {"LIST_AMINOBUTYRIC", "a-Aminobutyric Acid"},
        {"LIST_SUGAR", "Invert Sugar"},
        {"ROSS_RECIPE_TITLE", "Ross - Water Activity Prediction Recipe"},
        {"ERR_TIME_AMNT_MATCH", "Time/Amount data lengths do not match!"},
        {"GRAPH_EQ", "f(x) = %s x + %s\nR^2 = %s"},
        {"DICT_AW_RESET", "aw Cal Reset"},
    };
    for (const auto& [key, text] : quoted) EXPECT_EQ(Words::text(key), text) << key;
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
