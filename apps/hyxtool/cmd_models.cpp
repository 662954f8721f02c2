// hyxtool models FILE: the isotherm model library fitted to a file's rows and ranked by AICc.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "args.h"
#include "command.h"
#include "grid_file.h"
#include "tools/isotherm_model_library.h"

namespace {

using json = nlohmann::ordered_json;

// A value that is not finite becomes null, so its key stays in the object and a reader tests for
// null, not for a missing key.
json number(double v) {
    return std::isfinite(v) ? json(v) : json(nullptr);
}

// fit.model is an index into libraryModels(), which supplies the name and the coefficient names. A
// model that was not fitted gives an object with just name, points and error, so a reader must
// look for "error" before it reads the figures.
json modelJson(const hyx::LibraryFit& fit) {
    const auto& info = hyx::libraryModels()[fit.model];
    json out = {{"name", info.name}, {"points", fit.points}};
    if (!fit.fitted()) {
        out["error"] = fit.error;
        return out;
    }
    json coef = json::object(), se = json::object();
    // Names and values are matched by position: coef[i] and se[i] belong to info.coefficients[i].
    // Both lists must hold at least as many entries as there are names, and reordering the names
    // alone would mislabel the results.
    for (std::size_t i = 0; i < info.coefficients.size(); ++i) {
        coef[info.coefficients[i]] = number(fit.fit.coef[i]);
        se[info.coefficients[i]] = number(fit.fit.se[i]);
    }
    out["coefficients"] = coef;
    out["se"] = se;
    out["sse"] = number(fit.fit.sse);
    out["rmse"] = number(fit.rmse);
    out["r2"] = number(fit.fit.r2);
    out["aicc"] = number(fit.fit.aicc);
    // A rank of 0 or less means the model was left out of the ranking: null here, "-" in the text
    // output.
    out["rank"] = fit.rank > 0 ? json(fit.rank) : json(nullptr);
    return out;
}

std::string fmt(double v, const char* format) {
    if (!std::isfinite(v)) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

void printText(const hyx::ModelLibraryResult& r) {
    std::cout << "Isotherm models fitted to " << r.points << " points, ranked by AICc\n";
    for (const auto& fit : r.models) {
        const auto& info = hyx::libraryModels()[fit.model];
        char head[64];
        // Rank 1 with the name GAB gives two blanks, "1", two blanks, "GAB" and 15 blanks: 23
        // characters, so the text after it lines up. The temporary from to_string lives until the
        // call ends, which keeps its c_str() valid here.
        std::snprintf(head, sizeof head, "%3s  %-18s",
                      fit.rank > 0 ? std::to_string(fit.rank).c_str() : "-", info.name.c_str());
        std::cout << head;
        if (!fit.fitted()) {
            std::cout << fit.error << "\n";
            continue;
        }
        std::cout << "AICc " << fmt(fit.fit.aicc, "%9.3f") << "  R² " << fmt(fit.fit.r2, "%.5f")
                  << "  RMSE " << fmt(fit.rmse, "%.4f") << "  ";
        for (std::size_t i = 0; i < info.coefficients.size(); ++i)
            std::cout << (i ? ", " : "") << info.coefficients[i] << " = "
                      << fmt(fit.fit.coef[i], "%.6g") << " ± " << fmt(fit.fit.se[i], "%.3g");
        if (info.belowHalfOnly)
            std::cout << "  (fitted to the " << fit.points << " points below aw 0.5)";
        std::cout << "\n";
    }
    if (r.hysteresis)
        std::cout << "Hysteresis area from aw " << fmt(r.hysteresis->awFrom, "%.4f") << " to "
                  << fmt(r.hysteresis->awTo, "%.4f") << ": " << fmt(r.hysteresis->area, "%.5f")
                  << " (% moisture × aw)\n";
}

// The options are taken out of a copy of the words first, so that takeSingle finds just FILE left.
// Both output formats are then made from the same result.
int runModels(const std::vector<std::string>& args) {
    std::vector<std::string> words = args;
    const std::string format = hyxtool::takeFormat(words, {"text", "json"});
    const auto range = hyxtool::takeRowRange(words);
    const std::string file = hyxtool::takeSingle(words, "FILE");

    hyxtool::GridFile grid = hyxtool::openGrid(file);
    const int rowCount = grid.table.GetNumberRows();
    // Rows count from 0 and last is included: without --rows, a grid of 120 rows gives 0 to 119,
    // and --rows 0:120 is refused because 120 >= 120.
    const int first = range ? range->first : 0;
    const int last = range ? range->second : rowCount - 1;
    if (range && last >= rowCount)
        throw hyxtool::UsageError{"--rows: the grid has rows 0 to " + std::to_string(rowCount - 1)};

    hyx::ModelLibraryResult result;
    // Choosing the points and fitting them both happen inside the try, so a FitError from either
    // step ends in a message and status 1 before any result is printed.
    try {
        result = hyx::fitModelLibrary(
            hyx::modelPoints(hyx::gridModelRows(grid.table, first, last, grid.isotherm)));
    } catch (const hyx::FitError& e) {
        std::cerr << "hyxtool models: " << e.what() << "\n";
        return 1;
    }

    if (format == "json") {
        // ordered_json writes the keys in the order they are added. "models" starts as an explicit
        // array so that a result without models prints as [] and not as null.
        json out = {{"file", file}, {"points", result.points}, {"models", json::array()}};
        for (const auto& fit : result.models) out["models"].push_back(modelJson(fit));
        out["hysteresis"] = result.hysteresis ? json{{"aw_from", number(result.hysteresis->awFrom)},
                                                     {"aw_to", number(result.hysteresis->awTo)},
                                                     {"area", number(result.hysteresis->area)}}
                                              : json(nullptr);
        std::cout << out.dump(1) << "\n";
    } else {
        printText(result);
    }
    // Output may still sit in the buffer, so it is flushed before the stream is tested; otherwise
    // a failed write, such as on a full disk, could still return 0.
    std::cout.flush();
    return std::cout ? 0 : 1;
}

// Constructing this object adds the command to the list during static initialisation, so no other
// code has to name runModels.
hyxtool::Register reg{
    {"models", "fit the isotherm model library to a file's rows, ranked by AICc",
     "usage: hyxtool models FILE [--rows FIRST:LAST] [--format text|json]\n"
     "  Fits seventeen sorption-isotherm models (GAB, BET, DLP, Oswin, Halsey,\n"
     "  Henderson, Smith, Chung-Pfost, Caurie, Iglesias-Chirife, Kuhn, Freundlich,\n"
     "  Langmuir, Lewicki, Hailwood-Horrobin, Ferro-Fontan, Peleg) by least squares\n"
     "  to the rows \"Calculate Models...\" uses (see hyxtool fit) and ranks them by\n"
     "  AICc; BET uses the rows below water activity 0.5. With both adsorption and\n"
     "  desorption rows, also the hysteresis area between the branches.\n"
     "  Exit status 1 when the file cannot be read or gives fewer than 3 points.\n",
     runModels}};

}  // namespace
