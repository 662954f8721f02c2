// Command-line options of the simulator.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace hyxsim {

struct OptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A fault that strikes once a number of commands (or of one command word) have been answered.
struct CommandTrigger {
    long count = -1;   // commands answered before the fault; -1: never
    std::string word;  // first word of the counted command; empty: every command
    bool armed() const { return count >= 0; }
};

struct Options {
    std::uint32_t seed = 1;
    long records = 0;
    std::string firmware = "HYX 1.42";
    std::string helpVersion = "HYX 1.10";
    std::string serial = "HYX1067";
    double speed = 1.0;
    int rate = 9600;
    bool anyRate = false;
    bool baudEmulation = false;
    bool startTest = false;
    double eraseSeconds = 0.5;
    double sampleShift = 0;  // percentage points of wet-basis moisture above the reference
    std::set<long> badChecksum;
    long ackErrors = 0;
    CommandTrigger stallAfter;
    CommandTrigger pullCableAfter;
    bool echo = false;
    std::optional<int> refuseStage;
    std::optional<int> unreadableStage;
    std::string refuseBaud;  // answer to "set -baud" instead of "OK"; empty: accepted
    double answerDelay = 0;  // seconds between a command and the start of its answer
    // Answers given instead of the instrument's own, by exact command text (the command is
    // still carried out); "<silent>" sends nothing, not even the prompt.
    std::map<std::string, std::string> answers;
    std::string transcript;
    std::string dumpRecords;
    std::string link;
};

// What the command line asks for instead of a run.
enum class InfoRequest { None, Help, Version };

// Parses argv; throws OptionError with a message for bad words. Sets info when --help or
// --version is given.
Options parseOptions(const std::vector<std::string>& args, InfoRequest& info);
const char* usageText();

}  // namespace hyxsim
