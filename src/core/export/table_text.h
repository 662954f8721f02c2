// A table's rows as CSV or JSON text, written block by block into a sink. The cell texts are
// the grid's (CellTextWriter); no string is made per cell. Long tables are formatted on
// worker threads in blocks of rows and written in order, so the output is the same whatever
// the number of threads.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/table_data.h"

namespace hyx {

// One CSV field, quoted when it holds a comma, a quote or a line break (quotes doubled).
void appendCsvField(std::string& out, std::string_view text);
// One JSON string as nlohmann::json's dump writes it (UTF-8 kept, bytes that are not UTF-8
// replaced by U+FFFD).
void appendJsonString(std::string& out, std::string_view text);

// The given columns of rows [first, last) as CSV lines ending in CR LF.
void appendCsvRows(std::string& out, const std::vector<const TableColumn*>& columns,
                   std::size_t first, std::size_t last, CellTextWriter& cells);
// The same rows as JSON arrays of texts; every row after the first row of the table is
// preceded by ",\n  ", the first by "\n  ".
void appendJsonRows(std::string& out, const std::vector<const TableColumn*>& columns,
                    std::size_t first, std::size_t last, CellTextWriter& cells);

// Rows are formatted in blocks of this many.
inline constexpr std::size_t kRowBlock = 4096;

// Formats rows [0, rows) block by block with format(first, last, text, cells) and hands each
// block's text, in order, to write (false stops the work and is returned). threads is the
// number of formatting threads; 0 picks from the machine (1 on a single core: everything then
// happens on the calling thread). Exceptions of format are passed on.
using RowBlockFormat =
    std::function<void(std::size_t first, std::size_t last, std::string& text, CellTextWriter&)>;
bool writeRowBlocks(std::size_t rows, const RowBlockFormat& format,
                    const std::function<bool(const std::string&)>& write, unsigned threads = 0);

}  // namespace hyx
