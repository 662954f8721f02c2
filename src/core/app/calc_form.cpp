#include "app/calc_form.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include "support/data_dirs.h"
#include "support/support_error.h"

namespace hyx::app {

namespace {

const std::string kInvalidFileType = "Invalid File Type!";

}  // namespace

std::optional<double> fieldNumber(const std::string& text) {
    std::size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::nullopt;
    std::size_t e = text.find_last_not_of(" \t\r\n");
    std::string s = text.substr(b, e - b + 1);
    for (char c : s) {
        bool ok =
            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!ok) return std::nullopt;  // no ',' decimal separator, no hex, no "nan"/"inf"
    }
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<std::string> checkField(FieldCheck check, const std::string& text) {
    const std::string& empty = Words::text("ERR_VALIDATE_ENTER");
    bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
    switch (check) {
        case FieldCheck::Name:
            if (text.empty()) return empty;
            return std::nullopt;
        case FieldCheck::IsothermFile: {
            if (text.empty()) return empty;
            static const std::string ending = ".isotherm";
            if (text.size() < ending.size() ||
                text.compare(text.size() - ending.size(), ending.size(), ending) != 0)
                return kInvalidFileType;
            return std::nullopt;
        }
        case FieldCheck::Number:
        case FieldCheck::NonNegative: {
            if (blank) return empty;
            auto v = fieldNumber(text);
            if (!v || (check == FieldCheck::NonNegative && *v < 0))
                return Words::text("ERR_VALIDATE_INVALID");
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

std::string resultText(double value, int decimals) {
    return std::isfinite(value) ? fixed(value, decimals) : Words::text("RESULT_NA");
}

std::string logTimestamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
        1000000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    std::string s = buf;
    if (micros != 0) {
        std::snprintf(buf, sizeof buf, ".%06lld", static_cast<long long>(micros));
        s += buf;
    }
    return s;
}

std::filesystem::path CalcLog::defaultPath() {
    return getDataDir(APP_NAME) / "logFile_data.dat";
}

void CalcLog::append(const std::string& text) const {
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    if (out) out << text;
    if (!out) throw SupportError("Cannot write the calculation log " + path_.string());
}

void CalcLog::opened(const std::string& title) const {
    append("\n\n" + title + "[" + logTimestamp() + "]\n");
}

namespace {
std::string labelLine(const std::pair<std::string, std::string>& l) {
    std::string label = l.first;
    if (label.size() < 2 || label.compare(label.size() - 2, 2, ": ") != 0) label += ": ";
    return label + l.second + "\n";
}

std::string tabLine(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
    return line + "\n";
}
}  // namespace

void CalcLog::saving(const Lines& inputs) const {
    std::string text = "\nSaving data...\n";
    for (const auto& l : inputs) text += labelLine(l);
    append(text);
}

void CalcLog::savingTable(const std::vector<std::string>& header,
                          const std::vector<std::vector<std::string>>& rows) const {
    std::string text = "\nSaving data...\n";
    if (rows.empty()) {
        text += "No data entered\n";
    } else {
        text += tabLine(header);
        for (const auto& r : rows) text += tabLine(r);
    }
    append(text);
}

void CalcLog::results(const Lines& results) const {
    std::string text;
    for (const auto& l : results) text += labelLine(l);
    append(text);
}

void CalcLog::lines(const std::vector<std::string>& lines) const {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    append(text);
}

void CalcLog::results(const Lines& results, const std::vector<std::string>& header,
                      const std::vector<std::vector<std::string>>& rows) const {
    std::string text;
    for (const auto& l : results) text += labelLine(l);
    text += tabLine(header);
    for (const auto& r : rows) text += tabLine(r);
    append(text);
}

}  // namespace hyx::app
