// UTF-8 encoding of single code points.
#pragma once

#include <string>

namespace hyx {

// Appends code point cp as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace hyx
