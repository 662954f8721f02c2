// The desktop program's --help and --version: answered before the toolkit starts, so that
// they work without a display.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace hyx::gui {

// The --help text: the files to open, the options of unattended runs and the environment.
std::string commandLineHelp();

// When argv asks for --help (-h) or --version, prints the answer to out and returns the exit
// status (0); otherwise nullopt, and the program starts. Words after "--" are file names.
std::optional<int> answerInfoOption(int argc, char** argv, std::ostream& out);

}  // namespace hyx::gui
