#include <iostream>

#include "command.h"
#include "instrument_cli.h"
#include "support/log.h"

using namespace hyxtool;

namespace {

const char* const kUnreadable =
    "The instrument's answer to 'ping' could not be read, so it is not known whether a test "
    "is running. Please check the connection and try again.";

int runStopTest(const std::vector<std::string>& argv) {
    std::vector<std::string> args = argv;
    std::string port = takePort(args);
    auto comm = openInstrument(port);
    if (!comm->hasPing()) {
        comm->close();
        std::cerr << "The firmware of this instrument (" << comm->firmwareString()
                  << ") cannot report or stop a running test.\n";
        return 1;
    }
    const auto stage = comm->readCurStage();
    if (!stage) {
        comm->close();
        std::cerr << kUnreadable << "\n";
        return 1;
    }
    if (*stage < 0) {
        comm->close();
        std::cout << "No test is running on the instrument.\n";
        return 0;
    }
    std::string answer = comm->stop();
    hyx::logPrint("Stop: " + answer);
    // The instrument has stopped only when it says no test runs any more.
    const auto after = comm->readCurStage();
    comm->close();
    if (!after) {
        std::cerr << "The stop command was sent (the instrument answered '" << answer
                  << "'), but whether the test stopped is not known: " << kUnreadable << "\n";
        return 1;
    }
    if (*after >= 0) {
        std::cerr << "The instrument did not stop its test (it answered '" << answer << "').\n";
        return 1;
    }
    std::cout << "Test stopped. It cannot be continued; its records stay on the instrument.\n";
    return 0;
}

}  // namespace

static Register reg{{"stop-test", "stop the test running on the instrument",
                     "usage: hyxtool stop-test PORT\n"
                     "Stops the test the HYX on PORT is running. A stopped test cannot be\n"
                     "continued; its records stay on the instrument for download. Succeeds\n"
                     "when no test is running.\n",
                     runStopTest}};
