#include "instrument.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "comm/stage_codec.h"
#include "screen_painter.h"

namespace hyxsim {

namespace {

constexpr std::size_t kMaxStages = 20;

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool readLong(const std::string& text, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0) return false;
    out = v;
    return true;
}

bool readReal(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::int64_t wallClockQuorsec() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return static_cast<std::int64_t>(timegm(&local)) - 946684800LL;
}

int rateForCode(long code) {
    static const int rates[] = {9600, 19200, 38400, 57600, 115200};
    return code >= 0 && code <= 4 ? rates[code] : 0;
}

std::vector<WireStage> standardStages() {
    return {WireStage{{"7424", "0.1500", "0.9500", "25.00", "0.2000", "-1", "0.020", "2"}},
            WireStage{{"6144", "0.0300", "0.9500", "25.00", "0.0100", "-1", "100.0", "-1"}}};
}

Reply error() { return Reply{"ERROR"}; }
Reply ok() { return Reply{"OK"}; }

}  // namespace

SimClock::SimClock(double speed)
    : speed_(speed), base_(wallClockQuorsec()), since_(std::chrono::steady_clock::now()) {}

std::int64_t SimClock::now() const {
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - since_;
    return base_ + static_cast<std::int64_t>(std::floor(elapsed.count() * speed_));
}

void SimClock::set(std::int64_t quorsec) {
    base_ = quorsec;
    since_ = std::chrono::steady_clock::now();
}

std::string TestDescription::text() const {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s %d %.1f %.1f %.1f", name.c_str(), mode, tare, imc,
                  initialWeight);
    return buf;
}

Instrument::Instrument(const Options& options)
    : options_(options),
      rng_(options.seed),
      sample_(rng_),
      clock_(options.speed),
      rate_(options.rate) {
    sample_.setShift(options.sampleShift);
    wizard_ = TestDescription{"Standard_Test", 0, 0.0, -1.0, std::round(sample_.weight() * 10) / 10};
    wizardStages_ = standardStages();
    if (options_.records > 0) {
        // A finished standard test whose last reading was taken a few minutes ago. A dry run
        // on copies of the sample and the noise finds how long the readings take.
        auto fill = [&](Sample& sample, std::mt19937& rng, std::int64_t start,
                        std::vector<std::string>& out) {
            TestRun run(wizardStages_, sample, rng, start, wizard_.imc);
            while (static_cast<long>(out.size()) < options_.records) {
                if (!run.running()) run.restart();
                out.push_back(run.nextReading(static_cast<long>(out.size())));
            }
            return run.lastReading().timestamp - start;
        };
        Sample sampleCopy = sample_;
        std::mt19937 rngCopy = rng_;
        std::vector<std::string> scratch;
        std::int64_t length = fill(sampleCopy, rngCopy, 0, scratch);
        std::int64_t start = clock_.now() - length - 120;
        fill(sample_, rng_, start, records_);
        test_ = wizard_;
        testStages_ = wizardStages_;
    }
    if (test_) {
        // The initial weight the instrument recorded is the first reading's weight.
        std::vector<std::string> f;
        std::istringstream in(records_.front());
        for (std::string item; std::getline(in, item, ',');) f.push_back(item);
        test_->initialWeight = f.size() > 4 ? std::stod(f[4]) : sample_.weight();
    }
    if (options_.startTest) startTest();
}

bool Instrument::takeRecordsChanged() {
    bool changed = recordsChanged_;
    recordsChanged_ = false;
    return changed;
}

void Instrument::tick() {
    if (!run_ || !run_->running()) return;
    int n = run_->advanceTo(clock_.now(), records_);
    if (n > 0) {
        readingsSincePing_ += n;
        recordsChanged_ = true;
    }
    lastSorption_ = run_->sorption();
}

void Instrument::startTest() {
    records_.clear();
    recordsChanged_ = true;
    readingsSincePing_ = 0;
    test_ = wizard_;
    test_->initialWeight = std::round(sample_.weight() * 10) / 10;
    testStages_ = wizardStages_;
    run_.emplace(testStages_, sample_, rng_, clock_.now(), test_->imc);
}

Reply Instrument::key(char digit) {
    tick();
    lastKey_ = digit - '0';
    if (lastKey_ >= 1 && lastKey_ <= 3) page_ = lastKey_;
    return Reply{};
}

hyx::ScreenImage Instrument::screen() {
    ScreenState s;
    s.page = page_;
    s.lastKey = lastKey_;
    s.firmware = options_.firmware;
    s.serial = options_.serial;
    s.battery = "6.4V";
    s.clock = clock_.now();
    s.records = static_cast<long>(records_.size());
    bool running = run_ && run_->running();
    s.stage = running ? run_->stageIndex() : -1;
    s.stageCount = static_cast<int>(testStages_.size());
    if (running) {
        std::string name = test_ ? test_->name : "";
        std::replace(name.begin(), name.end(), '_', ' ');
        s.testName = name;
        s.stageType = testStages_[s.stage].isDvs() ? "DVS" : "DDI";
    }
    s.aw = sample_.waterActivity();
    s.weight = sample_.weight();
    s.temperature = running ? run_->lastReading().temperature : 24.3;
    std::size_t from = records_.size() > 100 ? records_.size() - 100 : 0;
    for (std::size_t i = from; i < records_.size(); ++i) {
        std::istringstream in(records_[i]);
        std::string item;
        for (int k = 0; k < 5 && std::getline(in, item, ','); ++k) {
        }
        double w = 0;
        if (readReal(item, w)) s.weights.push_back(w);
    }
    return paintScreen(s);
}

