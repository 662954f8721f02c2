// hyxtool table FILE: the grid of a test or isotherm file, cell by cell as the desktop
// program shows it.
#include <cstdio>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "args.h"
#include "command.h"
#include "export/table_workbook.h"
#include "grid_file.h"

namespace {

void appendCsvLine(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ',';
        hyx::appendCsvField(out, cells[i]);
    }
    out += "\r\n";
}

// Lines are gathered into blocks of about this size and written in one call each.
constexpr std::size_t kOutputBlock = 1 << 16;

bool writeBlock(std::string& block) {
    const bool ok = std::fwrite(block.data(), 1, block.size(), stdout) == block.size();
    block.clear();
    return ok;
}

int runTable(const std::vector<std::string>& args) {
    std::vector<std::string> words = args;
    std::string format = hyxtool::takeOption(words, "--format");
    if (format.empty()) format = "csv";
    if (format != "csv" && format != "json")
        throw hyxtool::UsageError{"unknown format '" + format + "' (csv or json)"};
    const std::string principal = hyxtool::takeOption(words, "--principal-axis");
    const std::string file = hyxtool::takeSingle(words, "FILE");

    // An opened isotherm is shown against water activity, a test against time.
    hyx::ViewState view;
    if (!principal.empty()) {
        try {
            view.setPrincipalAxis(principal);
        } catch (const std::invalid_argument& e) {
            throw hyxtool::UsageError{e.what()};
        }
    }
    hyxtool::GridFile grid = hyxtool::openGrid(file, view, !principal.empty());
    hyx::TableData& table = grid.table;
    const int rows = table.GetNumberRows(), cols = table.GetNumberCols();
    std::vector<std::string> labels;
    for (int c = 0; c < cols; ++c) labels.push_back(table.GetColLabelValue(c).value_or(""));
    if (cols == 0) labels = grid.labels;

    if (format == "json") {
        // Written row by row: the whole grid as one JSON value would take gigabytes' worth of
        // small allocations for a long test. Cell texts are UTF-8; bytes that are not (from
        // 8-bit document texts) are replaced.
        auto dump = [](const nlohmann::json& j) {
            return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        };
        std::cout << "{\"labels\": " << dump(labels) << ", \"rows\": [";
        nlohmann::json row = nlohmann::json::array();
        for (int r = 0; r < rows; ++r) {
            row.clear();
            for (int c = 0; c < cols; ++c) row.push_back(table.GetValue(r, c));
            std::cout << (r ? ",\n  " : "\n  ") << dump(row);
        }
        std::cout << (rows ? "\n]}\n" : "]}\n");
    } else {
        std::cout.flush();
        std::string block;
        block.reserve(2 * kOutputBlock);
        appendCsvLine(block, labels);
        std::vector<std::string> cells(static_cast<std::size_t>(cols));
        bool ok = true;
        for (int r = 0; r < rows && ok; ++r) {
            for (int c = 0; c < cols; ++c)
                cells[static_cast<std::size_t>(c)] = table.GetValue(r, c);
            appendCsvLine(block, cells);
            if (block.size() >= kOutputBlock) ok = writeBlock(block);
        }
        ok = ok && writeBlock(block) && std::fflush(stdout) == 0;
        return ok ? 0 : 1;
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}

hyxtool::Register reg{{"table", "print the data grid of a test or isotherm file",
                       "usage: hyxtool table FILE [--format csv|json] [--principal-axis AXIS]\n"
                       "  Prints the grid as the desktop program shows it: every cell as its\n"
                       "  displayed text (hidden mark, formatted numbers, \"***\" for values that\n"
                       "  are not numbers). AXIS is one of \"Water Activity\", \"Water Potential\n"
                       "  (MPa)\", \"Cumulative Time (hr)\", \"Absolute Time\" (default: water\n"
                       "  activity for isotherm files, cumulative time for test files).\n",
                       runTable}};

}  // namespace
