#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "catalog_cli.h"
#include "command.h"
#include "support/log.h"
#include "support/memory_tuning.h"
#include "support/version_text.h"

namespace hyxtool {
std::vector<Command>& commands() {
    static std::vector<Command> list;
    return list;
}
}  // namespace hyxtool

using namespace hyxtool;

static void printOverview() {
    std::cout << "usage: hyxtool [--catalog LOCATION] COMMAND [ARGS...]\n"
                 "       hyxtool --help | --version\n\nCommands:\n";
    auto list = commands();
    std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.name < b.name; });
    int width = 0;
    for (auto& c : list) width = std::max(width, static_cast<int>(c.name.size()));
    for (auto& c : list) std::printf("  %-*s  %s\n", width, c.name.c_str(), c.summary.c_str());
    std::fflush(stdout);
    std::cout << R"(
'hyxtool COMMAND --help' describes one command.

Options:
  --catalog LOCATION  the lab catalog of the command (a .sqlite file or a postgresql://
                      address), before or after the command
  COMMAND --help      the command's usage
  --help, -h          this text
  --version           the program's version

Environment:
  HYX_CATALOG         the catalog when --catalog is not given (default: catalog.sqlite
                      in the data folder)
  HYX_EXTRA_PORTS     colon-separated ports listed by 'ports' besides the USB serial devices
  HYX_RESOURCE_DIR    an absolute folder searched for resources before the installed ones
  HYXTOOL_VERBOSE     1: the core's diagnostic messages go to standard error
  XDG_DATA_HOME       the base of the data folder (~/.local/share when unset)
  HOME                the home folder
  XDG_CONFIG_HOME     where the desktop's user-dirs.dirs is read (~/.config when unset)
  TMPDIR              where the private temporary folder is made (/tmp when unset)
  XDG_RUNTIME_DIR     where 'download' keeps a backup of the records (else TMPDIR or /tmp)
  LC_ALL, LC_TIME, LANG
                      the date and time format of exported workbooks
  USER                the user named in the audit trail when the system does not name one

Exit status: 0 success, 1 failure (the reason on standard error), 2 wrong usage or a
catalog that cannot be opened.
)";
}

int main(int argc, char** argv) {
    hyx::tuneAllocatorForLargeTables();
    // The core's diagnostic prints belong in a run log, not among this command's messages;
    // HYXTOOL_VERBOSE=1 shows them on standard error.
    if (!std::getenv("HYXTOOL_VERBOSE")) hyx::openLogFile("/dev/null");
    std::vector<std::string> args(argv + 1, argv + argc);
    // --catalog LOCATION, before or after the command, chooses the catalog of every command.
    for (auto at = std::find(args.begin(), args.end(), "--catalog"); at != args.end();
         at = std::find(args.begin(), args.end(), "--catalog")) {
        if (at + 1 == args.end()) {
            std::cerr << "hyxtool: --catalog needs a value\n";
            return 2;
        }
        ::setenv("HYX_CATALOG", (at + 1)->c_str(), 1);
        args.erase(at, at + 2);
    }
    if (!args.empty() && args[0] == "--version") {
        std::cout << hyx::versionText("hyxtool");
        return 0;
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printOverview();
        return args.empty() ? 2 : 0;
    }
    auto it = std::find_if(commands().begin(), commands().end(),
                           [&](const Command& c) { return c.name == args[0]; });
    if (it == commands().end()) {
        std::cerr << "hyxtool: unknown command '" << args[0] << "'\n";
        printOverview();
        return 2;
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
        std::cout << it->usage;
        return 0;
    }
    try {
        WriteAudit audit(it->name == "catalog" && !rest.empty() ? it->name + " " + rest[0]
                                                                : it->name);
        return it->run(rest);
    } catch (const UsageError& e) {
        std::cerr << "hyxtool " << it->name << ": " << e.message << "\n" << it->usage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "hyxtool " << it->name << ": " << e.what() << "\n";
        return 1;
    }
}
