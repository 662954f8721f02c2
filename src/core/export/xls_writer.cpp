// Excel 97-2003 workbooks: BIFF8 records written here, in the "Workbook" stream of an OLE2
// compound file that libgsf lays out. The workbook globals (fonts, number formats, XF
// records, palette, sheet directory and the shared-string table) follow from what the sheets
// used, so the sheets are encoded first and the globals last; the sheet directory then
// carries each sheet's final stream offset.
#include <fcntl.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "export/workbook_writer.h"
#include "support/fd_io.h"

namespace hyx {

namespace {

// Record identifiers.
enum : std::uint16_t {
    kBof = 0x0809,
    kEof = 0x000A,
    kCodepage = 0x0042,
    kWindow1 = 0x003D,
    kDateMode = 0x0022,
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kPalette = 0x0092,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kColInfo = 0x007D,
    kDefColWidth = 0x0055,
    kDimensions = 0x0200,
    kRow = 0x0208,
    kNumber = 0x0203,
    kRk = 0x027E,
    kLabelSst = 0x00FD,
    kBlank = 0x0201,
    kWindow2 = 0x023E,
    kPane = 0x0041,
    kSelection = 0x001D,
};

constexpr std::size_t kMaxRecordData = 8224;
constexpr std::size_t kMaxCellText = 32767;
constexpr std::uint16_t kDefaultCellXf = 15;  // the 16th XF: the default cell format
constexpr std::uint16_t kFirstCustomFormat = 164;
constexpr std::size_t kRowBlock = 32;
constexpr std::size_t kMinStream = 4096;  // smaller streams would go to the mini stream

void put8(std::string& b, std::uint8_t v) {
    b.push_back(static_cast<char>(v));
}
void put16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& b, std::uint32_t v) {
    put16(b, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(b, static_cast<std::uint16_t>(v >> 16));
}
void patch32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void patch16(std::string& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

void store16(char* b, std::uint16_t v) {
    b[0] = static_cast<char>(v & 0xFF);
    b[1] = static_cast<char>(v >> 8);
}
void store32(char* b, std::uint32_t v) {
    store16(b, static_cast<std::uint16_t>(v & 0xFFFF));
    store16(b + 2, static_cast<std::uint16_t>(v >> 16));
}

// The RK form of a number, when it has one: a whole number of 30 bits, one with two
// decimals, or a double whose low 34 bits are zero.
std::optional<std::uint32_t> rkValue(double v) {
    if (v == std::trunc(v) && std::fabs(v) < 536870912.0)
        return (static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) << 2) | 2;
    const double hundred = std::round(v * 100);
    if (std::fabs(hundred) < 536870912.0 && hundred / 100 == v)
        return (static_cast<std::uint32_t>(static_cast<std::int32_t>(hundred)) << 2) | 3;
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    if ((u & 0x3FFFFFFFFull) == 0) return static_cast<std::uint32_t>(u >> 32);
    return std::nullopt;
}

void record(std::string& out, std::uint16_t id, std::string_view data) {
    put16(out, id);
    put16(out, static_cast<std::uint16_t>(data.size()));
    out.append(data);
}

// The start of a substream: BIFF8, of the given type (5: workbook globals, 0x10: worksheet).
void putBof(std::string& out, std::uint16_t type) {
    std::string d;
    put16(d, 0x0600);
    put16(d, type);
    put16(d, 0x0DBB);  // build and year of the writing application
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 6);
    record(out, kBof, d);
}

// UTF-8 to UTF-16 code units; a malformed sequence becomes U+FFFD.
std::u16string utf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        // Continuation bytes after the lead byte; 4: not a lead byte.
        const std::size_t extra = c < 0x80                ? 0
                                  : c >= 0xC2 && c < 0xE0 ? 1
                                  : c >= 0xE0 && c < 0xF0 ? 2
                                  : c >= 0xF0 && c < 0xF5 ? 3
                                                          : 4;
        if (extra == 0) cp = c;
        if (extra > 0 && extra < 4 && i + extra < s.size()) {
            char32_t v = c & (0x7F >> (extra + 1));
            bool ok = true;
            for (std::size_t k = 1; ok && k <= extra; ++k) {
                const auto cc = static_cast<unsigned char>(s[i + k]);
                ok = (cc & 0xC0) == 0x80;
                v = (v << 6) | (cc & 0x3F);
            }
            const char32_t minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
            if (ok && v >= minimum && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) {
                cp = v;
                len = extra + 1;
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

// A cell holds at most 32,767 characters.
bool fitsCell(const std::string& text) {
    return text.size() <= kMaxCellText || utf16(text).size() <= kMaxCellText;
}

bool fitsLatin1(const std::u16string& s) {
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x100; });
}

void putChars(std::string& b, const std::u16string& s, std::size_t from, std::size_t n,
              bool compressed) {
    for (std::size_t k = from; k < from + n; ++k) {
        if (compressed)
            put8(b, static_cast<std::uint8_t>(s[k]));
        else
            put16(b, static_cast<std::uint16_t>(s[k]));
    }
}

// A string with an 8-bit (sheet names, font names) or 16-bit length.
void putUnicode(std::string& b, std::string_view text, bool shortLength) {
    const std::u16string s = utf16(text);
    const bool compressed = fitsLatin1(s);
    if (shortLength)
        put8(b, static_cast<std::uint8_t>(std::min<std::size_t>(s.size(), 255)));
    else
        put16(b, static_cast<std::uint16_t>(s.size()));
    put8(b, compressed ? 0 : 1);
    putChars(b, s, 0, shortLength ? std::min<std::size_t>(s.size(), 255) : s.size(), compressed);
}

// The palette of a new workbook (indices 8 to 63).
constexpr std::uint32_t kDefaultPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// Number formats the application knows by index; others get FORMAT records from 164 on.
std::optional<std::uint16_t> builtinFormat(const std::string& f) {
    static const std::map<std::string, std::uint16_t, std::less<>> builtins{
        {"", 0},      {"General", 0},  {"0", 1},  {"0.00", 2},
        {"#,##0", 3}, {"#,##0.00", 4}, {"0%", 9}, {"0.00%", 10}};
    auto it = builtins.find(f);
    if (it == builtins.end()) return std::nullopt;
    return it->second;
}

// The shared-string table, written with CONTINUE records wherever a record would pass 8,224
// bytes; the bucket offsets for EXTSST are kept as it goes.
class SstWriter {
public:
    SstWriter(std::string& out, std::size_t streamBase, std::uint32_t total, std::uint32_t unique)
        : out_(out), base_(streamBase) {
        dsst_ = static_cast<std::uint16_t>(std::max<std::uint32_t>(8, unique / 128 + 1));
        begin(kSst);
        put32(out_, total);
        put32(out_, unique);
    }

