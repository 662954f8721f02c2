// hyxtool's sub-commands register themselves here; each lives in its own cmd_*.cpp file.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hyxtool {

struct Command {
    std::string name;
    std::string summary;                                           // one line for the command list
    std::string usage;                                             // the --help text of the command
    std::function<int(const std::vector<std::string>& args)> run;  // args after the name
};

std::vector<Command>& commands();

struct Register {
    explicit Register(Command c) { commands().push_back(std::move(c)); }
};

// Thrown for wrong command-line words; main prints the message and the usage, exit 2.
struct UsageError {
    std::string message;
};

}  // namespace hyxtool
