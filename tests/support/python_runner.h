// The independent reference interpreter of the tests: python3 with numpy ($HYX_PYTHON, else
// /usr/bin/python3) running a script that the test writes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hyx::testsupport {

struct PythonResult {
    int exitCode = -1;
    std::string output;  // standard output, followed by standard error when mergeErrors
};

// Runs the script with the given arguments (passed as separate words, never through a shell)
// and waits for it. The script is written into scriptDir when given (so it can find files
// beside itself), else into a scratch folder of its own.
// A number as a Python literal that reads back to the same double (17 significant digits),
// and a list of them.
std::string pyNumber(double v);
std::string pyList(const std::vector<double>& values);

PythonResult runPython(const std::string& script, const std::vector<std::string>& args = {},
                       bool mergeErrors = false, const std::filesystem::path& scriptDir = {});

}  // namespace hyx::testsupport
