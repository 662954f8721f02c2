#include "support/text.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace hyx {

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

std::string trim(const std::string& text) {
    auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    auto b = std::find_if_not(text.begin(), text.end(), isSpace);
    auto e = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    return b < e ? std::string(b, e) : std::string();
}

std::string safeFileNamePart(std::string_view name) {
    constexpr std::string_view kRefused = "/\\:*?\"<>|";
    std::string out;
    for (unsigned char c : name) {
        if (c < 32 || c == 127 || kRefused.find(static_cast<char>(c)) != std::string_view::npos)
            c = '_';
        if (c == '.' && !out.empty() && out.back() == '.') continue;
        if ((c == '.' || c == ' ') && out.empty()) continue;
        out += static_cast<char>(c);
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
    return out;
}

}  // namespace hyx
