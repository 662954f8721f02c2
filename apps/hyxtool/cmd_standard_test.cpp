#include <iostream>

#include "args.h"
#include "comm/test_start.h"
#include "command.h"
#include "instrument_cli.h"
#include "test_setup_cli.h"

using namespace hyxtool;

namespace {

int runStandardTest(const std::vector<std::string>& argv) {
    std::vector<std::string> args = argv;
    const std::string port = takePort(args);
    auto comm = openInstrument(port);
    if (comm->isTestRunning()) {
        comm->close();
        std::cerr << hyx::kTestRunningTitle << ": " << hyx::kTestRunningText << "\n";
        return 1;
    }
    const int status = startAndWait(*comm, hyx::standardTest(), *hyx::standardStages(), 600);
    comm->close();
    return status;
}

Register reg{{"standard-test", "start the reference-standard test",
              "usage: hyxtool standard-test PORT\n"
              "Writes the two-stage reference-standard test (\"Standard Comparison\", dry\n"
              "basis, 4.0 %) to the HYX on PORT, starts it and waits (up to 10 minutes)\n"
              "until the instrument reports it running.\n",
              runStandardTest}};

}  // namespace