    void add(const std::string& text) {
        const std::u16string s = utf16(text);
        const bool compressed = fitsLatin1(s);
        const std::size_t unit = compressed ? 1 : 2;
        // The header (length and flags) and the first character stay together.
        if (used() + 3 + unit > kMaxRecordData) begin(kContinue);
        if (count_ % dsst_ == 0)
            buckets_.push_back({static_cast<std::uint32_t>(base_ + out_.size()),
                                static_cast<std::uint16_t>(out_.size() - recordStart_)});
        ++count_;
        put16(out_, static_cast<std::uint16_t>(s.size()));
        put8(out_, compressed ? 0 : 1);
        std::size_t done = 0;
        while (done < s.size()) {
            std::size_t room = (kMaxRecordData - used()) / unit;
            if (room == 0) {
                begin(kContinue);
                put8(out_, compressed ? 0 : 1);  // a continued string repeats its flags
                room = (kMaxRecordData - used()) / unit;
            }
            const std::size_t n = std::min(room, s.size() - done);
            putChars(out_, s, done, n, compressed);
            done += n;
        }
    }

    void finish() {
        close();
        std::string ext;
        put16(ext, dsst_);
        for (const auto& b : buckets_) {
            put32(ext, b.position);
            put16(ext, b.inRecord);
            put16(ext, 0);
        }
        record(out_, kExtSst, ext);
    }

private:
    struct Bucket {
        std::uint32_t position;
        std::uint16_t inRecord;
    };
    std::size_t used() const { return out_.size() - recordStart_ - 4; }
    void begin(std::uint16_t id) {
        if (open_) close();
        recordStart_ = out_.size();
        put16(out_, id);
        put16(out_, 0);
        open_ = true;
    }
    void close() {
        patch16(out_, recordStart_ + 2, static_cast<std::uint16_t>(used()));
        open_ = false;
    }

