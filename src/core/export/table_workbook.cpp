#include "export/table_workbook.h"

#include <cctype>
#include <cmath>
#include <functional>

#include "export/locale_format.h"
#include "model/processing.h"
#include "support/file_writer.h"

namespace hyx {

namespace {

std::string withName(std::string text, const std::string& name) {
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
    return text;
}

// The exported columns: every table column that has an entry in the column table.
std::vector<std::pair<const TableColumn*, const ColumnInfo*>> exportedColumns(
    const TableRows& table) {
    std::vector<std::pair<const TableColumn*, const ColumnInfo*>> out;
    for (const auto& c : table.columns)
        if (const ColumnInfo* info = columnInfoFor(c.id)) out.emplace_back(&c, info);
    return out;
}

std::string headerText(const TableColumn& c, const ColumnInfo& info,
                       const std::optional<std::string>& moistureLine) {
    std::string h = info.name;
    if (c.id == Column::MoistureContent && moistureLine) h += "\n" + *moistureLine;
    return h;
}

}  // namespace

CellStyle headerStyle() {
    CellStyle s;
    s.bold = true;
    s.fill = kGrey25;
    s.wrap = true;
    s.horizontal = HAlign::Centre;
    s.vertical = VAlign::Centre;
    s.borderLeft = s.borderRight = s.borderTop = s.borderBottom = true;
    return s;
}

CellStyle textStyle() {
    CellStyle s;
    s.wrap = true;
    s.horizontal = HAlign::Centre;
    s.vertical = VAlign::Centre;
    s.borderLeft = s.borderRight = true;
    return s;
}

std::optional<std::string> moistureBasisLine(bool isotherm,
                                             const std::optional<std::string>& basis) {
    if (!basis) return isotherm ? std::optional<std::string>("(db)") : std::nullopt;
    return *basis == kWetBasis ? "(wb)" : "(db)";
}

namespace {

// The sheet of a table; done(column) is told when a table column has been copied into it.
ExcelSheet sheetOf(const TableRows& table, const std::optional<std::string>& moistureLine,
                   const std::string& dateFormat,
                   const std::function<void(const TableColumn&)>& done) {
    ExcelSheet sheet;
    sheet.name = kExportSheetName;
    const std::size_t rows = table.rowCount();
    for (const auto& [col, info] : exportedColumns(table)) {
        CellStyle style = textStyle();
        style.numberFormat = info->type == CellType::Date ? dateFormat : info->workbookFormat;
        ExcelColumn out({headerText(*col, *info, moistureLine)}, info->type, style, info->width);
        out.reserve(rows);
        const bool numbers = col->render == CellRender::Number || col->render == CellRender::Date;
        for (std::size_t r = 0; r < rows; ++r) {
            if (col->isNull(r)) {
                out.addEmpty();
            } else if (!numbers || info->type == CellType::Text) {
                out.addText(cellText(*col, r));
            } else if (!std::isfinite(col->values[r])) {
                out.addText("***");
            } else if (info->type == CellType::Date) {
                out.addDate(static_cast<QuorSec>(col->values[r]));
            } else {
                out.addNumber(col->values[r]);
            }
        }
        sheet.columns.push_back(std::move(out));
        if (done) done(*col);
    }
    return sheet;
}

}  // namespace

ExcelSheet tableSheet(const TableRows& table, const std::optional<std::string>& moistureLine,
                      const std::string& dateFormat) {
    return sheetOf(table, moistureLine, dateFormat, {});
}

ExcelSheet tableSheet(TableRows&& table, const std::optional<std::string>& moistureLine,
                      const std::string& dateFormat) {
    ExcelSheet sheet = sheetOf(table, moistureLine, dateFormat, [&](const TableColumn& done) {
        // The column is one of table's own: it is given up once copied.
        for (TableColumn& c : table.columns) {
            if (&c != &done) continue;
            std::vector<double>().swap(c.values);
            std::vector<std::string>().swap(c.texts);
            std::vector<std::uint8_t>().swap(c.nulls);
        }
    });
    table.columns.clear();
    return sheet;
}

std::string tableCsv(const TableRows& table, const std::optional<std::string>& moistureLine) {
    const auto columns = exportedColumns(table);
    std::string out;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        std::string h = headerText(*columns[i].first, *columns[i].second, moistureLine);
        for (char& c : h)
            if (c == '\n') c = ' ';
        if (i) out += ',';
        appendCsvField(out, h);
    }
    out += "\r\n";
    const std::size_t rows = table.rowCount();
    out.reserve(out.size() + rows * columns.size() * 8);
    std::vector<const TableColumn*> cells;
    for (const auto& c : columns) cells.push_back(c.first);
    CellTextWriter writer;
    appendCsvRows(out, cells, 0, rows, writer);
    return out;
}

namespace {

// sheet: makes the workbook's one sheet (called only for the workbook formats).
std::vector<std::string> writeExport(
    const TableRows& table, bool isotherm, const std::optional<std::string>& basis,
    const std::string& path, ExportFormat format, const StatusCallback& status,
    const std::function<ExcelSheet(const std::optional<std::string>&)>& sheet) {
    const auto moisture = moistureBasisLine(isotherm, basis);
    if (format == ExportFormat::Csv) {
        auto publish = [&](double p, const std::string& t) {
            if (status) status(p, t);
        };
        publish(0, withName(STAT_ADDING_SHEET, kExportSheetName));
        const std::string text = tableCsv(table, moisture);
        publish(95, STAT_WRITING_FILE);
        try {
            writeFileAtomically(path, text);
        } catch (...) {
            publish(100, STAT_CLEANING_UP);
            publish(0, STAT_READY);
            throw;
        }
        publish(100, STAT_CLEANING_UP);
        publish(0, STAT_READY);
        return {kExportSheetName};
    }
    std::vector<ExcelSheet> sheets;
    sheets.push_back(sheet(moisture));
    return BuildExcelFile(path, sheets, headerStyle(),
                          format == ExportFormat::Xls ? WorkbookFormat::Xls : WorkbookFormat::Xlsx,
                          status);
}

}  // namespace

std::vector<std::string> writeTableExport(const TableRows& table, bool isotherm,
                                          const std::optional<std::string>& basis,
                                          const std::string& path, ExportFormat format,
                                          const StatusCallback& status) {
    return writeExport(table, isotherm, basis, path, format, status, [&](const auto& moisture) {
        return tableSheet(table, moisture, getLocaleFormat());
    });
}

std::vector<std::string> writeTableExport(TableRows&& table, bool isotherm,
                                          const std::optional<std::string>& basis,
                                          const std::string& path, ExportFormat format,
                                          const StatusCallback& status) {
    return writeExport(table, isotherm, basis, path, format, status, [&](const auto& moisture) {
        return tableSheet(std::move(table), moisture, getLocaleFormat());
    });
}

std::string exportSuccessText(const std::string& path, const std::vector<std::string>& sheets) {
    std::string text = withName(kExportSuccessText, path);
    if (sheets.size() > 1) {
        std::string lower = path;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        text +=
            lower.ends_with(".xlsx")
                ? "\nA sheet of this format holds at most 1,048,576 rows: the table continues on "
                : "\nA sheet of this format holds at most 65,536 rows: the table continues on ";
        for (std::size_t i = 1; i < sheets.size(); ++i) {
            if (i > 1) text += i + 1 == sheets.size() ? " and " : ", ";
            text += "\"" + sheets[i] + "\"";
        }
        text += ".";
    }
    return text;
}

}  // namespace hyx
