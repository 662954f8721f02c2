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
        def("ERR", "Error");
        def("ERR_VALIDATE_ENTER", "Please enter a value!");
        def("ERR_VALIDATE_INVALID", "Invalid entry!");
        def("ERR_EDIT_SELECT", "Select an entry to edit");
        def("PLEASE_FILL", "Please fill in the following fields");
        def("CALCULATE", "Calculate");
        def("RESULTS", "Results");
        def("ADD_ENTRY", "Add Entry");
        def("EDIT", "Edit");
        def("DELETE", "Delete");
        def("RESULT_NA", "N/A");
        def("SELECT_G", "g");
        def("SELECT_KG", "kg");
        def("SELECT_LBS", "lbs");
        def("SELECT_MOLAL", "molal");
        def("ERR_CLIPBOARD", "Can't open the clipboard!");
        def("ERR_SELECT_BLOCK_COPY", "Please select a block of data to copy!");
        def("ERR_SELECT_BLOCK_CUT", "Please select a block of data to cut!");
        def("ATMOS_PRESS", "Atmospheric Pressure (kPa)");
        def("SHELF_LIFE", "Shelf Life");
        def("DAYS", "Days");
        def("HOURS", "Hours");
        def("SECONDS", "Seconds");
        def("AW", "Aw");
        def("B1", "b1");
        def("B2", "b2");
        def("B3", "b3");
        def("INIT_AW", "Initial Aw");
        def("FINAL_AW", "Final Aw");
        def("WVTR", "WVTR (g/m2/days)");
        def("TEST_TEMP", "WVTR Testing Temperature (C)");
        def("TEST_HUMID", "WVTR Testing Humidity (%)");
        def("AMBIENT_TEMP", "Ambient Temperature (C)");
        def("AIR_HUMID", "Humidity of Air (%)");
        def("ISO_SLOPE", "Slope from Isotherm in g/g");
        def("FILE_SLOPE_DLP",
            "Please enter a slope, DLP coefficients (b1,b2,b3), or an Isotherm file");
        def("TESTING_VALUES",
            "Please enter the WVTR Testing Temperature and WVTR Testing Humidity");
        def("CALC_AW_PACKAGE_TITLE", "Calculate Water Activity in a Package");
        def("CALCULATE_SHELF_TITLE", "Calculate Shelf Life of Product in Package");
        def("CALC_PACK_CONDUCT_TITLE",
            "Calculate Package WVTR Using Environmental Chamber and an Isotherm");
        def("CALC_PACK_CONDUCT_SPEC_TITLE", "Calculate Package WVTR to Give Specific Shelf Life");
        def("LOAD_FILE_PROMPT", "Choose an isotherm file to load");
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
