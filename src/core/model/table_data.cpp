#include "model/table_data.h"

#include <utf8proc.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "model/fixed_decimal.h"
#include "model/records.h"
#include "model/time_base.h"

namespace hyx {

namespace {

constexpr std::string_view kStars = "***";

std::int64_t codeOf(double v) {
    if (!std::isfinite(v) || std::fabs(v) > 9.0e18) return -1;
    return static_cast<std::int64_t>(v);
}

// A code shown as its number: whole numbers without decimals.
std::string codeNumberText(double v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e18)
        return std::to_string(static_cast<std::int64_t>(v));
    return plainNumberText(v);
}

}  // namespace

void TableColumn::push(std::optional<double> v) {
    if (!v) {
        if (nulls.empty()) nulls.assign(values.size(), 0);
        nulls.push_back(1);
        values.push_back(0.0);
        return;
    }
    if (!nulls.empty()) nulls.push_back(0);
    values.push_back(*v);
}

void TableColumn::pushText(std::optional<std::string> t) {
    if (!t) {
        if (nulls.empty()) nulls.assign(texts.size(), 0);
        nulls.push_back(1);
        texts.emplace_back();
        return;
    }
    if (!nulls.empty()) nulls.push_back(0);
    texts.push_back(std::move(*t));
}

TableColumn TableColumn::forColumn(Column id) {
    TableColumn c;
    c.id = id;
    switch (id) {
        case Column::Mark:
            c.render = CellRender::Mark;
            break;
        case Column::DateTime:
            c.render = CellRender::Date;
            break;
        case Column::DataType:
            c.render = CellRender::DataTypeText;
            break;
        case Column::Method:
            c.render = CellRender::MethodText;
            break;
        case Column::Sorption:
            c.render = CellRender::SorptionText;
            break;
        case Column::Sensor:
            c.render = CellRender::SensorText;
            break;
        case Column::Flags:
            c.render = CellRender::FlagsText;
            break;
        default:
            c.render = CellRender::Number;
            if (const ColumnInfo* info = columnInfoFor(id)) c.format = info->displayFormat;
            break;
    }
    return c;
}

std::string plainNumberText(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, end);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

std::string cellText(const TableColumn& column, std::size_t row) {
    std::string out;
    CellTextWriter().append(out, column, row);
    return out;
}

void CellTextWriter::append(std::string& out, const TableColumn& column, std::size_t row) {
    if (column.isNull(row)) return;
    if (column.render == CellRender::Text) {
        out += column.texts[row];
        return;
    }
    const double v = column.values[row];
    switch (column.render) {
        case CellRender::Number: {
            if (std::isnan(v) || v == INFINITY) {
                out += kStars;
                return;
            }
            if (!column.format.empty()) {
                // A formatted (float) column shows every non-finite value as "***".
                if (std::isinf(v)) {
                    out += kStars;
                    return;
                }
                const int decimals = formatDecimals(column.format);
                if (decimals >= 0) {
                    appendFixed(out, v, decimals);
                    return;
                }
                if (decimals == -1) {
                    // "%d": the whole part, as printf's "%lld" shows it.
                    const double whole = std::trunc(v);
                    if (std::fabs(whole) < 9.2e18) {
                        char buf[24];
                        out.append(
                            buf, std::to_chars(buf, buf + sizeof buf, static_cast<long long>(whole))
                                     .ptr);
                    } else {
                        appendFixed(out, whole, 0);
                    }
                    return;
                }
                if (auto text = formatNumber(column.format, v)) {
                    out += *text;
                    return;
                }
            }
            out += plainNumberText(v);
            return;
        }
        case CellRender::Date: {
            // Dates are shown to the minute: one text serves every second of a minute.
            const std::int64_t t = codeOf(v) < 0 ? 0 : codeOf(v);
            const std::int64_t minute = t / 60;
            if (minute != dateMinute_) {
                dateText_ = quorToAsciiClean(t);
                dateMinute_ = minute;
            }
            out += dateText_;
            return;
        }
        case CellRender::DataTypeText:
            out += dataTypeText(codeOf(v));
            return;
        case CellRender::MethodText:
            if (v == 0)
                out += "DDI";
            else if (v == 1)
                out += "DVS";
            else
                out += codeNumberText(v);
            return;
        case CellRender::SorptionText:
            out += v == 0 || v == 1 ? sorptionText(codeOf(v)) : codeNumberText(v);
            return;
        case CellRender::SensorText:
            out += v == 0 || v == 1 ? sensorText(codeOf(v)) : codeNumberText(v);
            return;
        case CellRender::FlagsText:
            if (v != 0) out += mapFlags(codeOf(v) < 0 ? 0 : codeOf(v));
            return;
        case CellRender::Mark:
            out += v != 0 ? TableData::heavyX : TableData::emptyBox;
            return;
        case CellRender::Text:
            break;
    }
}

