// hyxtool table FILE: the grid of a test or isotherm file, cell by cell as the desktop
// program shows it.
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command.h"
#include "model/object_stream.h"
#include "model/series_builder.h"
#include "model/table_data.h"
#include "model/view_state.h"

namespace {

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

void writeCsvLine(std::ostream& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out << ',';
        out << csvField(cells[i]);
    }
    out << "\r\n";
}

int runTable(const std::vector<std::string>& args) {
    std::string file, format = "csv";
    hyx::ViewState view;
    std::optional<std::string> principal;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw hyxtool::UsageError{a + " needs a value"};
            return args[++i];
        };
        if (a == "--format") {
            format = value();
            if (format != "csv" && format != "json")
                throw hyxtool::UsageError{"unknown format '" + format + "' (csv or json)"};
        } else if (a == "--principal-axis") {
            principal = value();
        } else if (!a.empty() && a[0] == '-') {
            throw hyxtool::UsageError{"unknown option '" + a + "'"};
        } else if (file.empty()) {
            file = a;
        } else {
            throw hyxtool::UsageError{"only one FILE may be given"};
        }
    }
    if (file.empty()) throw hyxtool::UsageError{"FILE is missing"};

    // An opened isotherm is shown against water activity, a test against time.
    if (hyx::isIsothermKey(file)) view.principalAxis = "Water Activity";
    if (principal) {
        try {
            view.setPrincipalAxis(*principal);
        } catch (const std::invalid_argument& e) {
            throw hyxtool::UsageError{e.what()};
        }
    }

    std::map<std::string, hyx::ValuePtr> open{{file, hyx::readObjectStreamFile(file)}};
    hyx::RefreshData refresh = hyx::buildTableAndSeries(open, file, view);
    hyx::TableData table;
    if (!refresh.cleared()) table.updateTable(std::move(*refresh.table), refresh.labels);

    const int rows = table.GetNumberRows(), cols = table.GetNumberCols();
    std::vector<std::string> labels;
    for (int c = 0; c < cols; ++c) labels.push_back(table.GetColLabelValue(c).value_or(""));
    if (cols == 0) labels = refresh.labels;

    if (format == "json") {
        nlohmann::ordered_json out;
        out["labels"] = labels;
        auto& jrows = out["rows"] = nlohmann::ordered_json::array();
        for (int r = 0; r < rows; ++r) {
            auto row = nlohmann::ordered_json::array();
            for (int c = 0; c < cols; ++c) row.push_back(table.GetValue(r, c));
            jrows.push_back(std::move(row));
        }
        // Cell texts are UTF-8; bytes that are not (from 8-bit document texts) are replaced.
        std::cout << out.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                  << "\n";
    } else {
        writeCsvLine(std::cout, labels);
        std::vector<std::string> cells(static_cast<std::size_t>(cols));
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c)
                cells[static_cast<std::size_t>(c)] = table.GetValue(r, c);
            writeCsvLine(std::cout, cells);
        }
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
