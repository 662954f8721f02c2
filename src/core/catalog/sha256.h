// SHA-256 content hashes as lower-case hexadecimal text (64 characters).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace hyx {

std::string sha256Hex(std::string_view bytes);
// The hash of a file's content, read in pieces. Throws CatalogError "REASON" when the file
// cannot be read.
std::string sha256OfFile(const std::filesystem::path& path);

}  // namespace hyx
