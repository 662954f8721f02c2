#include <iostream>

#include "comm/connection_controller.h"
#include "command.h"
#include "instrument_cli.h"

using namespace hyxtool;

static Register reg{{"erase", "erase the records stored on the instrument",
                     "usage: hyxtool erase PORT --yes\n"
                     "Connects to the HYX on PORT (this sets its clock, as connecting does) and\n"
                     "erases every stored record. --yes confirms; nothing is erased without it.\n",
                     [](const std::vector<std::string>& argv) -> int {
                         std::vector<std::string> args = argv;
                         bool yes = takeFlag(args, "--yes");
                         std::string port = takePort(args);
                         if (!yes)
                             throw UsageError{"erasing cannot be undone; add --yes to confirm"};
                         TerminalDialogs dialogs(true);
                         ProgressBar bar;
                         hyx::ConnectionController controller(dialogs);
                         controller.setStatusSink([&](const hyx::Status& s) { bar.show(s); });
                         if (!controller.connect(port)) return 1;
                         controller.statusReady();
                         controller.eraseData();
                         controller.disconnect();
                         return dialogs.errorShown() ? 1 : 0;
                     }}};