std::string Instrument::packet(bool resend) {
    if (!resend) {
        packetStart_ = cursor_;
        packetCount_ = std::min<std::size_t>(static_cast<std::size_t>(packetSize_),
                                             records_.size() - std::min(cursor_, records_.size()));
        cursor_ += packetCount_;
    }
    std::string body;
    for (std::size_t i = 0; i < packetCount_; ++i) {
        body += records_[packetStart_ + i];
        body += '\r';
    }
    body += std::to_string(packetCount_) + ' ';
    unsigned sum = checksum16(body);
    ++packetsSent_;
    if (options_.badChecksum.count(packetsSent_)) sum = (sum + 1) & 0xFFFFu;
    return body + std::to_string(sum);
}

Reply Instrument::startDump(std::size_t first, long size) {
    if (size < 1) return error();
    packetSize_ = size;
    cursor_ = first;
    return Reply{packet(false)};
}

Reply Instrument::handle(const std::string& command) {
    tick();
    if (options_.firmware == "uploader") return Reply{"+20+", false};
    if (options_.firmware == "uploader-waiting") return Reply{"$", false};
    auto w = words(command);
    // Firmware older than 1.27.21 knows neither the ping nor the rate change.
    if (!w.empty() && (w[0] == "ping" || (w[0] == "set" && w.size() > 1 && w[1] == "-baud"))) {
        auto version = hyx::parseFirmwareVersion(options_.firmware == "?" ? options_.helpVersion
                                                                          : options_.firmware);
        if (version && !hyx::versionAtLeast(*version, {1, 27, 21})) return error();
    }
    // A scripted answer still lets the command do its work (an erase whose answer is lost).
    auto scripted = options_.answers.find(command);
    Reply reply = dispatch(w, command);
    if (scripted != options_.answers.end()) {
        if (scripted->second == "<silent>") return Reply{"", false};
        reply.text = scripted->second;
        reply.newRate = 0;
    }
    return reply;
}

Reply Instrument::stageCommand(const std::vector<std::string>& w) {
    // get/set -wizstage, get -stage, get stage
    bool wizard = w[1] == "-wizstage";
    if (w[0] == "get") {
        const auto& stages = wizard ? wizardStages_ : testStages_;
        if (w.size() == 2) {
            if (wizard) return Reply{"0 " + std::to_string(stages.size())};
            int running = run_ && run_->running() ? run_->stageIndex() : -1;
            return Reply{std::to_string(running) + " " + std::to_string(stages.size())};
        }
        long i = 0;
        if (w.size() != 3 || !readLong(w[2], i) || i < 0 || i >= static_cast<long>(stages.size()))
            return error();
        if (w[1] == "-stage" && options_.unreadableStage && *options_.unreadableStage == i)
            return error();
        return Reply{stages[static_cast<std::size_t>(i)].text()};
    }
    if (!wizard) return error();
    long i = 0;
    if (w.size() < 3 || !readLong(w[2], i) || i < 0) return error();
    if (w.size() == 3) {
        if (static_cast<std::size_t>(i) < wizardStages_.size()) wizardStages_.resize(i);
        return ok();
    }
    WireStage stage;
    if (!WireStage::parse(w, 3, stage)) return error();
    if (options_.refuseStage && *options_.refuseStage == i) return error();
    if (static_cast<std::size_t>(i) > wizardStages_.size() || static_cast<std::size_t>(i) >= kMaxStages)
        return error();
    if (static_cast<std::size_t>(i) == wizardStages_.size()) {
        wizardStages_.push_back(stage);
    } else {
        wizardStages_[static_cast<std::size_t>(i)] = stage;
    }
    return ok();
}

