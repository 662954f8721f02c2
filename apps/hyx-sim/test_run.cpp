#include "test_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hyxsim {

namespace {

constexpr int kFlagUnstable = 0x80;
constexpr int kFlagWeightTrigger = 0x2000;
constexpr int kFlagStepTimeout = 0x4000;
constexpr int kFlagEndedStage = 0x20000;
constexpr int kFlagCancelled = 0x40000;
constexpr double kDvsInterval = 300.0;  // seconds between DVS readings
constexpr double kNoTriggerHold = 6 * 3600.0;

double noise(std::mt19937& rng, double sigma) {
    std::normal_distribution<double> d(0.0, sigma);
    return d(rng);
}

double toward(double from, double to, double step) {
    if (step <= 0) return to;
    return from < to ? std::min(from + step, to) : std::max(from - step, to);
}

}  // namespace

int WireStage::bits() const {
    return static_cast<int>(number(0));
}

double WireStage::number(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) return -1;
    char* end = nullptr;
    double v = std::strtod(fields[index].c_str(), &end);
    if (end == fields[index].c_str() || *end != '\0' || !std::isfinite(v)) return -1;
    return v;
}

std::string WireStage::text() const {
    std::string out;
    for (const auto& f : fields) {
        if (!out.empty()) out += ' ';
        out += f;
    }
    return out;
}

bool WireStage::parse(const std::vector<std::string>& words, std::size_t first, WireStage& out) {
    if (words.size() != first + 8) return false;
    WireStage s;
    s.fields.assign(words.begin() + static_cast<long>(first), words.end());
    for (const auto& f : s.fields) {
        char* end = nullptr;
        double v = std::strtod(f.c_str(), &end);
        if (f.empty() || *end != '\0' || !std::isfinite(v)) return false;
    }
    out = std::move(s);
    return true;
}

Sample::Sample(std::mt19937& rng) {
    std::uniform_real_distribution<double> mass(880.0, 980.0);
    dryMass_ = mass(rng);
    moisture_ = equilibriumMoisture(0.35);
}

double Sample::equilibriumMoisture(double aw) const {
    aw = std::clamp(aw, 0.0, 0.99);
    double ka = k_ * aw;
    double m = monolayer_ * c_ * ka / ((1 - ka) * (1 - ka + c_ * ka));
    if (shift_ == 0) return m;
    double wet = std::clamp(m / (1 + m) + shift_, 0.0, 0.9);
    return wet / (1 - wet);
}

