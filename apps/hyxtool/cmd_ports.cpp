#include <iostream>

#include "comm/port_discovery.h"
#include "command.h"
#include "instrument_cli.h"

using namespace hyxtool;

static Register reg{
    {"ports", "list the serial ports an instrument may be attached to",
     "usage: hyxtool ports [--extra PATH]...\n"
     "Lists USB and ACM serial ports with their names, then the ports named with\n"
     "--extra or in HYX_EXTRA_PORTS (colon-separated). A port held by another\n"
     "program is marked (busy); the instrument's own cable is marked [HYX cable].\n",
     [](const std::vector<std::string>& argv) -> int {
         std::vector<std::string> args = argv;
         std::vector<std::string> extra;
         for (std::string p; !(p = takeOption(args, "--extra")).empty();) extra.push_back(p);
         if (!args.empty()) throw UsageError{"unexpected argument '" + args[0] + "'"};
         auto ports = hyx::enumeratePorts(extra);
         if (ports.empty()) {
             std::cout << "No serial ports found.\n";
             return 0;
         }
         for (const auto& p : ports) {
             std::cout << hyx::displayName(p);
             if (p.isHyxCable()) std::cout << " [HYX cable]";
             std::cout << "\n";
             if (!p.stablePath.empty()) std::cout << "    " << p.stablePath << "\n";
         }
         return 0;
     }}};
