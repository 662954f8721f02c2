#include "model/document_kind.h"

#include <algorithm>

namespace hyx {

namespace {

bool endsWithIgnoringCase(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return std::equal(
        tail.begin(), tail.end(), s.end() - static_cast<long>(tail.size()), [&](char a, char b) {
            return lower(static_cast<unsigned char>(a)) == lower(static_cast<unsigned char>(b));
        });
}

}  // namespace

bool isIsothermPath(std::string_view path) {
    return endsWithIgnoringCase(path, kIsothermExtension);
}

bool hasTestExtension(std::string_view path) {
    return endsWithIgnoringCase(path, kTestExtension);
}

}  // namespace hyx
