#include <iostream>

#include "comm/screen_form.h"
#include "command.h"
#include "instrument_cli.h"

using namespace hyxtool;

static Register reg{{"screen", "show the instrument's display",
                     "usage: hyxtool screen PORT [--ascii]\n"
                     "Reads the display image of the HYX on PORT and draws it in the terminal\n"
                     "(with half blocks, or with '#' and '.' when --ascii is given).\n",
                     [](const std::vector<std::string>& argv) -> int {
                         std::vector<std::string> args = argv;
                         bool ascii = takeFlag(args, "--ascii");
                         std::string port = takePort(args);
                         auto comm = openInstrument(port);
                         comm->changeBaud(115200);
                         std::optional<hyx::ScreenImage> image;
                         std::string problem;
                         try {
                             std::string raw = comm->query("scr", true, std::nullopt, false);
                             if (raw.find("ERROR") == std::string::npos) {
                                 image = hyx::decodeFastScreen(raw);
                                 if (!image) problem = hyx::screenAnswerProblem("scr", raw);
                             } else {
                                 raw = comm->query("get scr", true, std::nullopt, false);
                                 problem = hyx::screenAnswerProblem("get scr", raw);
                                 if (problem.empty()) image = hyx::decodeSlowScreen(raw);
                             }
                         } catch (...) {
                             comm->changeBaud(9600);
                             throw;
                         }
                         comm->changeBaud(9600);
                         comm->close();
                         if (!image) {
                             std::cerr << problem << "\n";
                             return 1;
                         }
                         std::cout
                             << hyx::renderScreenText(*image, ascii ? hyx::ScreenTextStyle::Ascii
                                                                    : hyx::ScreenTextStyle::Blocks);
                         return 0;
                     }}};
