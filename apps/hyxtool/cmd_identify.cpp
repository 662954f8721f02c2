#include <iostream>

#include "comm/port_discovery.h"
#include "command.h"
#include "instrument_cli.h"

using namespace hyxtool;

static Register reg{{"identify", "tell which instrument answers on a serial port",
                     "usage: hyxtool identify PORT\n"
                     "Probes PORT at 9600 and 115200 baud and prints the device type from the\n"
                     "version answer (\"HYX\" for the HYX, \"Unknown\" when the version is\n"
                     "unreadable). Exit status 1 when nothing answered.\n",
                     [](const std::vector<std::string>& argv) -> int {
                         std::vector<std::string> args = argv;
                         std::string port = takePort(args);
                         auto type = hyx::identify(port);
                         if (!type) {
                             std::cerr << "No device answered on " << port << ".\n";
                             return 1;
                         }
                         std::cout << *type << "\n";
                         return 0;
                     }}};
