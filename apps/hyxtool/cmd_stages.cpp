#include <iostream>

#include "args.h"
#include "comm/stage_codec.h"
#include "command.h"
#include "instrument_cli.h"
#include "model/stage_config.h"
#include "test_setup_cli.h"

using namespace hyxtool;

namespace {

int runStages(const std::vector<std::string>& argv) {
    std::vector<std::string> args = argv;
    std::string out = takeOption(args, "-o");
    if (out.empty()) out = takeOption(args, "--output");
    const std::string port = takePort(args);

    auto comm = openInstrument(port);
    const auto info = comm->getTestInfo(true);
    if (!info) throw std::runtime_error("The instrument holds no prepared test.");
    hyx::Stages stages;
    stages.updateStages(comm->getStages(true)->items());
    comm->close();

    hyx::TestSetup setup;
    setup.name = info->name;
    setup.basis = info->basis == "Dry Basis" ? 1 : 0;
    setup.imc = info->initialMC < 0 ? std::string() : hyx::formatReal(info->initialMC);
    setup.tare = info->tare;
    setup.initWeight = info->initialWeight;
    setup.mode = static_cast<int>(info->mode);
    stages.extraData = setup.toExtraData();

    if (!out.empty()) {
        stages.save(out);
        std::cout << "Saved " << stages.size() << (stages.size() == 1 ? " stage" : " stages")
                  << " of \"" << setup.name << "\" to " << out << "\n";
        return 0;
    }
    std::cout << "Name: " << setup.name << "\nBasis: " << info->basis
              << "\nInitial moisture content: "
              << (setup.imc.empty() ? std::string("not set") : setup.imc + " %") << "\n"
              << describeStages(stages);
    return 0;
}

Register reg{{"stages", "the instrument's prepared test and stages, printed or saved",
              "usage: hyxtool stages PORT [-o FILE.hconfig]\n"
              "Reads the test the HYX on PORT holds ready to start (name, basis, initial\n"
              "moisture content and stages) and prints it, or saves it as a stage\n"
              "configuration that the test wizard and start-test load.\n",
              runStages}};

}  // namespace
