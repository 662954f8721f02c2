// hyxtool table FILE: the grid of a test or isotherm file, cell by cell as the desktop
// program shows it.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "args.h"
#include "command.h"
#include "export/table_text.h"
#include "grid_file.h"

namespace {

bool writeOut(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

int runTable(const std::vector<std::string>& args) {
    std::vector<std::string> words = args;
    const std::string format = hyxtool::takeFormat(words, {"csv", "json"});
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
    const hyx::TableData& table = grid.table;
    const int rows = table.GetNumberRows(), cols = table.GetNumberCols();
    std::vector<std::string> labels;
    for (int c = 0; c < cols; ++c) labels.push_back(table.GetColLabelValue(c).value_or(""));
    if (cols == 0) labels = grid.labels;
    std::vector<const hyx::TableColumn*> columns;
    for (const auto& c : table.rows().columns) columns.push_back(&c);

    // Written block by block: the whole text of a long test would take as much memory again
    // as its table. Cell texts are UTF-8 in JSON; bytes that are not (from 8-bit document
    // texts) are replaced.
    std::string head;
    hyx::RowBlockFormat formatRows;
    std::string tail;
    if (format == "json") {
        head = "{\"labels\": [";
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (i) head += ',';
            hyx::appendJsonString(head, labels[i]);
        }
        head += "], \"rows\": [";
        formatRows = [&](std::size_t first, std::size_t last, std::string& text,
                         hyx::CellTextWriter& cells) {
            hyx::appendJsonRows(text, columns, first, last, cells);
        };
        tail = rows ? "\n]}\n" : "]}\n";
    } else {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (i) head += ',';
            hyx::appendCsvField(head, labels[i]);
        }
        head += "\r\n";
        formatRows = [&](std::size_t first, std::size_t last, std::string& text,
                         hyx::CellTextWriter& cells) {
            hyx::appendCsvRows(text, columns, first, last, cells);
        };
    }
    // Taking a long test's document apart takes a while: it happens beside the writing.
    std::thread release([doc = std::move(grid.document)]() mutable { doc.reset(); });
    const bool ok = writeOut(head) &&
                    hyx::writeRowBlocks(static_cast<std::size_t>(rows), formatRows, writeOut) &&
                    writeOut(tail) && std::fflush(stdout) == 0;
    release.join();
    return ok ? 0 : 1;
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