Rgb rowColour(std::size_t row) {
    return row % 2 == 0 ? Rgb{224, 224, 224} : Rgb{255, 255, 255};
}

std::vector<GridNotice> resizeNotices(int oldRows, int oldCols, int newRows, int newCols) {
    std::vector<GridNotice> notices;
    if (newRows < oldRows) notices.push_back({GridNotice::RowsDeleted, newRows, oldRows - newRows});
    if (newRows > oldRows) notices.push_back({GridNotice::RowsAppended, 0, newRows - oldRows});
    if (newCols < oldCols) notices.push_back({GridNotice::ColsDeleted, newCols, oldCols - newCols});
    if (newCols > oldCols) notices.push_back({GridNotice::ColsAppended, 0, newCols - oldCols});
    return notices;
}

std::string asciiClipboardText(std::string_view text) {
    auto ascii = [](std::string_view s) {
        std::string out;
        out.reserve(s.size());
        for (char c : s)
            if (static_cast<unsigned char>(c) < 0x80) out.push_back(c);
        return out;
    };
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    utf8proc_uint8_t* decomposed = nullptr;
    auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                          static_cast<utf8proc_ssize_t>(text.size()), &decomposed,
                          static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT));
    if (n < 0 || !decomposed) return ascii(text);  // not valid UTF-8: keep the ASCII bytes
    std::string out =
        ascii(std::string_view(reinterpret_cast<char*>(decomposed), static_cast<std::size_t>(n)));
    std::free(decomposed);
    return out;
}

TableData::TableData(TableRows rows, std::optional<std::vector<std::string>> rowLabels,
                     std::optional<std::vector<std::string>> colLabels)
    : rows_(std::move(rows)) {
    if (rowLabels) {
        rowLabels_ = std::move(*rowLabels);
    } else {
        for (int r = 0; r < GetNumberRows(); ++r)
            rowLabels_.push_back("row" + std::to_string(r + 1));
    }
    if (colLabels) {
        colLabels_ = std::move(*colLabels);
    } else {
        for (int c = 0; c < GetNumberCols(); ++c)
            colLabels_.push_back("col" + std::to_string(c + 1));
    }
}

void TableData::updateTable(TableRows rows, std::vector<std::string> colLabels) {
    rows_ = std::move(rows);
    if (!colLabels.empty()) colLabels_ = std::move(colLabels);
}

int TableData::GetNumberCols() const {
    return rows_.rowCount() == 0 ? 0 : static_cast<int>(rows_.columns.size());
}

std::optional<std::string> TableData::GetColLabelValue(int col) const {
    if (col < 0 || col >= GetNumberCols()) return std::nullopt;
    if (static_cast<std::size_t>(col) >= colLabels_.size()) return "Missing";
    return colLabels_[static_cast<std::size_t>(col)];
}

std::optional<std::string> TableData::GetRowLabelValue(int row) const {
    if (row < 0 || row >= GetNumberRows()) return std::nullopt;
    if (static_cast<std::size_t>(row) >= rowLabels_.size()) return std::string();
    return rowLabels_[static_cast<std::size_t>(row)];
}

std::string TableData::GetValue(int row, int col) const {
    if (!inside(row, col)) return {};
    return cellText(rows_.columns[static_cast<std::size_t>(col)], static_cast<std::size_t>(row));
}

void TableData::SetValue(int row, int col, std::string_view value) {
    if (!inside(row, col)) return;
    TableColumn& c = rows_.columns[static_cast<std::size_t>(col)];
    const auto r = static_cast<std::size_t>(row);
    if (c.render == CellRender::Mark) {
        if (value == heavyX)
            c.values[r] = 1;
        else if (value == emptyBox)
            c.values[r] = 0;
        return;
    }
    if (c.render == CellRender::Text) {
        c.texts[r] = std::string(value);
    } else {
        double v = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (ec != std::errc{} || end != value.data() + value.size()) return;
        c.values[r] = v;
    }
    if (!c.nulls.empty()) c.nulls[r] = 0;
}

