#include <iostream>

#include "command.h"
#include "instrument_cli.h"
#include "model/time_base.h"
#include "support/hooks.h"

using namespace hyxtool;

static Register reg{{"set-clock", "set the instrument clock to this computer's local time",
                     "usage: hyxtool set-clock PORT\n"
                     "Sends the computer's local wall-clock time to the HYX on PORT and prints\n"
                     "the instrument clock read back.\n",
                     [](const std::vector<std::string>& argv) -> int {
                         std::vector<std::string> args = argv;
                         std::string port = takePort(args);
                         auto comm = openInstrument(port);
                         comm->setTime(hyx::quorNow());
                         long long now = comm->getTime();
                         comm->close();
                         std::cout << "Successful set date/time to: " << hyx::quorToAsciiClean(now)
                                   << "\n";
                         return 0;
                     }}};
