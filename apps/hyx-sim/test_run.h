// The sample on the balance and a sorption test running over it: readings as the
// instrument stores them (19-field record lines).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace hyxsim {

// One stage as the instrument holds it: the eight wire fields, kept as received.
struct WireStage {
    std::vector<std::string> fields;  // exactly eight

    int bits() const;
    bool isDvs() const { return (bits() & 256) != 0; }
    bool loop() const { return (bits() & 2048) != 0; }
    double number(int index) const;  // field as a real; -1 when it does not read
    std::string text() const;        // the fields joined by blanks
    // Parses eight blank-separated numeric fields; false when they do not read.
    static bool parse(const std::vector<std::string>& words, std::size_t first, WireStage& out);
};

// The sample: GAB sorption isotherm, first-order moisture uptake.
class Sample {
public:
    explicit Sample(std::mt19937& rng);
    double dryMass() const { return dryMass_; }
    double moisture() const { return moisture_; }  // g water per g dry matter
    double weight() const { return dryMass_ * (1.0 + moisture_); }
    double equilibriumMoisture(double aw) const;
    // From now on the sample holds `percent` points more moisture (wet basis) at every
    // activity than the reference isotherm; its present moisture stays.
    void setShift(double percent) { shift_ = percent / 100.0; }
    double waterActivity() const;  // activity in equilibrium with the present moisture
    // Lets the sample exchange water with air at aw for the given seconds.
    void expose(double aw, double seconds);

private:
    double dryMass_;
    // Microcrystalline cellulose at 25 C, the reference standard's isotherm (the standard
    // check's reference test is made with the same figures).
    double monolayer_ = 0.0365, c_ = 11.0, k_ = 0.775;
    double tau_ = 2400.0;
    double shift_ = 0;  // wet-basis fraction added to the reference isotherm
    double moisture_;
};

struct Reading {
    std::int64_t timestamp = 0;
    double aw = 0, weight = 0, temperature = 25, rate = 0;
    int type = 5, method = 1, sorption = 1, stage = 0, flags = 0, pump = 0;
};

// A test in progress. Readings come at fixed test-time intervals; advanceTo produces every
// reading due up to a time.
class TestRun {
public:
    TestRun(std::vector<WireStage> stages, Sample& sample, std::mt19937& rng, std::int64_t start,
            double initialMoisturePercent);

    bool running() const { return running_; }
    int stageIndex() const { return running_ ? stage_ : -1; }
    int sorption() const { return sorption_; }
    std::int64_t start() const { return start_; }
    double initialWeight() const { return initialWeight_; }
    const std::vector<WireStage>& stages() const { return stages_; }
    const Reading& lastReading() const { return last_; }

    // Appends the record lines of every reading due up to time t; returns how many.
    int advanceTo(std::int64_t t, std::vector<std::string>& records);
    // One reading at its due time (the test must be running).
    std::string nextReading(long rid);
    std::int64_t nextDue() const { return nextDue_; }

    // Keeps the running stage and those before it, takes the rest from stages.
    void replaceLaterStages(const std::vector<WireStage>& stages);
    void skipStage();
    // Ends the test with a last reading carrying the "Test Cancelled" flag.
    void stop(std::int64_t t, std::vector<std::string>& records);
    // Starts the stage list over (used to fill long preloaded record lists).
    void restart();

private:
    void beginStage();
    void endStage(Reading& r);
    double interval() const;
    std::string format(long rid, const Reading& r) const;
    std::string readingAt(long rid, std::int64_t t, int extraFlags);

    std::vector<WireStage> stages_;
    Sample& sample_;
    std::mt19937& rng_;
    std::int64_t start_;
    double initialMoisturePercent_;
    double initialWeight_;
    bool running_ = true;
    int stage_ = 0;
    // Present stage.
    double setpoint_ = 0, target_ = 0, stageStart_ = 0, stageFinal_ = 0, temperature_ = 25;
    int sorption_ = 1;
    bool returning_ = false;
    std::int64_t setpointSince_ = 0, stageSince_ = 0, nextDue_ = 0;
    int triggerEvents_ = 0;
    double previousWeight_ = 0;
    std::int64_t previousTime_ = 0;
    bool skipRequested_ = false;
    Reading last_;
};

// Sum of the signed bytes, low 16 bits: the download packet checksum.
unsigned checksum16(const std::string& text);

}  // namespace hyxsim