    std::string& out_;
    std::size_t base_;
    std::size_t recordStart_ = 0;
    bool open_ = false;
    std::uint16_t dsst_ = 8;
    std::uint32_t count_ = 0;
    std::vector<Bucket> buckets_;
};

struct Font {
    std::string name;
    bool bold;
    bool operator<(const Font& o) const { return std::tie(name, bold) < std::tie(o.name, o.bold); }
};

// Sheet streams go to a file in the scratch folder as they are made, and the compound file is
// assembled in another one: a long table never has its workbook in memory.
class XlsWriter : public WorkbookWriter {
public:
    XlsWriter()
        : sheetsPath_(scratch_.path() / "sheets.bin"),
          sheetsFile_(::open(sheetsPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)) {
        if (sheetsFile_.get() < 0) throw WorkbookError("no scratch file for the workbook");
    }
    void genSheet(const SheetPart& part, const CellStyle& headerStyle) override;
    void finish(const std::function<void(const ContentWriter&)>& consume) override;

private:
    // Appends bytes of the sheet being made to the scratch file.
    void spill(std::string& bytes);

    std::uint16_t xfFor(const CellStyle& style);
    std::uint32_t sstFor(const std::string& text);
    std::uint16_t fontFor(const CellStyle& style);
    std::uint16_t formatFor(const std::string& format);
    void putXf(std::string& out, const CellStyle& style);

