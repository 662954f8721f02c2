#include "export/workbook.h"

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "export/workbook_writer.h"
#include "support/fd_io.h"
#include "support/file_writer.h"
#include "support/log.h"

namespace hyx {

ExcelColumn::ExcelColumn(std::vector<std::string> header_, CellType cellType_, CellStyle cellStyle_,
                         std::optional<double> cellWidth_)
    : header(std::move(header_)),
      cellType(cellType_),
      cellStyle(std::move(cellStyle_)),
      cellWidth(cellWidth_) {}

void ExcelColumn::addText(std::string_view text) {
    if (cellType == CellType::Float) {
        if (auto v = readNumber(text); v && std::isfinite(*v)) {
            addNumber(*v);
            return;
        }
    }
    auto [it, added] =
        textIndex_.try_emplace(std::string(text), static_cast<std::uint32_t>(texts_.size()));
    if (added) texts_.emplace_back(text);
    cells_.push_back({ExcelValue::Text, it->second, 0});
}

std::optional<std::uint16_t> ExcelColumn::widthUnits() const {
    if (!cellWidth || !std::isfinite(*cellWidth) || *cellWidth < 0) return std::nullopt;
    const double units = std::floor(*cellWidth * 300);
    return static_cast<std::uint16_t>(std::min(units, 65535.0));
}

std::size_t ExcelSheet::rowCount() const {
    std::size_t n = 0;
    for (const auto& c : columns) n = std::max(n, c.size());
    return n;
}

std::optional<double> readNumber(std::string_view text) {
    auto trimmed = text;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    if (trimmed.empty()) return std::nullopt;
    double v = 0;
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    if (*first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, v);
    if (ec == std::errc() && end == last) return v;
    // The user's locale: "1,5" where the decimal mark is a comma.
    static locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!numeric) return std::nullopt;
    const std::string copy(trimmed);
    char* stop = nullptr;
    v = strtod_l(copy.c_str(), &stop, numeric);
    if (stop == copy.c_str() + copy.size()) return v;
    return std::nullopt;
}

double workbookSerial(QuorSec t) {
    constexpr double kQuorEpochSerial = 36526;  // 2000-01-01 in the 1900 date system
    return kQuorEpochSerial + static_cast<double>(std::max<QuorSec>(t, 0)) / SECONDS_IN_A_DAY;
}

int headerLines(const ExcelSheet& sheet) {
    int lines = 1;
    for (const auto& c : sheet.columns)
        for (const auto& h : c.header)
            lines = std::max(lines, 1 + static_cast<int>(std::count(h.begin(), h.end(), '\n')));
    return lines;
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hyx-book-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw WorkbookError("no scratch folder for the workbook");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

int copyFileInto(const std::filesystem::path& path, int fd) {
    UniqueFd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return errno;
    std::string buf(1 << 20, '\0');
    for (;;) {
        const ssize_t n = ::read(in.get(), buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        if (const int err =
                writeFully(fd, std::string_view(buf.data(), static_cast<std::size_t>(n))))
            return err;
    }
}

std::size_t sheetRowLimit(WorkbookFormat format) {
    return format == WorkbookFormat::Xls ? 65536 : 1048576;
}

std::vector<SheetPart> planSheets(const std::vector<ExcelSheet>& sheets, WorkbookFormat format,
                                  std::size_t maxRows) {
    if (maxRows == 0) maxRows = sheetRowLimit(format);
    std::vector<SheetPart> parts;
    for (const auto& s : sheets) {
        const std::size_t rows = s.rowCount();
        const std::size_t header = s.writeHeader ? static_cast<std::size_t>(s.numHeaderRows) : 0;
        const std::size_t room = maxRows > header ? maxRows - header : 1;
        std::size_t first = 0;
        int number = 1;
        do {
            SheetPart p;
            p.sheet = &s;
            p.name = number == 1 ? s.name : s.name + " (" + std::to_string(number) + ")";
            p.firstRow = first;
            p.rows = std::min(room, rows - first);
            parts.push_back(std::move(p));
            first += parts.back().rows;
            ++number;
        } while (first < rows);
    }
    return parts;
}

std::vector<std::string> BuildExcelFile(const std::string& fname,
                                        const std::vector<ExcelSheet>& sheets,
                                        const CellStyle& headerStyle, WorkbookFormat format,
                                        const StatusCallback& status, double progressRangeStart) {
    auto publish = [&](double percent, const std::string& text) {
        if (status) status(Status::working(text, percent));
    };
    auto ready = [&] {
        if (status) status(Status::ready());
    };
    const std::vector<SheetPart> parts = planSheets(sheets, format);
    auto writer = format == WorkbookFormat::Xls ? makeXlsWriter() : makeXlsxWriter();
    std::vector<std::string> names;
    const double n = static_cast<double>(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string text = STAT_ADDING_SHEET;
        text.replace(text.find("%s"), 2, parts[i].name);
        publish(progressRangeStart + static_cast<double>(i) / n * (95 - progressRangeStart), text);
        writer->genSheet(parts[i], headerStyle);
        names.push_back(parts[i].name);
    }
    publish(95, STAT_WRITING_FILE);
    try {
        writer->finish([&](const ContentWriter& write) { writeFileAtomically(fname, write); });
    } catch (const std::exception& e) {
        logPrint("Error Saving Workbook (" + std::string(e.what()) + ")!!");
        publish(100, STAT_CLEANING_UP);
        ready();
        throw;
    }
    publish(100, STAT_CLEANING_UP);
    ready();
    return names;
}

}  // namespace hyx
