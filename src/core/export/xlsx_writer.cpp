// Office Open XML workbooks (.xlsx) written here: the sheet XML is made row by row and
// compressed straight into a zip file in a private scratch folder (zlib's fastest level), the
// texts go to one shared-string table, numbers are written in their shortest exact form.
// BuildExcelFile then copies the file into place atomically.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "export/workbook_writer.h"
#include "support/fd_io.h"

namespace hyx {

namespace {

void putLe(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A zip file of deflated entries, each streamed: local header, data, data descriptor; the
// central directory at the end. Entries and the file stay below 4 GB (no zip64).
class ZipFile {
public:
    explicit ZipFile(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)) {
        if (fd_.get() < 0) throw WorkbookError("no scratch file for the workbook");
        out_.reserve(kChunk + 1024);
    }
    ~ZipFile() {
        if (open_) deflateEnd(&z_);
    }

    void begin(const std::string& name) {
        Entry e{name, static_cast<std::uint32_t>(checkedOffset()), 0, 0, 0};
        entries_.push_back(e);
        std::string h;
        putLe(h, 0x04034b50, 4);
        putLe(h, 20, 2);      // version needed
        putLe(h, 0x0008, 2);  // sizes and CRC follow the data
        putLe(h, 8, 2);       // deflate
        putLe(h, 0, 2);       // time
        putLe(h, 0x0021, 2);  // date: 1 Jan 1980
        putLe(h, 0, 4);
        putLe(h, 0, 4);
        putLe(h, 0, 4);
        putLe(h, static_cast<std::uint32_t>(name.size()), 2);
        putLe(h, 0, 2);
        h += name;
        raw(h);
        std::memset(&z_, 0, sizeof z_);
        if (deflateInit2(&z_, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw WorkbookError("the workbook could not be compressed");
        open_ = true;
        crc_ = crc32(0, nullptr, 0);
        size_ = 0;
        packedStart_ = written_ + out_.size();
    }
    void write(std::string_view data) {
        if (data.empty()) return;
        crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(data.data()), data.size());
        size_ += data.size();
        deflateSome(data, Z_NO_FLUSH);
    }
    void end() {
        deflateSome({}, Z_FINISH);
        deflateEnd(&z_);
        open_ = false;
        const std::uint64_t packed = written_ + out_.size() - packedStart_;
        if (size_ > 0xFFFFFFFFu || packed > 0xFFFFFFFFu)
            throw WorkbookError("a part of the workbook is larger than 4 GB");
        Entry& e = entries_.back();
        e.crc = static_cast<std::uint32_t>(crc_);
        e.packed = static_cast<std::uint32_t>(packed);
        e.size = static_cast<std::uint32_t>(size_);
        std::string d;
        putLe(d, 0x08074b50, 4);
        putLe(d, e.crc, 4);
        putLe(d, e.packed, 4);
        putLe(d, e.size, 4);
        raw(d);
    }
    void add(const std::string& name, std::string_view data) {
        begin(name);
        write(data);
        end();
    }
    void close() {
        const std::uint64_t start = checkedOffset();
        std::string c;
        for (const Entry& e : entries_) {
            putLe(c, 0x02014b50, 4);
            putLe(c, 20, 2);  // made by
            putLe(c, 20, 2);
            putLe(c, 0x0008, 2);
            putLe(c, 8, 2);
            putLe(c, 0, 2);
            putLe(c, 0x0021, 2);
            putLe(c, e.crc, 4);
            putLe(c, e.packed, 4);
            putLe(c, e.size, 4);
            putLe(c, static_cast<std::uint32_t>(e.name.size()), 2);
            putLe(c, 0, 2);
            putLe(c, 0, 2);
            putLe(c, 0, 2);
            putLe(c, 0, 2);
            putLe(c, 0, 4);
            putLe(c, e.offset, 4);
            c += e.name;
        }
        const auto dirSize = static_cast<std::uint32_t>(c.size());
        putLe(c, 0x06054b50, 4);
        putLe(c, 0, 2);
        putLe(c, 0, 2);
        putLe(c, static_cast<std::uint32_t>(entries_.size()), 2);
        putLe(c, static_cast<std::uint32_t>(entries_.size()), 2);
        putLe(c, dirSize, 4);
        putLe(c, static_cast<std::uint32_t>(start), 4);
        putLe(c, 0, 2);
        raw(c);
        flush();
        if (::close(fd_.release()) != 0) fail(errno);
    }

private:
    static constexpr std::size_t kChunk = 1 << 20;
    struct Entry {
        std::string name;
        std::uint32_t offset, crc, packed, size;
    };

    [[noreturn]] static void fail(int err) {
        throw WorkbookError("the workbook could not be written to the scratch folder (" +
                            std::string(std::strerror(err)) + ")");
    }
    std::uint64_t checkedOffset() const {
        const std::uint64_t at = written_ + out_.size();
        if (at > 0xFFFFFFFFu) throw WorkbookError("the workbook is larger than 4 GB");
        return at;
    }
    void raw(std::string_view bytes) {
        out_ += bytes;
        if (out_.size() >= kChunk) flush();
    }
    void flush() {
        if (out_.empty()) return;
        if (const int err = writeFully(fd_.get(), out_)) fail(err);
        written_ += out_.size();
        out_.clear();
    }
    void deflateSome(std::string_view data, int mode) {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z_.avail_in = static_cast<uInt>(data.size());
        char buf[1 << 16];
        int rc;
        do {
            z_.next_out = reinterpret_cast<Bytef*>(buf);
            z_.avail_out = sizeof buf;
            rc = deflate(&z_, mode);
            if (rc == Z_STREAM_ERROR) throw WorkbookError("the workbook could not be compressed");
            raw(std::string_view(buf, sizeof buf - z_.avail_out));
        } while (z_.avail_out == 0 || (mode == Z_FINISH && rc != Z_STREAM_END));
    }

    UniqueFd fd_;
    std::string out_;
    std::uint64_t written_ = 0;
    std::vector<Entry> entries_;
    z_stream z_{};
    bool open_ = false;
    uLong crc_ = 0;
    std::uint64_t size_ = 0, packedStart_ = 0;
};

// Text for XML: the five special characters escaped, and characters XML cannot hold (control
// characters other than tab and line breaks) in the workbook's own _xHHHH_ form.
void appendXml(std::string& out, std::string_view text) {
    for (char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (u < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') {
                    static const char* hex = "0123456789ABCDEF";
                    out += "_x00";
                    out += hex[u >> 4];
                    out += hex[u & 15];
                    out += '_';
                } else {
                    out += ch;
                }
        }
    }
}

std::string xmlText(std::string_view text) {
    std::string out;
    appendXml(out, text);
    return out;
}

// Column letters of a column from 0: A ... Z, AA ...
std::string columnName(std::size_t c) {
    std::string s;
    for (++c; c > 0; c = (c - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s;
}

void appendNumber(std::string& out, double v) {
    char buf[32];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

std::string rgbText(const Rgb& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "FF%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

// The longest text a cell holds.
constexpr std::size_t kMaxCellText = 32767;

constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

class XlsxWriter : public WorkbookWriter {
public:
    XlsxWriter() : file_(scratch_.path() / "workbook.xlsx"), zip_(file_) {}

    void genSheet(const SheetPart& part, const CellStyle& headerStyle) override;
    void finish(const std::function<void(const ContentWriter&)>& consume) override;

private:
    std::uint32_t styleFor(const CellStyle& style);
    std::uint32_t stringFor(const std::string& text);
    std::string stylesXml() const;

    ScratchFolder scratch_;
    std::filesystem::path file_;
    ZipFile zip_;
    std::vector<std::string> sheetNames_;
    std::vector<CellStyle> styles_;  // cell XFs from 1 on
    std::unordered_map<std::string, std::uint32_t> strings_;
    std::vector<const std::string*> stringOrder_;
    std::uint64_t stringRefs_ = 0;
};

std::uint32_t XlsxWriter::styleFor(const CellStyle& style) {
    for (std::size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i] == style) return static_cast<std::uint32_t>(i + 1);
    styles_.push_back(style);
    return static_cast<std::uint32_t>(styles_.size());
}

std::uint32_t XlsxWriter::stringFor(const std::string& text) {
    auto [it, added] = strings_.try_emplace(text, static_cast<std::uint32_t>(stringOrder_.size()));
    if (added) stringOrder_.push_back(&it->first);
    ++stringRefs_;
    return it->second;
}

void XlsxWriter::genSheet(const SheetPart& part, const CellStyle& headerStyle) {
    const ExcelSheet& sheet = *part.sheet;
    const auto& columns = sheet.columns;
    const std::size_t ncols = std::min<std::size_t>(columns.size(), 16384);
    const std::size_t headerRows =
        sheet.writeHeader ? static_cast<std::size_t>(std::max(sheet.numHeaderRows, 0)) : 0;
    const bool first = sheetNames_.empty();
    sheetNames_.push_back(part.name.substr(0, 31));
    zip_.begin("xl/worksheets/sheet" + std::to_string(sheetNames_.size()) + ".xml");

    std::string s = kXmlHead;
    s += "<worksheet xmlns=\"";
    s += kMainNs;
    s += "\" xmlns:r=\"";
    s += kRelNs;
    s += "\"><sheetViews><sheetView ";
    if (first) s += "tabSelected=\"1\" ";
    s += "workbookViewId=\"0\">";
    if (headerRows > 0) {
        const std::string top = "A" + std::to_string(headerRows + 1);
        s += "<pane ySplit=\"" + std::to_string(headerRows) + "\" topLeftCell=\"" + top +
             "\" activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\" "
             "activeCell=\"" +
             top + "\" sqref=\"" + top + "\"/>";
    }
    s += "</sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    bool anyWidth = false;
    for (std::size_t c = 0; c < ncols; ++c) {
        const auto w = columns[c].widthUnits();
        if (!w) continue;
        if (!anyWidth) s += "<cols>";
        anyWidth = true;
        // The stored width is in whole pixels of 7-pixel characters and adds the cell padding
        // of 5 pixels, in 1/256 of a character.
        const double chars = *w / 256.0;
        const double pixels =
            chars < 1 ? std::floor(chars * 12 + 0.5) : std::floor(chars * 7 + 0.5) + 5;
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "<col min=\"%zu\" max=\"%zu\" width=\"%.10g\" customWidth=\"1\"/>", c + 1,
                      c + 1, std::floor(pixels / 7 * 256) / 256);
        s += buf;
    }
    if (anyWidth) s += "</cols>";
    s += "<sheetData>";

    const std::uint32_t header = styleFor(headerStyle);
    std::vector<std::uint32_t> style(ncols);
    std::vector<std::string> names(ncols);
    std::vector<std::vector<std::uint32_t>> textIndex(ncols);
    for (std::size_t c = 0; c < ncols; ++c) {
        style[c] = styleFor(columns[c].cellStyle);
        names[c] = columnName(c);
        textIndex[c].assign(columns[c].texts().size(), UINT32_MAX);
    }
    char rowText[24];
    std::size_t rowLen = 0;
    auto head = [&](std::size_t c, std::uint32_t st) {
        s += "<c r=\"";
        s += names[c];
        s.append(rowText, rowLen);
        s += "\" s=\"";
        s.append(rowText + 12, std::to_chars(rowText + 12, rowText + 24, st).ptr);
        s += '"';
    };
    auto blank = [&](std::size_t c, std::uint32_t st) {
        head(c, st);
        s += "/>";
    };
    auto shared = [&](std::size_t c, std::uint32_t st, std::uint32_t index) {
        head(c, st);
        s += " t=\"s\"><v>";
        char b[12];
        s.append(b, std::to_chars(b, b + sizeof b, index).ptr);
        s += "</v></c>";
    };
    auto text = [&](std::size_t c, std::uint32_t st, const std::string& t) {
        if (t.empty()) return blank(c, st);
        shared(c, st, stringFor(t.size() > kMaxCellText ? std::string(kUnwritableText) : t));
    };
    auto number = [&](std::size_t c, std::uint32_t st, double v) {
        if (!std::isfinite(v)) return shared(c, st, stringFor(kNotANumberText));
        head(c, st);
        s += "><v>";
        appendNumber(s, v);
        s += "</v></c>";
    };

    const std::size_t totalRows = headerRows + part.rows;
    const std::string headerHeight = [&] {
        char b[32];
        std::snprintf(b, sizeof b, "%.8g", 12.75 * headerLines(sheet));
        return std::string(b);
    }();
    for (std::size_t r = 0; r < totalRows; ++r) {
        rowLen =
            static_cast<std::size_t>(std::to_chars(rowText, rowText + 12, r + 1).ptr - rowText);
        s += "<row r=\"";
        s.append(rowText, rowLen);
        if (r < headerRows) {
            s += "\" ht=\"" + headerHeight + "\" customHeight=\"1\">";
            for (std::size_t c = 0; c < ncols; ++c)
                text(c, header,
                     r < columns[c].header.size() ? columns[c].header[r] : std::string());
            s += "</row>";
            continue;
        }
        s += "\">";
        const std::size_t row = part.firstRow + (r - headerRows);
        for (std::size_t c = 0; c < ncols; ++c) {
            const ExcelColumn& col = columns[c];
            if (row >= col.size()) {
                blank(c, style[c]);
                continue;
            }
            const ExcelValue& v = col.cell(row);
            switch (v.kind) {
                case ExcelValue::Empty:
                    blank(c, style[c]);
                    break;
                case ExcelValue::Number:
                    number(c, style[c], v.number);
                    break;
                case ExcelValue::Date:
                    number(c, style[c], workbookSerial(static_cast<QuorSec>(v.number)));
                    break;
                case ExcelValue::Text: {
                    const std::string& t = col.text(v.text);
                    if (t.empty()) {
                        blank(c, style[c]);
                        break;
                    }
                    std::uint32_t& index = textIndex[c][v.text];
                    if (index == UINT32_MAX)
                        index =
                            stringFor(t.size() > kMaxCellText ? std::string(kUnwritableText) : t);
                    else
                        ++stringRefs_;
                    shared(c, style[c], index);
                    break;
                }
            }
        }
        s += "</row>";
        if (s.size() >= (1 << 20)) {
            zip_.write(s);
            s.clear();
        }
    }
    s += "</sheetData></worksheet>";
    zip_.write(s);
    zip_.end();
}

std::string XlsxWriter::stylesXml() const {
    std::vector<std::string> formats;  // custom number formats, ids from 164
    std::vector<std::pair<std::string, bool>> fonts{{"Arial", false}};
    std::vector<std::string> fills;  // after the two that every workbook has
    std::vector<std::string> borders{"<border><left/><right/><top/><bottom/><diagonal/></border>"};
    auto indexOf = [](auto& list, const auto& item) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == item) return i;
        list.push_back(item);
        return list.size() - 1;
    };
    std::string xfs = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    for (const CellStyle& st : styles_) {
        const std::size_t numFmt = st.numberFormat.empty() || st.numberFormat == "General"
                                       ? 0
                                       : 164 + indexOf(formats, st.numberFormat);
        const std::size_t font = indexOf(fonts, std::make_pair(st.fontName, st.bold));
        std::size_t fill = 0;
        if (st.fill)
            fill = 2 + indexOf(fills, "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" +
                                          rgbText(st.fill->rgb) +
                                          "\"/><bgColor indexed=\"64\"/></patternFill></fill>");
        auto side = [](const char* name, bool on) {
            return on ? std::string("<") + name + " style=\"thin\"><color auto=\"1\"/></" + name +
                            ">"
                      : std::string("<") + name + "/>";
        };
        const std::size_t border =
            indexOf(borders, "<border>" + side("left", st.borderLeft) +
                                 side("right", st.borderRight) + side("top", st.borderTop) +
                                 side("bottom", st.borderBottom) + "<diagonal/></border>");
        xfs += "<xf numFmtId=\"" + std::to_string(numFmt) + "\" fontId=\"" + std::to_string(font) +
               "\" fillId=\"" + std::to_string(fill) + "\" borderId=\"" + std::to_string(border) +
               "\" xfId=\"0\" applyNumberFormat=\"1\" applyFont=\"1\" applyFill=\"1\" "
               "applyBorder=\"1\" applyAlignment=\"1\"><alignment";
        switch (st.horizontal) {
            case HAlign::Left:
                xfs += " horizontal=\"left\"";
                break;
            case HAlign::Centre:
                xfs += " horizontal=\"center\"";
                break;
            case HAlign::Right:
                xfs += " horizontal=\"right\"";
                break;
            case HAlign::General:
                break;
        }
        xfs += st.vertical == VAlign::Top      ? " vertical=\"top\""
               : st.vertical == VAlign::Centre ? " vertical=\"center\""
                                               : " vertical=\"bottom\"";
        if (st.wrap) xfs += " wrapText=\"1\"";
        xfs += "/></xf>";
    }
    std::string out = kXmlHead;
    out += "<styleSheet xmlns=\"";
    out += kMainNs;
    out += "\">";
    if (!formats.empty()) {
        out += "<numFmts count=\"" + std::to_string(formats.size()) + "\">";
        for (std::size_t i = 0; i < formats.size(); ++i)
            out += "<numFmt numFmtId=\"" + std::to_string(164 + i) + "\" formatCode=\"" +
                   xmlText(formats[i]) + "\"/>";
        out += "</numFmts>";
    }
    out += "<fonts count=\"" + std::to_string(fonts.size()) + "\">";
    for (const auto& [name, bold] : fonts)
        out += std::string("<font>") + (bold ? "<b/>" : "") + "<sz val=\"10\"/><name val=\"" +
               xmlText(name) + "\"/><family val=\"2\"/></font>";
    out += "</fonts><fills count=\"" + std::to_string(2 + fills.size()) +
           "\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
           "patternType=\"gray125\"/></fill>";
    for (const auto& f : fills) out += f;
    out += "</fills><borders count=\"" + std::to_string(borders.size()) + "\">";
    for (const auto& b : borders) out += b;
    out +=
        "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"" +
        std::to_string(styles_.size() + 1) + "\">" + xfs +
        "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
        "builtinId=\"0\"/></cellStyles></styleSheet>";
    return out;
}

void XlsxWriter::finish(const std::function<void(const ContentWriter&)>& consume) {
    const std::size_t n = sheetNames_.size();
    {
        std::string sst = kXmlHead;
        sst += "<sst xmlns=\"";
        sst += kMainNs;
        sst += "\" count=\"" + std::to_string(stringRefs_) + "\" uniqueCount=\"" +
               std::to_string(stringOrder_.size()) + "\">";
        for (const std::string* t : stringOrder_) {
            const bool keepBlanks = !t->empty() && (t->front() == ' ' || t->back() == ' ' ||
                                                    t->find('\n') != std::string::npos);
            sst += keepBlanks ? "<si><t xml:space=\"preserve\">" : "<si><t>";
            appendXml(sst, *t);
            sst += "</t></si>";
        }
        sst += "</sst>";
        zip_.add("xl/sharedStrings.xml", sst);
    }
    zip_.add("xl/styles.xml", stylesXml());
    std::string book = kXmlHead;
    book += "<workbook xmlns=\"";
    book += kMainNs;
    book += "\" xmlns:r=\"";
    book += kRelNs;
    book += "\"><bookViews><workbookView/></bookViews><sheets>";
    std::string rels = kXmlHead;
    rels +=
        "<Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::string types = kXmlHead;
    types +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    for (std::size_t i = 0; i < n; ++i) {
        const std::string id = std::to_string(i + 1);
        book += "<sheet name=\"" + xmlText(sheetNames_[i]) + "\" sheetId=\"" + id +
                "\" r:id=\"rId" + id + "\"/>";
        rels += "<Relationship Id=\"rId" + id + "\" Type=\"" + kRelNs +
                "/worksheet\" Target=\"worksheets/sheet" + id + ".xml\"/>";
        types += "<Override PartName=\"/xl/worksheets/sheet" + id +
                 ".xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    book += "</sheets></workbook>";
    rels += "<Relationship Id=\"rId" + std::to_string(n + 1) + "\" Type=\"" + kRelNs +
            "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId" + std::to_string(n + 2) +
            "\" Type=\"" + kRelNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    rels += "</Relationships>";
    types += "</Types>";
    zip_.add("xl/workbook.xml", book);
    zip_.add("xl/_rels/workbook.xml.rels", rels);
    zip_.add("[Content_Types].xml", types);
    zip_.add("_rels/.rels",
             std::string(kXmlHead) +
                 "<Relationships "
                 "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"" +
                 kRelNs + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    zip_.close();
    consume([this](int fd) { return copyFileInto(file_, fd); });
}

}  // namespace

std::unique_ptr<WorkbookWriter> makeXlsxWriter() {
    return std::make_unique<XlsxWriter>();
}

}  // namespace hyx
