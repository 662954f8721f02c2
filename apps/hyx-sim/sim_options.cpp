#include "sim_options.h"

#include <charconv>
#include <cmath>

namespace hyxsim {

namespace {

long parseLong(const std::string& option, const std::string& text, long min, long max) {
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        throw OptionError(option + ": expected a whole number from " + std::to_string(min) +
                          " to " + std::to_string(max) + ", got '" + text + "'");
    }
    return value;
}

double parseReal(const std::string& option, const std::string& text, double min, double max) {
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || text.empty() || !std::isfinite(value) || value < min ||
        value > max) {
        throw OptionError(option + ": expected a number from " + std::to_string(min) + " to " +
                          std::to_string(max) + ", got '" + text + "'");
    }
    return value;
}

CommandTrigger parseTrigger(const std::string& option, const std::string& text) {
    CommandTrigger t;
    auto colon = text.find(':');
    t.count = parseLong(option, text.substr(0, colon), 0, 1000000000);
    if (colon != std::string::npos) {
        t.word = text.substr(colon + 1);
        if (t.word.empty()) throw OptionError(option + ": missing command word after ':'");
    }
    return t;
}

}  // namespace

const char* usageText() {
    return R"(usage: hyx-sim [OPTIONS]

Simulates a HYX vapour-sorption instrument on a pseudo-terminal, for demonstrations
without hardware and for tests. The first line printed is the terminal's device path;
open it as the instrument's serial port. Stop with Ctrl+C.

Instrument:
  --seed N             sample and noise seed (default 1)
  --records N          records stored at start, from a finished standard test (default 0)
  --firmware TEXT      answer to "get -ver" (default "HYX 1.42"); "?" for very old
                       firmware (the version then comes from "help"), "uploader" for the
                       active firmware uploader, "uploader-waiting" for an uploader
                       looking for a connection
  --help-version TEXT  first line of the "help" answer (default "HYX 1.10")
  --serial TEXT        serial number (default "HYX1067"; "" for none assigned)
  --speed N            seconds of test time per real second (default 1); the instrument
                       clock runs at the same pace
  --start-test         start the wizard set-up (the standard test) at once
  --rate BAUD          line rate the instrument starts at: 9600 or 115200 (default 9600)
  --erase-seconds S    time an erase takes (default 0.5)
  --sample-shift P     the sample holds P percentage points more moisture (wet basis) than
                       the reference isotherm at every activity, from the same start (a
                       standard test then shows an offset of about P; default 0)

Line:
  --link PATH          also make PATH a symbolic link to the terminal (removed at exit;
                       an existing file that is not a symbolic link is never replaced)
  --baud-emulation     pace the answers at the current line rate (10 bits per byte)
  --any-rate           answer whatever rate the other end has set (by default bytes sent
                       at another rate than the instrument's are lost, as on a real line)
  --echo               the line echoes every byte and the instrument stays silent
                       (a radio relay in the wrong mode)

Faults:
  --bad-checksum LIST  comma-separated numbers of download packets (counted from 1 over
                       the whole run, repeats included) sent with a wrong checksum
  --ack-error N        answer "ERROR" to the first N "ack" commands
  --stall-after N[:WORD]      stop answering after N commands (or N commands whose first
                              word is WORD) were answered
  --pull-cable-after N[:WORD] likewise, then close the terminal and exit
  --refuse-stage N     answer "ERROR" when stage N of the wizard set-up is written
  --unreadable-stage N answer "ERROR" to "get -stage N" (the running test's stage N)
  --refuse-baud TEXT   answer TEXT ("ERROR", "LOW BAT") to a rate change and stay at the rate
  --answer-delay S     start every answer S seconds after its command (a slow line)
  --answer CMD=TEXT    answer TEXT to the command CMD (exact text) instead of the
                       instrument's own answer; the command is still carried out. TEXT
                       "<silent>" sends nothing at all (an answer lost on the line). May be
                       given several times, e.g. --answer "get -test=" --answer "ping=ERROR"

Records:
  --transcript FILE    write every command received to FILE, one per line
  --dump-records FILE  keep FILE holding the stored records, one per line (written before
                       the device path is printed and after every change)

  --help, -h           this text
  --version            the program's version
)";
}

Options parseOptions(const std::vector<std::string>& args, InfoRequest& info) {
    Options o;
    info = InfoRequest::None;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw OptionError(a + ": missing value");
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            info = InfoRequest::Help;
        } else if (a == "--version") {
            if (info == InfoRequest::None) info = InfoRequest::Version;
        } else if (a == "--seed") {
            o.seed = static_cast<std::uint32_t>(parseLong(a, value(), 0, 4294967295L));
        } else if (a == "--records") {
            o.records = parseLong(a, value(), 0, 1000000);
        } else if (a == "--firmware") {
            o.firmware = value();
        } else if (a == "--help-version") {
            o.helpVersion = value();
        } else if (a == "--serial") {
            o.serial = value();
        } else if (a == "--speed") {
            o.speed = parseReal(a, value(), 0.001, 1e6);
        } else if (a == "--start-test") {
            o.startTest = true;
        } else if (a == "--rate") {
            o.rate = static_cast<int>(parseLong(a, value(), 0, 1000000));
            if (o.rate != 9600 && o.rate != 19200 && o.rate != 38400 && o.rate != 57600 &&
                o.rate != 115200) {
                throw OptionError("--rate: expected 9600, 19200, 38400, 57600 or 115200");
            }
        } else if (a == "--erase-seconds") {
            o.eraseSeconds = parseReal(a, value(), 0, 60);
        } else if (a == "--sample-shift") {
            o.sampleShift = parseReal(a, value(), -20, 20);
        } else if (a == "--link") {
            o.link = value();
        } else if (a == "--baud-emulation") {
            o.baudEmulation = true;
        } else if (a == "--any-rate") {
            o.anyRate = true;
        } else if (a == "--echo") {
            o.echo = true;
        } else if (a == "--bad-checksum") {
            std::string list = value();
            std::size_t start = 0;
            while (start <= list.size()) {
                auto comma = list.find(',', start);
                std::string item = list.substr(
                    start, comma == std::string::npos ? std::string::npos : comma - start);
                o.badChecksum.insert(parseLong(a, item, 1, 1000000000));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (a == "--ack-error") {
            o.ackErrors = parseLong(a, value(), 0, 1000000000);
        } else if (a == "--stall-after") {
            o.stallAfter = parseTrigger(a, value());
        } else if (a == "--pull-cable-after") {
            o.pullCableAfter = parseTrigger(a, value());
        } else if (a == "--refuse-stage") {
            o.refuseStage = static_cast<int>(parseLong(a, value(), 0, 19));
        } else if (a == "--unreadable-stage") {
            o.unreadableStage = static_cast<int>(parseLong(a, value(), 0, 19));
        } else if (a == "--refuse-baud") {
            o.refuseBaud = value();
            if (o.refuseBaud.empty()) throw OptionError("--refuse-baud: missing answer text");
        } else if (a == "--answer") {
            std::string pair = value();
            auto eq = pair.find('=');
            if (eq == std::string::npos || eq == 0)
                throw OptionError("--answer: expected CMD=TEXT, got '" + pair + "'");
            o.answers[pair.substr(0, eq)] = pair.substr(eq + 1);
        } else if (a == "--answer-delay") {
            o.answerDelay = parseReal(a, value(), 0, 10);
        } else if (a == "--transcript") {
            o.transcript = value();
        } else if (a == "--dump-records") {
            o.dumpRecords = value();
        } else {
            throw OptionError("unknown option '" + a + "'");
        }
    }
    return o;
}

}  // namespace hyxsim