    struct Sheet {
        std::string name;
        std::size_t size = 0;  // bytes of its stream
    };
    ScratchFolder scratch_;
    std::filesystem::path sheetsPath_;
    UniqueFd sheetsFile_;
    std::size_t spilled_ = 0;  // bytes of the current sheet in the scratch file
    std::vector<Sheet> sheets_;
    std::vector<CellStyle> styles_;  // cell XFs from 16 on
    std::vector<Font> fonts_;        // fonts after the five default ones
    std::vector<std::string> formats_;
    std::unordered_map<std::string, std::uint32_t> sst_;
    std::vector<const std::string*> sstOrder_;
    std::uint32_t sstTotal_ = 0;
};

std::uint16_t XlsWriter::fontFor(const CellStyle& style) {
    if (style.fontName == "Arial" && !style.bold) return 0;
    Font f{style.fontName, style.bold};
    auto it = std::find_if(fonts_.begin(), fonts_.end(),
                           [&](const Font& o) { return !(o < f) && !(f < o); });
    std::size_t i = static_cast<std::size_t>(it - fonts_.begin());
    if (it == fonts_.end()) fonts_.push_back(f);
    return static_cast<std::uint16_t>(6 + i);  // index 4 does not exist; five defaults
}

std::uint16_t XlsWriter::formatFor(const std::string& format) {
    if (auto b = builtinFormat(format)) return *b;
    auto it = std::find(formats_.begin(), formats_.end(), format);
    std::size_t i = static_cast<std::size_t>(it - formats_.begin());
    if (it == formats_.end()) formats_.push_back(format);
    return static_cast<std::uint16_t>(kFirstCustomFormat + i);
}

std::uint16_t XlsWriter::xfFor(const CellStyle& style) {
    auto it = std::find(styles_.begin(), styles_.end(), style);
    std::size_t i = static_cast<std::size_t>(it - styles_.begin());
    if (it == styles_.end()) {
        if (styles_.size() >= 4000) return kDefaultCellXf;
        styles_.push_back(style);
    }
    return static_cast<std::uint16_t>(kDefaultCellXf + 1 + i);
}

std::uint32_t XlsWriter::sstFor(const std::string& text) {
    auto [it, added] = sst_.try_emplace(text, static_cast<std::uint32_t>(sstOrder_.size()));
    if (added) sstOrder_.push_back(&it->first);
    return it->second;
}

void XlsWriter::spill(std::string& bytes) {
    if (const int err = writeFully(sheetsFile_.get(), bytes))
        throw WorkbookError("the sheet could not be written to the scratch folder (" +
                            std::string(std::strerror(err)) + ")");
    spilled_ += bytes.size();
    bytes.clear();
}

void XlsWriter::genSheet(const SheetPart& part, const CellStyle& headerStyle) {
    const ExcelSheet& sheet = *part.sheet;
    const auto& columns = sheet.columns;
    const std::size_t ncols = std::min<std::size_t>(columns.size(), 256);
    const std::size_t headerRows =
        sheet.writeHeader ? static_cast<std::size_t>(std::max(sheet.numHeaderRows, 0)) : 0;
    const std::size_t totalRows = headerRows + part.rows;
    const bool frozen = headerRows > 0;

    // Per column: its XF and the shared-string index of each of its texts.
    const std::uint16_t headerXf = xfFor(headerStyle);
    std::vector<std::uint16_t> xf(ncols);
    std::vector<std::vector<std::uint32_t>> textSst(ncols);
    std::vector<std::uint32_t> headerSst;
    for (std::size_t c = 0; c < ncols; ++c) {
        xf[c] = xfFor(columns[c].cellStyle);
        textSst[c].assign(columns[c].texts().size(), UINT32_MAX);
    }
    const std::uint32_t unwritable = sstFor(kUnwritableText);
    std::uint32_t notANumber = UINT32_MAX;

    std::string s;
    constexpr std::size_t kSpillSize = 4 << 20;
    s.reserve(kSpillSize + 256 + ncols * 18);
    spilled_ = 0;
    putBof(s, 0x0010);
    {
        std::string d;
        put16(d, 8);
        record(s, kDefColWidth, d);
    }
    for (std::size_t c = 0; c < ncols; ++c) {
        auto w = columns[c].widthUnits();
        if (!w) continue;
        std::string d;
        put16(d, static_cast<std::uint16_t>(c));
        put16(d, static_cast<std::uint16_t>(c));
        put16(d, *w);
        put16(d, kDefaultCellXf);
        put16(d, 0);
        put16(d, 0);
        record(s, kColInfo, d);
    }
    {
        std::string d;
        put32(d, 0);
        put32(d, static_cast<std::uint32_t>(totalRows));
        put16(d, 0);
        put16(d, static_cast<std::uint16_t>(ncols));
        put16(d, 0);
        record(s, kDimensions, d);
    }

    const std::uint16_t headerHeight = static_cast<std::uint16_t>(255 * headerLines(sheet));
    auto putRow = [&](std::size_t r) {
        const bool header = r < headerRows;
        char b[20];
        store16(b, kRow);
        store16(b + 2, 16);
        store16(b + 4, static_cast<std::uint16_t>(r));
        store16(b + 6, 0);
        store16(b + 8, static_cast<std::uint16_t>(ncols));
        store16(b + 10, header ? headerHeight : 0x00FF);
        store16(b + 12, 0);
        store16(b + 14, 0);
        // Bit 8 is always set; bit 6 marks a height of its own; the row's XF is the default.
        store32(b + 16, (static_cast<std::uint32_t>(kDefaultCellXf) << 16) | 0x0100 |
                            (header ? 0x0040 : 0));
        s.append(b, sizeof b);
    };
    // Cell records are assembled in a small buffer and appended whole: the header (record
    // id, length, row, column, XF), then the value.
    auto cellHead = [](char* b, std::uint16_t id, std::uint16_t len, std::size_t r, std::size_t c,
                       std::uint16_t ixfe) {
        store16(b, id);
        store16(b + 2, len);
        store16(b + 4, static_cast<std::uint16_t>(r));
        store16(b + 6, static_cast<std::uint16_t>(c));
        store16(b + 8, ixfe);
    };
    auto putBlank = [&](std::size_t r, std::size_t c, std::uint16_t ixfe) {
        char b[10];
        cellHead(b, kBlank, 6, r, c, ixfe);
        s.append(b, sizeof b);
    };
    auto putCell10 = [&](std::uint16_t id, std::size_t r, std::size_t c, std::uint16_t ixfe,
                         std::uint32_t value) {
        char b[14];
        cellHead(b, id, 10, r, c, ixfe);
        store32(b + 10, value);
        s.append(b, sizeof b);
    };
    auto putLabel = [&](std::size_t r, std::size_t c, std::uint16_t ixfe, std::uint32_t isst) {
        putCell10(kLabelSst, r, c, ixfe, isst);
        ++sstTotal_;
    };
    auto putNumber = [&](std::size_t r, std::size_t c, std::uint16_t ixfe, double v) {
        if (!std::isfinite(v)) {
            if (notANumber == UINT32_MAX) {
                notANumber = sstFor(kNotANumberText);
            }
            putLabel(r, c, ixfe, notANumber);
            return;
        }
        if (auto rk = rkValue(v)) {
            putCell10(kRk, r, c, ixfe, *rk);
            return;
        }
        char b[18];
        cellHead(b, kNumber, 14, r, c, ixfe);
        std::uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        store32(b + 10, static_cast<std::uint32_t>(u & 0xFFFFFFFFu));
        store32(b + 14, static_cast<std::uint32_t>(u >> 32));
        s.append(b, sizeof b);
    };
    auto putCell = [&](std::size_t r, std::size_t c) {
        const ExcelColumn& col = columns[c];
        if (r < headerRows) {
            const std::string& h = r < col.header.size() ? col.header[r] : std::string();
            if (h.empty()) {
                putBlank(r, c, headerXf);
            } else {
                putLabel(r, c, headerXf, fitsCell(h) ? sstFor(h) : unwritable);
            }
            return;
        }
        const std::size_t row = part.firstRow + (r - headerRows);
        if (row >= col.size()) {
            putBlank(r, c, xf[c]);
            return;
        }
        const ExcelValue& v = col.cell(row);
        switch (v.kind) {
            case ExcelValue::Empty:
                putBlank(r, c, xf[c]);
                break;
            case ExcelValue::Number:
                putNumber(r, c, xf[c], v.number);
                break;
            case ExcelValue::Date:
                putNumber(r, c, xf[c], workbookSerial(static_cast<QuorSec>(v.number)));
                break;
            case ExcelValue::Text: {
                std::uint32_t& isst = textSst[c][v.text];
                if (isst == UINT32_MAX) {
                    const std::string& t = col.text(v.text);
                    if (t.empty()) {
                        putBlank(r, c, xf[c]);
                        break;
                    }
                    isst = fitsCell(t) ? sstFor(t) : unwritable;
                }
                putLabel(r, c, xf[c], isst);
                break;
            }
        }
    };

    for (std::size_t block = 0; block < totalRows; block += kRowBlock) {
        const std::size_t end = std::min(totalRows, block + kRowBlock);
        for (std::size_t r = block; r < end; ++r) putRow(r);
        for (std::size_t r = block; r < end; ++r)
            for (std::size_t c = 0; c < ncols; ++c) putCell(r, c);
        if (s.size() >= kSpillSize) spill(s);
    }

    {
        // Grid lines, headings, zeros, automatic grid colour, outline symbols; the first
        // sheet is the selected and shown one; frozen panes without a split line.
        std::uint16_t grbit = 0x0002 | 0x0004 | 0x0010 | 0x0020 | 0x0080;
        if (sheets_.empty()) grbit |= 0x0200 | 0x0400;
        if (frozen) grbit |= 0x0008 | 0x0100;
        std::string d;
        put16(d, grbit);
        put16(d, 0);
        put16(d, 0);
        put16(d, 64);
        put16(d, 0);
        put16(d, 0);
        put16(d, 0);
        put32(d, 0);
        record(s, kWindow2, d);
    }
    if (frozen) {
        std::string d;
        put16(d, 0);
        put16(d, static_cast<std::uint16_t>(headerRows));
        put16(d, static_cast<std::uint16_t>(headerRows));
        put16(d, 0);
        put8(d, 2);  // the lower pane is the active one
        put8(d, 0);
        record(s, kPane, d);
        std::string sel;
        put8(sel, 2);
        put16(sel, static_cast<std::uint16_t>(headerRows));
        put16(sel, 0);
        put16(sel, 0);
        put16(sel, 1);
        put16(sel, static_cast<std::uint16_t>(headerRows));
        put16(sel, static_cast<std::uint16_t>(headerRows));
        put8(sel, 0);
        put8(sel, 0);
        record(s, kSelection, sel);
    }
    record(s, kEof, {});
    spill(s);
    sheets_.push_back({part.name, spilled_});
}

void XlsWriter::putXf(std::string& out, const CellStyle& st) {
    std::string d;
    put16(d, fontFor(st));
    put16(d, formatFor(st.numberFormat));
    put16(d, 0x0001);  // locked cell XF, parent: the Normal style (XF 0)
    const std::uint8_t hor = st.horizontal == HAlign::Left     ? 1
                             : st.horizontal == HAlign::Centre ? 2
                             : st.horizontal == HAlign::Right  ? 3
                                                               : 0;
    const std::uint8_t ver = st.vertical == VAlign::Top ? 0 : st.vertical == VAlign::Centre ? 1 : 2;
    put8(d, static_cast<std::uint8_t>(hor | (st.wrap ? 0x08 : 0) | (ver << 4)));
    put8(d, 0);
    put8(d, 0);
    // Every attribute group is this XF's own: number format, font, alignment, borders,
    // background and protection.
    put8(d, 0xFC);
    constexpr std::uint32_t kThin = 1, kAuto = 64;
    std::uint32_t lines = (st.borderLeft ? kThin : 0) | (st.borderRight ? kThin : 0) << 4 |
                          (st.borderTop ? kThin : 0) << 8 | (st.borderBottom ? kThin : 0) << 12;
    lines |= (st.borderLeft ? kAuto : 0) << 16 | (st.borderRight ? kAuto : 0) << 23;
    put32(d, lines);
    std::uint32_t more = (st.borderTop ? kAuto : 0) | (st.borderBottom ? kAuto : 0) << 7;
    if (st.fill) more |= 1u << 26;  // solid pattern
    put32(d, more);
    const std::uint16_t fore = st.fill ? st.fill->index : 64;
    put16(d, static_cast<std::uint16_t>(fore | (65 << 7)));
    record(out, kXf, d);
}

void XlsWriter::finish(const std::function<void(const ContentWriter&)>& consume) {
    // The XF records fix the fonts and formats in use, so they are encoded first.
    std::string xfs;
    auto styleXf = [&](std::uint16_t font, std::uint8_t used) {
        std::string d;
        put16(d, font);
        put16(d, 0);
        put16(d, 0xFFF5);  // locked style XF without parent
        put8(d, 0x20);     // bottom aligned
        put8(d, 0);
        put8(d, 0);
        put8(d, used);
        put32(d, 0);
        put32(d, 0);
        put16(d, 64 | (65 << 7));
        record(xfs, kXf, d);
    };
    styleXf(0, 0);  // Normal: every attribute valid
    for (int i = 1; i < 15; ++i) styleXf(0, 0xF4);
    {
        std::string d;
        put16(d, 0);
        put16(d, 0);
        put16(d, 0x0001);
        put8(d, 0x20);
        put8(d, 0);
        put8(d, 0);
        put8(d, 0);
        put32(d, 0);
        put32(d, 0);
        put16(d, 64 | (65 << 7));
        record(xfs, kXf, d);
    }
    for (const auto& st : styles_) putXf(xfs, st);

    std::string g;
    putBof(g, 0x0005);
    {
        std::string d;
        put16(d, 1200);  // UTF-16
        record(g, kCodepage, d);
    }
    {
        std::string d;
        put16(d, 0x0168);
        put16(d, 0x001E);
        put16(d, 0x3A5C);
        put16(d, 0x2328);
        put16(d, 0x0038);
        put16(d, 0);  // the first sheet is shown
        put16(d, 0);
        put16(d, 1);
        put16(d, 0x0258);
        record(g, kWindow1, d);
    }
    {
        std::string d;
        put16(d, 0);  // the 1900 date system
        record(g, kDateMode, d);
    }
    auto putFont = [&](const std::string& name, bool bold) {
        std::string d;
        put16(d, 200);           // 10 points
        put16(d, bold ? 1 : 0);  // the bold flag, repeating the weight below
        put16(d, 0x7FFF);
        put16(d, bold ? 700 : 400);
        put16(d, 0);
        put8(d, 0);
        put8(d, 0);
        put8(d, 0);
        put8(d, 0);
        putUnicode(d, name, true);
        record(g, kFont, d);
    };
    for (int i = 0; i < 5; ++i) putFont("Arial", false);
    for (const auto& f : fonts_) putFont(f.name, f.bold);
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        std::string d;
        put16(d, static_cast<std::uint16_t>(kFirstCustomFormat + i));
        putUnicode(d, formats_[i], false);
        record(g, kFormat, d);
    }
    g += xfs;
    {
        std::string d;
        put16(d, 0x8000);  // built-in style on XF 0
        put8(d, 0);        // "Normal"
        put8(d, 0xFF);
        record(g, kStyle, d);
    }
    {
        std::string d;
        put16(d, 56);
        for (std::uint32_t rgb : kDefaultPalette) {
            put8(d, static_cast<std::uint8_t>(rgb >> 16));
            put8(d, static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
            put8(d, static_cast<std::uint8_t>(rgb & 0xFF));
            put8(d, 0);
        }
        record(g, kPalette, d);
    }
    std::vector<std::size_t> offsetFields;
    for (const auto& sh : sheets_) {
        std::string d;
        put32(d, 0);
        put8(d, 0);
        put8(d, 0);
        std::string name = sh.name.substr(0, 31);
        putUnicode(d, name, true);
        offsetFields.push_back(g.size() + 4);
        record(g, kBoundSheet, d);
    }
    {
        SstWriter sst(g, 0, sstTotal_, static_cast<std::uint32_t>(sstOrder_.size()));
        for (const std::string* t : sstOrder_) sst.add(*t);
        sst.finish();
    }
    record(g, kEof, {});

    std::size_t offset = g.size();
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        patch32(g, offsetFields[i], static_cast<std::uint32_t>(offset));
        offset += sheets_[i].size;
    }
    if (offset > 0xFFFFFFFFu) throw WorkbookError("the workbook is larger than 4 GB");