std::vector<std::string> TableData::GetColumn(int col) const {
    std::vector<std::string> out;
    if (col < 0 || col >= GetNumberCols()) return out;
    out.reserve(rows_.rowCount());
    for (int r = 0; r < GetNumberRows(); ++r) out.push_back(GetValue(r, col));
    return out;
}

const TableColumn* TableData::findColumn(Column id) const {
    for (const auto& c : rows_.columns)
        if (c.id == id) return &c;
    return nullptr;
}

std::optional<double> TableData::cellNumber(int row, int col) const {
    if (!inside(row, col)) return std::nullopt;
    const TableColumn& c = rows_.columns[static_cast<std::size_t>(col)];
    const auto r = static_cast<std::size_t>(row);
    if (c.render == CellRender::Text || c.isNull(r)) return std::nullopt;
    return c.values[r];
}

TableColumn* TableData::markColumn() {
    for (auto& c : rows_.columns)
        if (c.render == CellRender::Mark) return &c;
    return nullptr;
}

const TableColumn* TableData::markColumn() const {
    return const_cast<TableData*>(this)->markColumn();
}

bool TableData::toggleMark(int row) {
    TableColumn* mark = markColumn();
    if (!mark || row < 0 || row >= GetNumberRows()) return false;
    double& v = mark->values[static_cast<std::size_t>(row)];
    v = v != 0 ? 0 : 1;
    return true;
}

void TableData::setHidden(std::int64_t rid, bool hidden) {
    TableColumn* mark = markColumn();
    const TableColumn* record = findColumn(Column::Record);
    if (!mark || !record) return;
    for (std::size_t r = 0; r < rows_.rowCount(); ++r)
        if (!record->isNull(r) && record->values[r] == static_cast<double>(rid))
            mark->values[r] = hidden ? 1 : 0;
}

std::vector<std::int64_t> TableData::markedRecords() const {
    std::vector<std::int64_t> rids;
    const TableColumn* mark = markColumn();
    const TableColumn* record = findColumn(Column::Record);
    if (!mark || !record) return rids;
    for (std::size_t r = 0; r < rows_.rowCount(); ++r)
        if (mark->values[r] != 0 && !record->isNull(r)) rids.push_back(codeOf(record->values[r]));
    return rids;
}

std::optional<std::string> TableData::clipboardText(const GridSelection& sel) const {
    std::string out;
    auto cell = [&](int row, int col) { return asciiClipboardText(GetValue(row, col)); };
    if (!sel.cells.empty()) {
        for (std::size_t i = 0; i < sel.cells.size(); ++i) {
            if (i) out += '\n';
            out += cell(sel.cells[i].first, sel.cells[i].second);
        }
        return out;
    }
    if (!sel.blocks.empty()) {
        const GridBlock& b = sel.blocks.front();
        for (int r = b.top; r <= b.bottom; ++r) {
            if (r > b.top) out += '\n';
            for (int c = b.left; c <= b.right; ++c) {
                if (c > b.left) out += '\t';
                out += cell(r, c);
            }
        }
        return out;
    }
    if (!sel.columns.empty()) {
        for (int r = 0; r < GetNumberRows(); ++r) {
            if (r) out += '\n';
            for (std::size_t i = 0; i < sel.columns.size(); ++i) {
                if (i) out += '\t';
                out += cell(r, sel.columns[i]);
            }
        }
        return out;
    }
    if (sel.cursorRow == 0 && sel.cursorCol == 0) return std::nullopt;
    return GetValue(sel.cursorRow, sel.cursorCol);
}

std::optional<SelectedTimes> TableData::getSelectedTimes(const GridSelection& sel) const {
    int first, last;
    if (!sel.columns.empty()) {
        first = 0;
        last = GetNumberRows() - 1;
    } else if (sel.blocks.empty()) {
        if (sel.cursorCol != static_cast<int>(Column::Record)) return std::nullopt;
        first = last = sel.cursorRow;
    } else {
        first = sel.blocks.front().top;
        last = sel.blocks.front().bottom;
    }
    if (first < 0 || last < first || last >= GetNumberRows()) return std::nullopt;
    // The time of a row is its "Date/Time" cell (column 2 of a document table).
    const int timeCol = static_cast<int>(Column::DateTime);
    return SelectedTimes{GetValue(first, timeCol), GetValue(last, timeCol), first, last};
}

}  // namespace hyx
