// Office Open XML workbooks through libxlsxwriter, in its constant-memory mode (rows are
// written in order and leave memory once written). The library writes to a file name, so the
// workbook is made in a private scratch folder and copied from there; BuildExcelFile puts it
// in place atomically.
#include <stdlib.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "export/workbook_writer.h"

namespace hyx {

namespace {

namespace fs = std::filesystem;

lxw_color_t rgbOf(const Rgb& c) {
    return (static_cast<lxw_color_t>(c.r) << 16) | (static_cast<lxw_color_t>(c.g) << 8) | c.b;
}

class XlsxWriter : public WorkbookWriter {
public:
    XlsxWriter() : file_((scratch_.path() / "workbook.xlsx").string()) {
        tmpdir_ = scratch_.path().string();
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tmpdir_.data();
        options.use_zip64 = LXW_TRUE;
        book_ = workbook_new_opt(file_.c_str(), &options);
        if (!book_) throw WorkbookError("the workbook could not be created");
    }
    ~XlsxWriter() override {
        // A workbook never finished is closed into the scratch folder, which then goes.
        if (book_) workbook_close(book_);
    }

    void genSheet(const SheetPart& part, const CellStyle& headerStyle) override;
    void finish(const std::function<void(const ContentWriter&)>& consume) override;

private:
    lxw_format* formatFor(const CellStyle& style);

    ScratchFolder scratch_;
    std::string file_, tmpdir_;
    lxw_workbook* book_ = nullptr;
    std::vector<std::pair<CellStyle, lxw_format*>> formats_;
};

lxw_format* XlsxWriter::formatFor(const CellStyle& st) {
    for (const auto& [style, f] : formats_)
        if (style == st) return f;
    lxw_format* f = workbook_add_format(book_);
    format_set_font_name(f, st.fontName.c_str());
    format_set_font_size(f, 10);
    if (st.bold) format_set_bold(f);
    if (st.wrap) format_set_text_wrap(f);
    switch (st.horizontal) {
        case HAlign::Left:
            format_set_align(f, LXW_ALIGN_LEFT);
            break;
        case HAlign::Centre:
            format_set_align(f, LXW_ALIGN_CENTER);
            break;
        case HAlign::Right:
            format_set_align(f, LXW_ALIGN_RIGHT);
            break;
        case HAlign::General:
            break;
    }
    format_set_align(f, st.vertical == VAlign::Top      ? LXW_ALIGN_VERTICAL_TOP
                        : st.vertical == VAlign::Centre ? LXW_ALIGN_VERTICAL_CENTER
                                                        : LXW_ALIGN_VERTICAL_BOTTOM);
    if (st.borderLeft) format_set_left(f, LXW_BORDER_THIN);
    if (st.borderRight) format_set_right(f, LXW_BORDER_THIN);
    if (st.borderTop) format_set_top(f, LXW_BORDER_THIN);
    if (st.borderBottom) format_set_bottom(f, LXW_BORDER_THIN);
    if (st.fill) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_fg_color(f, rgbOf(st.fill->rgb));
    }
    if (!st.numberFormat.empty()) format_set_num_format(f, st.numberFormat.c_str());
    formats_.emplace_back(st, f);
    return f;
}

void XlsxWriter::genSheet(const SheetPart& part, const CellStyle& headerStyle) {
    const ExcelSheet& sheet = *part.sheet;
    lxw_worksheet* ws = workbook_add_worksheet(book_, part.name.substr(0, 31).c_str());
    if (!ws) throw WorkbookError("the sheet \"" + part.name + "\" could not be added");
    const auto& columns = sheet.columns;
    const auto ncols = static_cast<lxw_col_t>(std::min<std::size_t>(columns.size(), 16384));
    const lxw_row_t headerRows =
        sheet.writeHeader ? static_cast<lxw_row_t>(std::max(sheet.numHeaderRows, 0)) : 0;
    if (headerRows > 0) worksheet_freeze_panes(ws, headerRows, 0);
    for (lxw_col_t c = 0; c < ncols; ++c)
        if (auto w = columns[c].widthUnits())
            if (worksheet_set_column(ws, c, c, *w / 256.0, nullptr) != LXW_NO_ERROR)
                throw WorkbookError("the columns of \"" + part.name + "\" could not be set");
    lxw_format* header = formatFor(headerStyle);
    std::vector<lxw_format*> formats;
    for (lxw_col_t c = 0; c < ncols; ++c) formats.push_back(formatFor(columns[c].cellStyle));

    // Every write is checked: a cell the library refuses fails the export.
    auto check = [&](lxw_error err) {
        if (err != LXW_NO_ERROR)
            throw WorkbookError("the sheet \"" + part.name + "\" could not be written (" +
                                lxw_strerror(err) + ")");
    };
    auto text = [&](lxw_row_t r, lxw_col_t c, const std::string& t, lxw_format* f) {
        if (t.empty()) {
            check(worksheet_write_blank(ws, r, c, f));
        } else if (worksheet_write_string(ws, r, c, t.c_str(), f) != LXW_NO_ERROR) {
            check(worksheet_write_string(ws, r, c, kUnwritableText, f));
        }
    };
    auto number = [&](lxw_row_t r, lxw_col_t c, double v, lxw_format* f) {
        if (std::isfinite(v))
            check(worksheet_write_number(ws, r, c, v, f));
        else
            check(worksheet_write_string(ws, r, c, kNotANumberText, f));
    };
    for (lxw_row_t r = 0; r < headerRows; ++r) {
        check(worksheet_set_row(ws, r, 12.75 * headerLines(sheet), nullptr));
        for (lxw_col_t c = 0; c < ncols; ++c)
            text(r, c, r < columns[c].header.size() ? columns[c].header[r] : std::string(), header);
    }
    for (std::size_t i = 0; i < part.rows; ++i) {
        const std::size_t row = part.firstRow + i;
        const auto r = static_cast<lxw_row_t>(headerRows + i);
        for (lxw_col_t c = 0; c < ncols; ++c) {
            const ExcelColumn& col = columns[c];
            if (row >= col.size()) {
                check(worksheet_write_blank(ws, r, c, formats[c]));
                continue;
            }
            const ExcelValue& v = col.cell(row);
            switch (v.kind) {
                case ExcelValue::Empty:
                    check(worksheet_write_blank(ws, r, c, formats[c]));
                    break;
                case ExcelValue::Number:
                    number(r, c, v.number, formats[c]);
                    break;
                case ExcelValue::Date:
                    number(r, c, workbookSerial(static_cast<QuorSec>(v.number)), formats[c]);
                    break;
                case ExcelValue::Text:
                    text(r, c, col.text(v.text), formats[c]);
                    break;
            }
        }
    }
}

void XlsxWriter::finish(const std::function<void(const ContentWriter&)>& consume) {
    const lxw_error err = workbook_close(book_);
    book_ = nullptr;
    if (err != LXW_NO_ERROR) throw WorkbookError(lxw_strerror(err));
    consume([this](int fd) { return copyFileInto(file_, fd); });
}

}  // namespace

std::unique_ptr<WorkbookWriter> makeXlsxWriter() {
    return std::make_unique<XlsxWriter>();
}

}  // namespace hyx