    static std::once_flag gsfReady;
    std::call_once(gsfReady, [] { gsf_init(); });
    const std::filesystem::path bookPath = scratch_.path() / "workbook.xls";
    GError* error = nullptr;
    GsfOutput* file = gsf_output_stdio_new(bookPath.c_str(), &error);
    if (!file) {
        const std::string why = error && error->message ? error->message : "unknown reason";
        if (error) g_error_free(error);
        throw WorkbookError("the compound file could not be created (" + why + ")");
    }
    GsfOutfile* ole = gsf_outfile_msole_new(file);
    GsfOutput* stream = ole ? gsf_outfile_new_child(ole, "Workbook", FALSE) : nullptr;
    bool ok = stream != nullptr;
    auto write = [&](std::string_view bytes) {
        if (ok && !bytes.empty())
            ok = gsf_output_write(stream, bytes.size(),
                                  reinterpret_cast<const guint8*>(bytes.data()));
    };
    write(g);
    std::string().swap(g);
    {
        // The sheet streams, back from the scratch file in order.
        UniqueFd in(::open(sheetsPath_.c_str(), O_RDONLY | O_CLOEXEC));
        ok = ok && in.get() >= 0;
        std::string buf(1 << 20, '\0');
        while (ok) {
            const ssize_t n = ::read(in.get(), buf.data(), buf.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            write(std::string_view(buf.data(), static_cast<std::size_t>(n)));
        }
    }
    if (offset < kMinStream) write(std::string(kMinStream - offset, '\0'));
    if (stream) {
        ok = gsf_output_close(stream) && ok;
        g_object_unref(stream);
    }
    if (ole) {
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    if (!gsf_output_is_closed(file)) ok = gsf_output_close(file) && ok;
    g_object_unref(file);
    if (!ok) throw WorkbookError("the compound file could not be assembled");
    consume([&bookPath](int fd) { return copyFileInto(bookPath, fd); });
}

}  // namespace

std::unique_ptr<WorkbookWriter> makeXlsWriter() {
    return std::make_unique<XlsWriter>();
}

}  // namespace hyx