Reply Instrument::dispatch(const std::vector<std::string>& w, const std::string& command) {
    bool running = run_ && run_->running();
    if (w.empty()) return Reply{};
    const std::string& verb = w[0];
    std::string arg = w.size() > 1 ? w[1] : "";
    if (verb == "get" && arg == "-ver" && w.size() == 2) return Reply{options_.firmware};
    if (verb == "help" && w.size() == 1) {
        std::string version = options_.firmware == "?" ? options_.helpVersion : options_.firmware;
        return Reply{version +
                     "\rget -ver|-sn|-sec|-batt|-test|-wiztest|-wtref|-basis|-stage|-wizstage"
                     "\rset -sec|-baud|-basis|-wiztest|-wizstage\rdump -all|-range|-enum"
                     "\rrun [-wizard|-nextstage]\rstop\rerase -y\rping\rpost\rscr"};
    }
    if (verb == "get" && w.size() == 2) {
        if (arg == "-sn") return Reply{options_.serial};
        if (arg == "-sec") return Reply{std::to_string(clock_.now())};
        if (arg == "-batt") return Reply{"6.4V"};
        if (arg == "-test") return Reply{test_ ? test_->text() : ""};
        if (arg == "-wiztest") return Reply{wizard_.text()};
        if (arg == "-wtref" || arg == "wtref") return Reply{"1 0.0"};
        if (arg == "-basis") return Reply{test_ && (test_->mode & 2) ? "1" : "0"};
        if (arg == "wtoffset") return Reply{"1.000000"};
        if (arg == "wtfactory") return Reply{"0.998153"};
        if (arg == "p1offset") return Reply{"0.350000"};
        if (arg == "pvoffset") return Reply{"-0.00381144"};
        if (arg == "scr") return Reply{hyx::encodeSlowScreen(screen())};
    }
    if (verb == "scr" && w.size() == 1) return Reply{hyx::encodeFastScreen(screen())};
    if ((verb == "get" || verb == "set") && w.size() >= 2 &&
        (arg == "-wizstage" || arg == "-stage" || (verb == "get" && arg == "stage"))) {
        return stageCommand(w);
    }
    if (verb == "set" && w.size() == 3 && arg == "-sec") {
        long t = 0;
        if (!readLong(w[2], t) || t < 0) return error();
        clock_.set(t);
        return ok();
    }
    if (verb == "set" && w.size() == 3 && arg == "-baud") {
        long code = 0;
        if (!readLong(w[2], code) || rateForCode(code) == 0) return error();
        if (!options_.refuseBaud.empty()) return Reply{options_.refuseBaud};
        Reply r = ok();
        r.newRate = rateForCode(code);
        return r;
    }
    if (verb == "set" && w.size() == 3 && arg == "-basis") {
        long basis = 0;
        if (!readLong(w[2], basis) || (basis != 0 && basis != 1)) return error();
        wizard_.mode = basis ? (wizard_.mode | 2) : (wizard_.mode & ~2);
        return ok();
    }
    if (verb == "set" && w.size() == 7 && arg == "-wiztest") {
        long mode = 0;
        double tare = 0, imc = 0, weight = 0;
        if (!readLong(w[3], mode) || !readReal(w[4], tare) || !readReal(w[5], imc) ||
            !readReal(w[6], weight))
            return error();
        wizard_ = TestDescription{w[2], static_cast<int>(mode), tare, imc, weight};
        return ok();
    }
    if (verb == "post" && w.size() == 1) return Reply{"Code Good!"};
    if (verb == "ping" && w.size() == 1) {
        int stage = running ? run_->stageIndex() : -1;
        int readings = readingsSincePing_;
        readingsSincePing_ = 0;
        return Reply{std::to_string(stage) + " " + std::to_string(readings) + " " +
                     std::to_string(running ? run_->sorption() : lastSorption_)};
    }
    if (verb == "dump") {
        long a = 0, b = 0;
        if (w.size() == 2 && arg == "-all") return startDump(0, 30);
        if (w.size() == 3 && arg == "-all" && readLong(w[2], a)) return startDump(0, a);
        if (w.size() == 4 && arg == "-range" && readLong(w[2], a) && readLong(w[3], b) && a >= 0)
            return startDump(static_cast<std::size_t>(a), b);
        if (w.size() >= 3 && arg == "-enum") {
            std::size_t first = 0;
            if (w.size() == 4 && w[2] == "-range" && readLong(w[3], a) && a >= 0) {
                first = static_cast<std::size_t>(a);
            } else if (!(w.size() == 3 && w[2] == "-all")) {
                return error();
            }
            std::string all;
            for (std::size_t i = first; i < records_.size(); ++i) all += records_[i];
            std::size_t n = first < records_.size() ? records_.size() - first : 0;
            return Reply{std::to_string(n) + " " + std::to_string(checksum16(all))};
        }
        return error();
    }
    if (verb == "ack" && w.size() == 1) {
        if (acksSeen_++ < options_.ackErrors) return error();
        return Reply{packet(false)};
    }
    if (verb == "nack" && w.size() == 1) return Reply{packet(true)};
    if (verb == "erase") {
        if (w.size() != 2 || arg != "-y" || running) return error();
        records_.clear();
        recordsChanged_ = true;
        cursor_ = packetStart_ = packetCount_ = 0;
        Reply r = ok();
        r.busySeconds = options_.eraseSeconds;
        return r;
    }
    if (verb == "run") {
        if (w.size() == 2 && arg == "-wizard") {
            if (running || wizardStages_.empty()) return error();
            startTest();
            return ok();
        }
        if (w.size() == 2 && arg == "-nextstage") {
            if (!running) return error();
            run_->skipStage();
            return ok();
        }
        if (w.size() == 1) {
            if (!running) return error();
            run_->replaceLaterStages(wizardStages_);
            testStages_ = run_->stages();
            return ok();
        }
        return error();
    }
    if (verb == "stop" && w.size() == 1) {
        if (running) {
            run_->stop(clock_.now(), records_);
            recordsChanged_ = true;
            ++readingsSincePing_;
        }
        return ok();
    }
    (void)command;
    return error();
}

}  // namespace hyxsim