double Sample::waterActivity() const {
    double lo = 0.0, hi = 0.99;
    for (int i = 0; i < 50; ++i) {
        double mid = (lo + hi) / 2;
        (equilibriumMoisture(mid) < moisture_ ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

void Sample::expose(double aw, double seconds) {
    double eq = equilibriumMoisture(aw);
    moisture_ = eq + (moisture_ - eq) * std::exp(-std::max(0.0, seconds) / tau_);
}

TestRun::TestRun(std::vector<WireStage> stages, Sample& sample, std::mt19937& rng,
                 std::int64_t start, double initialMoisturePercent)
    : stages_(std::move(stages)),
      sample_(sample),
      rng_(rng),
      start_(start),
      initialMoisturePercent_(initialMoisturePercent),
      initialWeight_(sample.weight()),
      previousWeight_(sample.weight()),
      previousTime_(start) {
    running_ = !stages_.empty();
    stageSince_ = setpointSince_ = start;
    if (running_) beginStage();
    nextDue_ = start + static_cast<std::int64_t>(interval());
}

void TestRun::beginStage() {
    const WireStage& s = stages_[stage_];
    int bits = s.bits();
    double current = sample_.waterActivity();
    stageStart_ = (bits & 8192) || s.number(1) < 0 ? current : s.number(1);
    stageFinal_ = (bits & 16384) || s.number(2) < 0 ? current : s.number(2);
    stageStart_ = std::clamp(stageStart_, 0.0, 0.99);
    stageFinal_ = std::clamp(stageFinal_, 0.0, 0.99);
    temperature_ = s.number(3) < 0 ? 24.3 : s.number(3);
    setpoint_ = stageStart_;
    target_ = stageFinal_;
    sorption_ = target_ >= setpoint_ ? 1 : 0;
    returning_ = false;
    triggerEvents_ = 0;
    skipRequested_ = false;
    stageSince_ = setpointSince_ = previousTime_;
}

double TestRun::interval() const {
    if (!running_ || stages_.empty()) return kDvsInterval;
    const WireStage& s = stages_[stage_];
    if (s.isDvs()) return kDvsInterval;
    double res = std::clamp(s.number(4), 0.001, 1.0);
    return 60.0 + 6000.0 * res;
}

void TestRun::endStage(Reading& r) {
    r.flags |= kFlagEndedStage;
    ++stage_;
    if (stage_ >= static_cast<int>(stages_.size())) {
        running_ = false;
        return;
    }
    beginStage();
}

std::string TestRun::nextReading(long rid) {
    std::int64_t t = nextDue_;
    double dt = static_cast<double>(t - previousTime_);
    const WireStage& s = stages_[stage_];
    Reading r;
    r.timestamp = t;
    r.stage = stage_;
    r.sorption = sorption_;
    r.temperature = temperature_ + noise(rng_, 0.015);
    bool stageDone = skipRequested_;
    if (s.isDvs()) {
        sample_.expose(setpoint_, dt);
        r.method = 1;
        r.type = 5;
        r.aw = setpoint_ + (sample_.waterActivity() - setpoint_) * 0.15 + noise(rng_, 0.0008);
        r.weight = sample_.weight() + noise(rng_, 0.03);
        r.rate = dt > 0 ? (r.weight - previousWeight_) / initialWeight_ * 100.0 / (dt / 3600.0) : 0;
        double trigger = s.number(6);
        int events = static_cast<int>(s.number(7));
        bool triggerOn = (s.bits() & 1024) && trigger > 0 && events > 0;
        double timeout = s.number(5);
        bool equilibrated = false;
        if (triggerOn) {
            triggerEvents_ = std::abs(r.rate) <= trigger ? triggerEvents_ + 1 : 0;
            if (triggerEvents_ >= events) {
                equilibrated = true;
                r.flags |= kFlagWeightTrigger;
            }
        }
        if (!equilibrated && timeout > 0 && t - setpointSince_ >= timeout) {
            equilibrated = true;
            r.flags |= kFlagStepTimeout;
        }
        if (!equilibrated && !triggerOn && timeout <= 0 && t - setpointSince_ >= kNoTriggerHold) {
            equilibrated = true;
        }
        if (equilibrated) {
            r.type = 4;
            triggerEvents_ = 0;
            setpointSince_ = t;
            if (std::abs(setpoint_ - target_) < 1e-9) {
                if (s.loop() && !returning_ && std::abs(stageStart_ - stageFinal_) > 1e-9) {
                    returning_ = true;
                    target_ = stageStart_;
                    sorption_ = 1 - sorption_;
                    setpoint_ = toward(setpoint_, target_, s.number(4));
                } else {
                    stageDone = true;
                }
            } else {
                setpoint_ = toward(setpoint_, target_, s.number(4));
            }
        }
    } else {
        double res = std::clamp(s.number(4), 0.001, 1.0);
        // The pump mixes dry or wet air until the sample has moved one resolution step; the
        // reading is taken once it has settled there.
        double before = sample_.waterActivity();
        setpoint_ = toward(setpoint_, target_, res);
        sample_.expose(setpoint_, 20 * dt + 1e6);
        r.method = 0;
        r.type = 3;
        r.pump = std::min(600, 5 + static_cast<int>(std::abs(setpoint_ - before) * 3000.0) +
                                   std::uniform_int_distribution<int>(0, 5)(rng_));
        r.aw = sample_.waterActivity() + noise(rng_, 0.0006);
        r.weight = sample_.weight() + noise(rng_, 0.03);
        r.rate = dt > 0 ? (r.weight - previousWeight_) / initialWeight_ * 100.0 / (dt / 3600.0) : 0;
        double timeout = s.number(5);
        if (timeout > 0 && t - stageSince_ >= timeout) {
            r.flags |= kFlagStepTimeout;
            stageDone = true;
        } else if (std::abs(setpoint_ - target_) < 1e-9) {
            if (s.loop() && !returning_ && std::abs(stageStart_ - stageFinal_) > 1e-9) {
                returning_ = true;
                target_ = stageStart_;
                sorption_ = 1 - sorption_;
            } else {
                stageDone = true;
            }
        }
    }
    if (std::uniform_int_distribution<int>(0, 99)(rng_) == 0) r.flags |= kFlagUnstable;
    r.aw = std::clamp(r.aw, 0.0, 1.0);
    previousWeight_ = r.weight;
    previousTime_ = t;
    if (stageDone) endStage(r);
    last_ = r;
    nextDue_ = t + static_cast<std::int64_t>(interval());
    return format(rid, r);
}

std::string TestRun::format(long rid, const Reading& r) const {
    double wtchange = (r.weight - initialWeight_) / initialWeight_ * 100.0;
    char mc[32] = "";
    if (initialMoisturePercent_ >= 0) {
        double dry = initialWeight_ * (1.0 - initialMoisturePercent_ / 100.0);
        std::snprintf(mc, sizeof mc, "%.2f", (r.weight - dry) / r.weight * 100.0);
    }
    unsigned seed = static_cast<unsigned>(rid * 2654435761u);
    double pvOffset = -0.0034 + static_cast<double>(seed % 9) * 0.0001;
    int dwell = 8 + static_cast<int>((seed >> 8) % 7);
    int retries = (seed >> 16) % 50 == 0 ? 1 : 0;
    int sensor = r.aw < 0.1 ? 1 : 0;
    char line[256];
    std::snprintf(line, sizeof line,
                  "%ld,%lld,%lld,%.4f,%.1f,%.2f,%s,%.4f,%d,%d,%d,%d,%d,%d,%d,%.4f,%d,%d,%.6f", rid,
                  static_cast<long long>(r.timestamp), static_cast<long long>(r.timestamp - start_),
                  r.aw, r.weight, wtchange, mc, r.temperature, r.type, r.method, r.sorption,
                  r.stage, sensor, r.flags, r.pump, pvOffset, retries, dwell, r.rate);
    return line;
}

int TestRun::advanceTo(std::int64_t t, std::vector<std::string>& records) {
    int n = 0;
    while (running_ && nextDue_ <= t) {
        records.push_back(nextReading(static_cast<long>(records.size())));
        ++n;
    }
    return n;
}

void TestRun::replaceLaterStages(const std::vector<WireStage>& stages) {
    if (!running_) return;
    std::vector<WireStage> merged(stages_.begin(), stages_.begin() + stage_ + 1);
    for (std::size_t i = static_cast<std::size_t>(stage_) + 1; i < stages.size(); ++i) {
        merged.push_back(stages[i]);
    }
    stages_ = std::move(merged);
}

void TestRun::skipStage() {
    if (running_) skipRequested_ = true;
}

void TestRun::stop(std::int64_t t, std::vector<std::string>& records) {
    if (!running_) return;
    if (t > previousTime_) {
        nextDue_ = t;
        std::string line = nextReading(static_cast<long>(records.size()));
        // The stop ends the test whatever the reading decided.
        last_.flags |= kFlagCancelled;
        std::size_t start = 0;
        for (int i = 0; i < 13; ++i) start = line.find(',', start) + 1;
        std::size_t end = line.find(',', start);
        line = line.substr(0, start) + std::to_string(last_.flags) + line.substr(end);
        records.push_back(line);
    }
    running_ = false;
}

void TestRun::restart() {
    stage_ = 0;
    running_ = !stages_.empty();
    if (running_) beginStage();
}

unsigned checksum16(const std::string& text) {
    int sum = 0;
    for (char c : text) sum += static_cast<signed char>(c);
    return static_cast<unsigned>(sum) & 0xFFFFu;
}

}  // namespace hyxsim
