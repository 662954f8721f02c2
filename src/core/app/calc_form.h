// Shared pieces of the calculator windows that need no toolkit: the string table `Words`, the
// field validators and number formats, and the calculation log every calculator appends to.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hyx::app {

// One entry of the string table: the shown text, its sequence number and its English source.
struct Word {
    std::string text;
    int id = 0;
    std::string english;
    operator const std::string&() const { return text; }
};

// The calculator windows' string table, addressed by upper-case key. An unknown key is a
// programming error and throws std::out_of_range.
class Words {
public:
    static const Word& get(std::string_view key);
    static const std::string& text(std::string_view key) { return get(key).text; }
    static std::size_t size();
};

// Field checks: each gives the message to show, or nothing when the text is accepted.
enum class FieldCheck {
    Number,       // any number ("Please enter a value!" / "Invalid entry!")
    NonNegative,  // a number not below 0, fractions allowed
    Name,         // any non-empty text
    IsothermFile  // a non-empty name ending in ".isotherm" (case counts)
};
std::optional<std::string> checkField(FieldCheck check, const std::string& text);
// The number a field holds: only '.' is a decimal separator, exponents are allowed, blanks
// around the number are ignored; nothing for anything else (also for NaN and infinities).
std::optional<double> fieldNumber(const std::string& text);
// value with a fixed number of decimals ("%.*f").
std::string fixed(double value, int decimals);
// A result as shown: fixed(), or "N/A" when it cannot be computed (not a finite number).
std::string resultText(double value, int decimals);

// The calculation log shared by every calculator window: only ever appended to, opened for
// each write; a write that fails throws std::runtime_error naming the file.
class CalcLog {
public:
    // The program's data folder / logFile_data.dat.
    static std::filesystem::path defaultPath();
    explicit CalcLog(std::filesystem::path path = defaultPath()) : path_(std::move(path)) {}

    using Lines = std::vector<std::pair<std::string, std::string>>;
    // "\n\n<title>[YYYY-MM-DD HH:MM:SS.ffffff]\n" (no fraction when the microseconds are 0).
    void opened(const std::string& title) const;
    // "\nSaving data...\n" then "label: value" lines (labels carry their own ": " when given
    // so by the window; a label without it gets one).
    void saving(const Lines& inputs) const;
    // A header row and one tab-separated line per row; "No data entered" for no rows.
    void savingTable(const std::vector<std::string>& header,
                     const std::vector<std::vector<std::string>>& rows) const;
    void results(const Lines& results) const;
    // Lines as they stand, each ended by a line break.
    void lines(const std::vector<std::string>& lines) const;
    // Result lines, a header row, then one tab-separated line per row.
    void results(const Lines& results, const std::vector<std::string>& header,
                 const std::vector<std::vector<std::string>>& rows) const;
    const std::filesystem::path& path() const { return path_; }

private:
    void append(const std::string& text) const;
    std::filesystem::path path_;
};
// The local time as the log writes it.
std::string logTimestamp();

}  // namespace hyx::app
