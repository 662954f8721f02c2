// What every program of the suite prints for --version.
#pragma once

#include <string>
#include <string_view>

namespace hyx {

// "hyxtool (Hygrana Suite) 1.0.1391" and the copyright line, each ending in a newline.
std::string versionText(std::string_view program);

}  // namespace hyx
