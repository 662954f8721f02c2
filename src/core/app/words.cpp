// The calculator windows' string table.
#include <map>
#include <stdexcept>

#include "app/calc_form.h"

namespace hyx::app {

namespace {

using Table = std::map<std::string, Word, std::less<>>;

// Entries in definition order; a key given twice keeps its later text and number.
const Table& table() {
    static const Table words = [] {
        Table t;
        int next = 0;
        auto def = [&](const char* key, const char* english) {
            t[key] = Word{english, ++next, english};
        };
        def("ADD_ENTRY", "Add Entry");
        def("ADD_FILE", "Add File");
        def("ADD_INGREDIENT", "Add Ingredient");
        def("ADD_ISOTHERM", "Add Isotherm");
        def("ADD_ROW", "Add Row");
        def("ADD_TIME_AMNT", "Add Time/Amount");
        def("ADSORPTION", "Adsorption");
        def("AIR_HUMID", "Humidity of Air (%)");
        def("AMBIENT_TEMP", "Ambient Temperature (C)");
        def("AMOUNT", "Amount");
        def("ATMOS_PRESS", "Atmospheric Pressure (kPa)");
        def("AW", "Aw");
        def("AW_HUMECTANT_TITLE", "%s - Water Activity Prediction of Humectant");
        def("B0", "b0");
        def("B1", "b1");
        def("B2", "b2");
        def("B3", "b3");
        def("BET", "BET");
        def("BET_EQ", "m = (c * m0 * aw) / ((1 - aw)[1 + (aw(c - 1))])");
        def("BTN_CHECK_ADSORPTION", "Select Adsorption");
        def("BTN_CHECK_ALL", "Check All");
        def("BTN_CHECK_DESORPTION", "Select Desorption");
        def("BTN_CLOSE", "Close");
        def("BTN_CONTINUE", "Continue");
        def("BTN_EXPORT", "Export");
        def("BTN_NO", "No");
        def("BTN_SAVE", "Save");
        def("BTN_UNCHECK_ALL", "Uncheck All");
        def("BTN_VIEW_RESULTS", "View Isotherm Model");
        def("BTN_YES", "Yes");
        def("C", "c");
        def("C1", "c1");
        def("CALCULATE", "Calculate");
        def("CALCULATE_SHELF_TITLE", "Calculate Shelf Life of Product in Package");
        def("CALC_ADD_SOLUTE_TITLE", "%s - Prediction of Added Solute to Lower Water Activity");
        def("CALC_AW_PACKAGE_TITLE", "Calculate Water Activity in a Package");
        def("CALC_PACK_CONDUCT_SPEC_TITLE", "Calculate Package WVTR to Give Specific Shelf Life");
        def("CALC_PACK_CONDUCT_TITLE",
            "Calculate Package WVTR Using Environmental Chamber and an Isotherm");
        def("CHECK_UNCHECK", "Check/Uncheck");
        def("CHEM_ADD_TITLE", "Add Test Condition");
        def("COLLECT_DATA", "Collected Data");
        def("COMPARE_TITLE", "Compare Isotherms");
        def("CRIT_AW_SHELF", "Critical Aw for Shelf Life");
        def("CUMULATIVE_TIME_HRS", "Cumulative Time (hr)");
        def("CUMULATIVE_TIME_MINS", "Cumulative Time (min)");
        def("CURR_AW", "Current Aw");
        def("DAYS", "Days");
        def("DDI", "DDI");
        def("DELETE", "Delete");
        def("DELETE_ENTRY", "Delete Entry");
        def("DEL_ISOTHERM", "Delete Isotherm");
        def("DESIRED_AW", "Desired Aw");
        def("DESORPTION", "Desorption");
        def("DICT_AW", "aw Cal");
        def("DICT_AW_RESET", "aw Cal Reset");
        def("DICT_DDI", "DDI");
        def("DICT_DVS", "DVS");
        def("DICT_END", "Endpoint");
        def("DICT_EQUIL", "Equilibration Point");
        def("DICT_ERR", "Error");
        def("DICT_PRE_TEST", "Pre-Test");
        def("DICT_QUICK_DRY", "Quick Dry");
        def("DICT_QUICK_WET", "Quick Wet");
        def("DICT_READING", "Reading");
        def("DICT_WEIGHT", "Weight Cal");
        def("DICT_WEIGHT_RESET", "Weight Cal Reset");
        def("DIRECTION", "Direction");
        def("DLP", "DLP");
        def("DLP_EQ1", "m = b3 * x^3 + b2 * x^2 + b1 * x + b0");
        def("DLP_EQ2", "x = ln(-ln(aw))");
        def("DRY_BASIS", "Dry Basis");
        def("DRY_WEIGHT", "Dry Weight (mg)");
        def("DVS", "DVS");
        def("D_EFF", "Effective Diffusivity");
        def("E0", "E0");
        def("EDIT", "Edit");
        def("EDIT_ENTRY", "Edit Entry");
        def("EDIT_ISOTHERM", "Edit Isotherm");
        def("EI", "Ei");
        def("END_AW", "End Aw");
        def("ENTER_DATA_MODELING", "Please enter data to use for modeling");
        def("ENTER_TEMP", "Enter temperatures to use");
        def("ENTER_TEMPERATURE", "Please enter a temperature");
        def("EOP", "Error of Prediction:");
        def("EQUIL_AW", "Equilibrium Aw");
        def("EQ_BET", "Total Surface Area(m2/g) = M0(Na)(A)/M");
        def("EQ_CHI", "Total Surface Area(m2/g) = (f(Si)(Na)(A))/M");
        def("ERR", "Error");
        def("ERR_AW_TEMP_EXISTS", "Aw/Temperature entry already exists!");
        def("ERR_CLIPBOARD", "Can't open the clipboard!");
        def("ERR_DATA_BAD_CANT_CALCULATE", "Invalid Data: Unable to calculate WVTR or Permeance!");
        def("ERR_DATA_ENTER", "Please enter data to calculate");
        def("ERR_DATA_INVALID", "Invalid Data: No data found in water activity range!");
        def("ERR_DATA_INVALID_E0", "Invalid input: Unable to calculate");
        def("ERR_DATA_INVALID_SHELF", "Invalid Data: Unable to calculate Shelf Life!");
        def("ERR_DATA_INVALID_UNEVEN", "Invalid data: Uneven amount of data!");
        def("ERR_DATA_MISSING", "Missing data!");
        def("ERR_DATA_MISSING_CANT_CALCULATE_BET",
            "Unable to calculate BET with provided data, you must have at least 3 points below "
            "0.50 aw.");
        def("ERR_DATA_MISSING_CANT_CALCULATE_DLP",
            "Unable to calculate DLP with provided data, you must have at least 4 data points.");
        def("ERR_DATA_MISSING_VALUES",
            "Data is missing dry weight or initial moisture content! Please enter the dry weight "
            "or the initial moisture content.");
        def("ERR_DATA_NEGATIVE_SHELF", "Negative result. Please check your input values.");
        def("ERR_EDIT_SELECT", "Select an entry to edit");
        def("ERR_ENTER_FILE", "Please enter a file!");
        def("ERR_ENTER_TEMPS", "Please enter temperatures for file analysis!");
        def("ERR_FILE_INVALID_DATA", "Invalid file: Missing data!");
        def("ERR_FILE_INVALID_DDI", "Invalid file: Must contain DDI data!");
        def("ERR_FILE_INVALID_MC",
            "Invalid file: Missing Dry Weight and Initial Moisture Content data!");
        def("ERR_FILE_INVALID_MC_ONLY", "Invalid file: Missing Moisture Content data!");
        def("ERR_FILE_INVALID_UNEVEN", "Invalid file: Uneven amount of data!");
        def("ERR_FILE_INVALID_WEIGHT", "Invalid file: Missing weight data!");
        def("ERR_FILE_MISSING", "Missing file!");
        def("ERR_FILE_MISSING_OPEN", "Missing file to open!");
        def("ERR_FILE_NOT_HYX_OR_ISO", "Invalid file: Must be a .hyx or .isotherm file!");
        def("ERR_FILE_SELECT", "Invalid file: File not selected!");
        def("ERR_FILE_TEMP_MISSING", "No data exists that is near the given values.");
        def("ERR_HIGHER_AW",
            "Water activity is lower than 0.6, unable to accurately calculate Humectant to add.");
        def("ERR_INGR_ALREADY_EXISTS", "Ingredient already exists!");
        def("ERR_INGR_MISSING_NAME", "Please enter an ingredient name!");
        def("ERR_MISSING_DLP", "Isotherm %s has missing or bad DLP data!");
        def("ERR_MISSING_ENTRY", "Missing entry!");
        def("ERR_NAME_EXISTS", "Isotherm name already exists!");
        def("ERR_NEED_4_PTS",
            "Invalid Data: More than 3 points are required for isotherm modeling!");
        def("ERR_NEED_PTS",
            "Invalid Data: Not enough data points in isotherm file to complete calculations!");
        def("ERR_NEGATIVE_VALUE", "Negative result. Please check your data values.");
        def("ERR_NO_DATA_SELECTED", "No data has been selected to model");
        def("ERR_OVERWRITE", "File already exists: Are you sure you want to overwrite this file?");
        def("ERR_SELECT_BLOCK_COPY", "Please select a block of data to copy!");
        def("ERR_SELECT_BLOCK_CUT", "Please select a block of data to cut!");
        def("ERR_SORPT", "Please specify a sorption direction");
        def("ERR_THREE_ENTRIES", "Please enter at least 3 entries!");
        def("ERR_TIME_AMNT_MATCH", "Time/Amount data lengths do not match!");
        def("ERR_TIME_AMNT_MISSING", "Missing Time/Amount data!");
        def("ERR_TIME_DUP", "Duplicate time entry!");
        def("ERR_TWO_ENTRIES", "There must be at least 2 entries!");
        def("ERR_VALIDATE_ENTER", "Please enter a value!");
        def("ERR_VALIDATE_INVALID", "Invalid entry!");
        def("EXPORT_DEST_TITLE", "Select Export Destination");
        def("FILE", "File");
        def("FILES", "Files");
        def("FILE_DDI", "Please select an isotherm file with DDI data only");
        def("FILE_DVS_ONLY", "Please select an isotherm file with DVS data only");
        def("FILE_SLOPE_DLP",
            "Please enter a slope, DLP coefficients (b1,b2,b3), or an Isotherm file");
        def("FINAL_AW", "Final Aw");
        def("FINAL_MC", "Final Moisture Content");
        def("FIRST_ORDER", "First Order");
        def("GAB", "GAB");
        def("GAB_EQ", "m = (c1 * k * m0 * aw) / ((1 - k * aw) * (1 - k * aw + c1 * k * aw))");
        def("GENERATE_ISO_FILE_TITLE", "Generate Isotherm From .hyx File");
        def("GENERATE_ISO_HYX_TITLE", "Generate Isotherm From HYX");
        def("GENERATE_ISO_TABLE_TITLE", "Generate Isotherm From Manually Entered Data");
        def("GLASS_TITLE", "Glass Transition");
        def("GRAPH_AW", "Water Activity");
        def("GRAPH_BET", "BET");
        def("GRAPH_CHI", "Chi Curve");
        def("GRAPH_DLP", "DLP");
        def("GRAPH_DRAG_DESCRP",
            " to activate/deactivate click and drag selection. Click and hold the left mouse "
            "button and drag over a section of the graph to select points");
        def("GRAPH_EQ", "f(x) = %s x + %s\nR^2 = %s");
        def("GRAPH_GAB", "GAB");
        def("GRAPH_ISOTHERM", "Isotherm");
        def("GRAPH_LN", "ln(aw)");
        def("GRAPH_LN_LN", "-ln(-ln(aw))");
        def("GRAPH_MC", "Moisture Content");
        def("GRAPH_MISSING_DATA_ERR",
            "Missing data for this axis, switching to an axis that contains data.");
        def("GRAPH_NOT_SELECTED", "Not Selected");
        def("GRAPH_SELECTED", "Selected");
        def("GRAPH_TEMP1000K", "1000/Temp(K-1)");
        def("GRAPH_TIME", "Time (Minutes)");
        def("GRAPH_WEIGHT", "Weight (mg)");
        def("GROVER", "Grover");
        def("GROVER_RECIPE_TITLE", "Grover - Water Activity Prediction Recipe");
        def("G_SOLID", "Solid (g)");
        def("G_WATER", "Water (g)");
        def("HEAT", "Heat Sorption (J/mol k)");
        def("HEAT_TITLE", "Temperature Effect - Predicting Water Activity");
        def("HOURS", "Hours");
        def("HUMECTANT_ADD", "Humectant to Add");
        def("HUMECTANT_NAME", "Name of Humectant");
        def("HUMID_IN_CHAMBER", "Humidity Inside Environmental Chamber (%)");
        def("IF_FILE", "If using data from a file");
        def("INGREDIENT", "Ingredient");
        def("INGREDIENT_LIST", "Ingredient List");
        def("INGREDIENT_NAME", "Ingredient Name");
        def("INITIAL_MOISTURE", "Initial Moisture Content");
        def("INIT_AW", "Initial Aw");
        def("INIT_MC", "Initial MC (%db)");
        def("INTEREST_AW", "Aw of Interest");
        def("INTEREST_TEMP", "Temperature of Interest (C)");
        def("ISOTHERM_FILE_SAVE", "Please select a location to export the isotherm file");
        def("ISOTHERM_METHOD", "Please select an isotherm method");
        def("ISOTHERM_NAME", "Isotherm Name");
        def("ISOTHERM_RESULTS", "Isotherm Model Results");
        def("ISOTHERM_TITLE", "Isotherm Modeling");
        def("ISO_FILES", "Enter one or more .isotherm files");
        def("ISO_SLOPE", "Slope from Isotherm in g/g");
        def("K", "k");
        def("KINETICS_TITLE", "Kinetics of Isotherm");
        def("LEFT_AT_SHELF", "% Left at End of Shelf Life");
        def("LIST_ACIDS", "Acids");
        def("LIST_ALANINE", "Alanine");
        def("LIST_AMINOBUTYRIC", "a-Aminobutyric Acid");
        def("LIST_CITRIC", "Citric Acid");
        def("LIST_DEXTROSE", "Dextrose");
        def("LIST_FAT", "Fat");
        def("LIST_FRUCTOSE", "Fructose");
        def("LIST_GALACTOSE", "Galactose");
        def("LIST_GLYCEROL", "Glycerol");
        def("LIST_GLYCINE", "Glycine");
        def("LIST_GUMS", "Gums");
        def("LIST_LACTIC_ACID", "Lactic Acid");
        def("LIST_LACTOSE", "Lactose");
        def("LIST_LACTULOSE", "Lactulose");
        def("LIST_MALIC", "Malic Acid");
        def("LIST_MALTOSE", "Maltose");
        def("LIST_MANNITOL", "Mannitol");
        def("LIST_MANNOSE", "Mannose");
        def("LIST_PECTIN", "Pectin");
        def("LIST_PEG_400", "PEG 400");
        def("LIST_PEG_600", "PEG 600");
        def("LIST_PROPYLENE_GLY", "Propylene Glycol");
        def("LIST_PROTEIN", "Protein");
        def("LIST_SODIUM", "Sodium Chloride");
        def("LIST_SORBITOL", "Sorbitol");
        def("LIST_STARCH", "Starch");
        def("LIST_SUCROSE", "Sucrose");
        def("LIST_SUGAR", "Invert Sugar");
        def("LIST_TARTARIC", "Tartaric Acid");
        def("LIST_XYLOSE", "Xylose");
        def("LOAD_FILE_PROMPT", "Choose an isotherm file to load");
        def("M0", "m0");
        def("MASS", "Mass (g)");
        def("MC", "Moisture Content");
        def("METHOD_BET", "BET Method");
        def("METHOD_CHI", "Chi Method");
        def("MIXING_TITLE", "%s Method - Dry Ingredient Mixing");
        def("MODELING", "Modeling");
        def("MOISTURE_CONFIG", "Moisture Content Configuration (if applicable)");
        def("NORRISH", "Norrish");
        def("OF_SOLID", "of Solid");
        def("OF_WATER", "of Water");
        def("OVERWRITE", "File Exists: Overwrite?");
        def("PACK_CONDUCT", "Permeance (g/m2/days kPa)");
        def("PATH_LENGTH", "Path Length");
        def("PERM", "Permeance (g/m2 day KPa)");
        def("PERM_DAYS", "Permeance (g/m2/days kPa)");
        def("PLEASE_ADD_INGR", "Please add ingredients");
        def("PLEASE_FILL", "Please fill in the following fields");
        def("PLEASE_SELECT_DATA", "Please select data to model");
        def("PREDICT_AW", "Predict Water Activity");
        def("Q_10", "Q10");
        def("Q_A", "Qa");
        def("R2", "R-Squared");
        def("REGRESSION", "Regression");
        def("RESULTS", "Results");
        def("RESULT_NA", "N/A");
        def("ROSS_RECIPE_TITLE", "Ross - Water Activity Prediction Recipe");
        def("SECONDS", "Seconds");
        def("SECOND_DERIVATIVE", "Second Derivative");
        def("SELECT_ALL", "Select All");
        def("SELECT_DATA_MODEL_TITLE", "Select Data to Model");
        def("SELECT_FILE_METHOD", "Please select a file to model and an isotherm method");
        def("SELECT_G", "g");
        def("SELECT_ISO", "Select isotherms to view");
        def("SELECT_KG", "kg");
        def("SELECT_KINETIC", "Please select a kinetic model");
        def("SELECT_LBS", "lbs");
        def("SELECT_MOLAL", "molal");
        def("SHELF", "Shelf Life (days)");
        def("SHELF_DESIRED", "Desired Shelf Life (days)");
        def("SHELF_LIFE", "Shelf Life");
        def("SORPT", "Please specify a sorption direction");
        def("SOURCE", "Source");
        def("SPEC_MC", "Please enter a specific moisture content to use");
        def("STAGE", "Stage");
        def("STORE_HUMID", "Storage Humidity (%)");
        def("SURFACE_AREA", "Surface Area (m2)");
        def("SURFACE_MATERIAL", "Total Surface Area (m2/g solid)");
        def("SURFACE_METHOD", "Choose a surface area calculation method");
        def("SURFACE_PACKAGE", "Surface Area of Packaging (m2)");
        def("SURFACE_TITLE", "Surface Area");
        def("TABLE_TIME_OPT", "Time (min) (Optional)");
        def("TABLE_WEIGHT_OPT", "Weight (mg) (Optional)");
        def("TEMPERATURE", "Temperature (C)");
        def("TEMP_AW", "Enter temperature and aw values");
        def("TEMP_ISO", "Please enter at least three aw/temperature entries OR an isotherm file");
        def("TESTING_VALUES",
            "Please enter the WVTR Testing Temperature and WVTR Testing Humidity");
        def("TEST_HUMID", "WVTR Testing Humidity (%)");
        def("TEST_TEMP", "WVTR Testing Temperature (C)");
        def("TIME", "Time (days)");
        def("TIME_IN_CHAMBER", "Time Package was in Chamber (days)");
        def("TIME_IN_PACK", "Time in Package (days)");
        def("TIME_MIN", "Time (min)");
        def("TOTALS", "Totals");
        def("TOTAL_AW", "Total Water Activity");
        def("TOTAL_MASS", "Total Dry Mass (g)");
        def("TOTAL_SURFACE", "Total Surface Area");
        def("TYPE", "Type");
        def("USE", "Use");
        def("WATER_SOLID", "Water/Solid (g/g)");
        def("WET_BASIS", "Wet Basis");
        def("WVTR", "WVTR (g/m2/days)");
        def("WVTR_OR_CONDUCT",
            "Please enter WVTR, testing temperature, and testing humidity OR the permeance");
        def("ZERO_ORDER", "Zero Order");
        return t;
    }();
    return words;
}

}  // namespace

const Word& Words::get(std::string_view key) {
    const auto& t = table();
    auto it = t.find(key);
    if (it == t.end()) throw std::out_of_range("no word " + std::string(key));
    return it->second;
}

std::size_t Words::size() {
    return table().size();
}

}  // namespace hyx::app
