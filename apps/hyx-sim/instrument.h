// The simulated instrument: its stored records, test set-ups, clock and display, and its
// answer to every command of the line protocol.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "comm/screen_form.h"
#include "sim_options.h"
#include "test_run.h"

namespace hyxsim {

struct Reply {
    std::string text;        // the answer before the prompt
    bool prompt = true;      // ends with '>'
    int newRate = 0;         // the instrument switches to this rate once the answer is out
    double busySeconds = 0;  // time the instrument works before answering
};

// The instrument clock in quorseconds, running at the simulation speed.
class SimClock {
public:
    explicit SimClock(double speed);
    std::int64_t now() const;
    void set(std::int64_t quorsec);

private:
    double speed_;
    std::int64_t base_;
    std::chrono::steady_clock::time_point since_;
};

struct TestDescription {
    std::string name;  // as on the wire: blanks written as '_'
    int mode = 0;      // bit value 2: dry basis
    double tare = 0, imc = -1, initialWeight = 0;
    std::string text() const;
};

class Instrument {
public:
    explicit Instrument(const Options& options);

    // Answers one command (without its terminator).
    Reply handle(const std::string& command);
    // A digit key of the keypad (sent without terminator).
    Reply key(char digit);
    // Lets the running test take the readings that are due.
    void tick();

    int rate() const { return rate_; }
    void setRate(int rate) { rate_ = rate; }
    const std::vector<std::string>& records() const { return records_; }
    // True once after every change of the stored records.
    bool takeRecordsChanged();

private:
    Reply dispatch(const std::vector<std::string>& w, const std::string& command);
    Reply startDump(std::size_t first, long size);
    std::string packet(bool resend);
    Reply stageCommand(const std::vector<std::string>& w);
    void startTest();
    hyx::ScreenImage screen();

    Options options_;
    std::mt19937 rng_;
    Sample sample_;
    SimClock clock_;
    int rate_;
    std::vector<std::string> records_;
    bool recordsChanged_ = true;
    std::optional<TestDescription> test_;
    TestDescription wizard_;
    std::vector<WireStage> testStages_, wizardStages_;
    std::optional<TestRun> run_;
    int readingsSincePing_ = 0;
    int lastSorption_ = 1;
    // Download session.
    std::size_t cursor_ = 0, packetStart_ = 0, packetCount_ = 0;
    long packetSize_ = 30;
    long packetsSent_ = 0, acksSeen_ = 0;
    // Display.
    int page_ = 1, lastKey_ = -1;
};

}  // namespace hyxsim
