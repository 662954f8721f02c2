// The two workbook back ends behind BuildExcelFile: sheets are added one at a time (the slow
// part, reported per sheet), then the whole file is written out. Both build the file in a
// private scratch folder, so a long table never has its whole file in memory.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "export/workbook.h"
#include "support/file_writer.h"

namespace hyx {

class WorkbookWriter {
public:
    virtual ~WorkbookWriter() = default;
    // Fills one sheet: frozen below its header rows, column widths, header cells in the
    // header style, then the data rows of the part.
    virtual void genSheet(const SheetPart& part, const CellStyle& headerStyle) = 0;
    // Hands the complete file to consume as a writer of its bytes into a descriptor.
    // Throws WorkbookError, or what consume throws.
    virtual void finish(const std::function<void(const ContentWriter&)>& consume) = 0;
};

// A private folder (mode 0700) in the temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Copies the file at path into the descriptor fd; 0, or the errno value of the failure.
int copyFileInto(const std::filesystem::path& path, int fd);

// Excel 97-2003 (BIFF8 records in an OLE2 compound file).
std::unique_ptr<WorkbookWriter> makeXlsWriter();
// Office Open XML.
std::unique_ptr<WorkbookWriter> makeXlsxWriter();

// The lines of the tallest header text of a sheet (at least 1).
int headerLines(const ExcelSheet& sheet);
// The text written in place of one that a cell cannot hold.
inline constexpr const char* kUnwritableText = "???";
// Text for a non-finite number, as the grid shows it.
inline constexpr const char* kNotANumberText = "***";

}  // namespace hyx
