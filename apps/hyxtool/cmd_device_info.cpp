#include <iostream>

#include "command.h"
#include "instrument_cli.h"
#include "model/time_base.h"

using namespace hyxtool;

static Register reg{{"device-info", "show the instrument's information record",
                     "usage: hyxtool device-info PORT\n"
                     "Prints the version, serial number, battery, clock, number of stored\n"
                     "records and self-test status of the HYX on PORT.\n",
                     [](const std::vector<std::string>& argv) -> int {
                         std::vector<std::string> args = argv;
                         std::string port = takePort(args);
                         auto comm = openInstrument(port);
                         auto info = comm->getInfo();
                         comm->close();
                         std::cout << "Version:       " << info.version << "\n"
                                   << "Serial number: " << info.sn << "\n"
                                   << "Battery:       " << info.battery << "\n"
                                   << "Clock:         " << hyx::quorToAsciiClean(info.quortime)
                                   << "\n"
                                   << "Records:       " << info.measurements << "\n"
                                   << "Self-test:     " << info.firmwareStatus << "\n";
                         return 0;
                     }}};
