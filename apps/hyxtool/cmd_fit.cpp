// hyxtool fit FILE: the DLP, GAB and BET models of a test or isotherm file, fitted to the grid
// rows as the desktop program's "Calculate Models..." fits the selected rows.
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "command.h"
#include "grid_file.h"
#include "tools/isotherm_models.h"

namespace {

nlohmann::json modelJson(const hyx::ModelFit& fit) {
    // Values that are not numbers are written as null.
    return {{"coef", fit.coef},
            {"rsquared", fit.stats.rSquared},
            {"std_err", fit.stats.stdErr},
            {"eop", fit.stats.eop}};
}

int runFit(const std::vector<std::string>& args) {
    std::vector<std::string> words = args;
    const std::string format = hyxtool::takeFormat(words, {"text", "json"});
    const auto range = hyxtool::takeRowRange(words);
    const std::string file = hyxtool::takeSingle(words, "FILE");

    // The grid as the desktop program shows it after opening the file.
    hyxtool::GridFile grid = hyxtool::openGrid(file);
    const bool isotherm = grid.isotherm;
    hyx::TableData& table = grid.table;
    const int rowCount = table.GetNumberRows();
    if (rowCount == 0) {
        std::cerr << "hyxtool fit: " << file << " has no records to fit\n";
        return 1;
    }
    const int first = range ? range->first : 0;
    const int last = range ? range->second : rowCount - 1;
    if (last >= rowCount) {
        throw hyxtool::UsageError{"--rows: the grid has rows 0 to " + std::to_string(rowCount - 1)};
    }

    hyx::GridModels models;
    try {
        models = hyx::calculateModels(hyx::gridModelRows(table, first, last, isotherm));
    } catch (const hyx::FitError& e) {
        std::cerr << hyx::kModelCalculationFailedTitle << ": " << hyx::kModelCalculationFailedText
                  << "\n(" << e.what() << ")\n";
        return 1;
    }

    if (format == "json") {
        nlohmann::json out;
        out["dlp"] = modelJson(models.dlp);
        out["gab"] = modelJson(models.gab);
        out["bet"] = models.bet ? modelJson(*models.bet) : nlohmann::json(nullptr);
        std::cout << out.dump(1) << "\n";
    } else {
        std::cout << hyx::viewModelsReport(models, table.GetValue(first, 2),
                                           table.GetValue(last, 2));
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}

hyxtool::Register reg{{"fit", "fit the DLP, GAB and BET isotherm models to a file's rows",
                       "usage: hyxtool fit FILE [--rows FIRST:LAST] [--format text|json]\n"
                       "  Fits the models to the grid rows FIRST to LAST (from 0, inclusive;\n"
                       "  default all) of a test (.hyx) or isotherm (.isotherm) file, as\n"
                       "  \"Calculate Models...\" does for a selection. Rows of DVS readings are\n"
                       "  left out; BET uses the rows below water activity 0.5. Text output is\n"
                       "  the model report, JSON {\"dlp\": {\"coef\", \"rsquared\", \"std_err\",\n"
                       "  \"eop\"}, \"gab\": {...}, \"bet\": {...} or null}.\n",
                       runFit}};

}  // namespace
