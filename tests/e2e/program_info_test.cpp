// --help and --version of the three programs, as a user runs them without a display: the
// answer on standard output, status 0, and the environment each program reads named in its
// help.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "sim_process.h"
#include "support/app_identity.h"

namespace {

namespace fs = std::filesystem;

struct Program {
    std::string name;
    std::vector<std::string> sourceFolders;  // the code it is built from, under the source tree
};

std::vector<Program> programs() {
    std::vector<Program> list{{"hyxtool", {"src/core", "apps/hyxtool"}},
                              {"hyx-sim", {"apps/hyx-sim"}}};
#ifdef HYX_HAS_DESKTOP
    list.push_back({"hygrana", {"src/core", "src/gui", "apps/hygrana"}});
#endif
    return list;
}

// Runs the program with no display to open and no hint of one.
e2e::RunResult runWithoutDisplay(const std::string& program, const std::string& option) {
    return e2e::run({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "XAUTHORITY",
                     e2e::binary(program), option});
}

// Every name passed to getenv as a literal in the program's code.
std::set<std::string> variablesRead(const Program& program) {
    static const std::regex call(R"(getenv\(\s*"([A-Za-z_][A-Za-z0-9_]*)\")");
    std::set<std::string> names;
    for (const auto& folder : program.sourceFolders) {
        for (const auto& entry :
             fs::recursive_directory_iterator(fs::path(HYX_SOURCE_DIR) / folder)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string code = text.str();
            for (std::sregex_iterator it(code.begin(), code.end(), call), end; it != end; ++it)
                names.insert((*it)[1]);
        }
    }
    return names;
}

}  // namespace

TEST(ProgramInfo, VersionAndHelpAnswerOnStandardOutputWithoutADisplay) {
    for (const auto& program : programs()) {
        SCOPED_TRACE(program.name);
        const auto version = runWithoutDisplay(program.name, "--version");
        EXPECT_EQ(version.exitCode, 0) << version.err;
        EXPECT_EQ(version.err, "");
        EXPECT_EQ(version.out.substr(0, version.out.find('\n')),
                  program.name + " (Hygrana Suite) " + hyx::identity::kVersion);

        const auto help = runWithoutDisplay(program.name, "--help");
        EXPECT_EQ(help.exitCode, 0) << help.err;
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out.rfind("usage: " + program.name, 0), 0u) << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos);

        for (const auto& name : variablesRead(program))
            EXPECT_NE(help.out.find(name), std::string::npos)
                << program.name << " reads $" << name << " but its --help does not name it";
    }
}

#ifdef HYX_HAS_DESKTOP
TEST(ProgramInfo, DesktopHelpNamesTheFilesToOpenAndIsFoundAfterAFile) {
    const auto help = runWithoutDisplay("hygrana", "--help");
    EXPECT_NE(help.out.find("usage: hygrana [FILE...]"), std::string::npos);
    EXPECT_NE(help.out.find(".hyx"), std::string::npos);
    EXPECT_NE(help.out.find(".isotherm"), std::string::npos);

    // Also when it comes after a file.
    auto later = e2e::run({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                           e2e::binary("hygrana"), "some.hyx", "--version"});
    EXPECT_EQ(later.exitCode, 0);
    EXPECT_EQ(later.out.rfind("hygrana (Hygrana Suite) ", 0), 0u);
}
#endif
