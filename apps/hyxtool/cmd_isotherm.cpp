// hyxtool isotherm SOURCE -o OUT.isotherm: what "From File", the selection window and Save
// write, with the same checks and messages.
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "args.h"
#include "command.h"
#include "tools/isotherm_generation.h"

namespace {

std::optional<double> number(const std::string& text, const std::string& option) {
    if (text.empty()) return std::nullopt;
    auto v = hyx::parseDecimal(text);
    if (!v || *v < 0) throw hyxtool::UsageError{option + " needs a number not below 0"};
    return v;
}

std::size_t rowNumber(std::string_view text, const std::string& spec) {
    std::size_t v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size())
        throw hyxtool::UsageError{"--rows needs all, adsorption, desorption or FIRST:LAST, got '" +
                                  spec + "'"};
    return v;
}

int runIsotherm(const std::vector<std::string>& args) {
    std::vector<std::string> words = args;
    const std::string out = hyxtool::takeOption(words, "-o");
    std::string method = hyxtool::takeOption(words, "--method");
    std::string rows = hyxtool::takeOption(words, "--rows");
    const std::string basis = hyxtool::takeOption(words, "--basis");
    const auto dryWeight = number(hyxtool::takeOption(words, "--dry-weight"), "--dry-weight");
    const auto imc = number(hyxtool::takeOption(words, "--imc"), "--imc");
    const std::string file = hyxtool::takeSingle(words, "TEST.hyx or FILE.isotherm");
    if (out.empty()) throw hyxtool::UsageError{"-o OUT.isotherm is required"};
    if (!method.empty() && method != "ddi" && method != "dvs")
        throw hyxtool::UsageError{"--method is dvs or ddi, got '" + method + "'"};
    if (rows.empty()) rows = "all";
    if (!basis.empty() && basis != "wet" && basis != "dry")
        throw hyxtool::UsageError{"--basis is wet or dry, got '" + basis + "'"};
    if (dryWeight && imc) throw hyxtool::UsageError{"give --dry-weight or --imc, not both"};

    hyx::MoistureInput input;
    input.basis = basis == "dry" ? "Dry Basis" : "Wet Basis";
    input.dryWeightChosen = dryWeight.has_value();
    input.value = dryWeight ? dryWeight : imc;
    // Without --method, the method the file's records have.
    std::optional<bool> useDDI;
    if (!method.empty()) useDDI = method == "ddi";

    try {
        // The rows are made from the test's records whenever they are needed, never all held.
        const hyx::IsothermRowSource source = hyx::readIsothermRowSource(file, useDDI, input);
        auto table = hyx::selectionRows(source.rows, source.useDDI);
        if (rows == "all") {
            hyx::selectAll(table, true);
        } else if (rows == "adsorption") {
            hyx::selectAdsorption(table);
        } else if (rows == "desorption") {
            hyx::selectDesorption(table);
        } else {
            const auto colon = rows.find(':');
            if (colon == std::string::npos)
                throw hyxtool::UsageError{
                    "--rows needs all, adsorption, desorption or FIRST:LAST, got '" + rows + "'"};
            const auto first = rowNumber(std::string_view(rows).substr(0, colon), rows);
            const auto last = rowNumber(std::string_view(rows).substr(colon + 1), rows);
            if (last < first || last >= table.size())
                throw hyxtool::UsageError{"--rows: the selection table has rows 0 to " +
                                          std::to_string(table.size() - 1)};
            for (std::size_t i = 0; i < table.size(); ++i) table[i].use = i >= first && i <= last;
        }
        const hyx::IsothermRowSequence ticked = hyx::tickedRows(source.rows, table);
        const hyx::ModelResults models = hyx::resultsModels(ticked, true);
        const std::string written = hyx::exportIsotherm(out, ticked, models, source.basis);
        std::cout << written << ": " << ticked.count << " rows; DLP "
                  << (models.dlp ? "fitted" : "not fitted") << ", GAB fitted, BET "
                  << (models.bet ? "fitted" : "not fitted") << "\n";
    } catch (const hyx::IsothermGenerationError& e) {
        std::cerr << "Error: " << e.what() << "\n";
        return 1;
    } catch (const hyx::IsothermFileError& e) {
        std::cerr << "Error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

hyxtool::Register reg{
    {"isotherm", "make an isotherm file from a test or isotherm file",
     "usage: hyxtool isotherm TEST.hyx|FILE.isotherm -o OUT.isotherm [--method dvs|ddi]\n"
     "           [--rows all|adsorption|desorption|FIRST:LAST]\n"
     "           [--basis wet|dry --dry-weight MG | --imc PERCENT]\n"
     "  Chooses the rows of the source as the selection window shows them (by default the\n"
     "  method the records have: DDI when there are DDI readings, else DVS),\n"
     "  ticks all of them, those Select Adsorption or Select Desorption ticks, or table rows\n"
     "  FIRST to LAST (from 0), fits DLP, GAB and BET and writes the isotherm file as Save\n"
     "  does (\".isotherm\" appended when missing). The moisture settings are used only when\n"
     "  the test has neither a dry weight nor an initial moisture content.\n"
     "  Exit 1 with the program's message when the rows cannot form an isotherm.",
     runIsotherm}};

}  // namespace
