#include <iostream>

#include "args.h"
#include "comm/test_start.h"
#include "command.h"
#include "instrument_cli.h"
#include "model/stage_config.h"
#include "test_setup_cli.h"

using namespace hyxtool;

namespace {

constexpr double kWaitSeconds = 600;

int runStartTest(const std::vector<std::string>& argv) {
    std::vector<std::string> args = argv;
    const std::string config = takeOption(args, "--config");
    const std::string name = takeOption(args, "--name");
    const std::string imc = takeOption(args, "--imc");
    const std::string basis = takeOption(args, "--basis");
    const std::string port = takePort(args);
    if (config.empty()) throw UsageError{"the configuration is missing (--config FILE.hconfig)"};
    if (imc.empty() != basis.empty()) throw UsageError{"--imc and --basis go together"};
    if (!basis.empty() && basis != "wet" && basis != "dry")
        throw UsageError{"--basis takes wet or dry"};

    hyx::Stages stages;
    stages.load(config);
    hyx::TestSetup setup = hyx::TestSetup::fromExtraData(*stages.extraData);
    hyx::WizTestSettings test{setup.name, setup.basis, setup.imc};
    if (!name.empty()) test.name = name;
    if (!basis.empty()) {
        test.basis = basis == "dry" ? 1 : 0;
        test.imc = imc;
    }
    // Nothing goes to the instrument unless the whole set-up passes the editor's rules.
    const auto problems = hyx::setupProblems(test.name, test.imc, stages.items());
    if (!problems.empty()) {
        std::cerr << "The test cannot be started:\n";
        for (const auto& p : problems) std::cerr << "  " << p << "\n";
        return 1;
    }

    auto comm = openInstrument(port);
    if (comm->isTestRunning()) {
        comm->close();
        std::cerr << "A test is running on the instrument. Stop it first (hyxtool stop-test "
                  << port << ").\n";
        return 1;
    }
    const int status = startAndWait(*comm, test, *hyx::Value::list(stages.items()), kWaitSeconds);
    comm->close();
    return status;
}

Register reg{{"start-test", "send a stage configuration to the instrument and start it",
              "usage: hyxtool start-test PORT --config FILE.hconfig [--name NAME]\n"
              "                          [--imc PERCENT --basis wet|dry]\n"
              "Checks every stage with the stage editor's rules, writes the test and its\n"
              "stages to the HYX on PORT, starts it and waits (up to 10 minutes) until the\n"
              "instrument reports it running; start it at the instrument if it asks.\n"
              "Name, initial moisture content and basis default to the configuration's.\n",
              runStartTest}};

}  // namespace
