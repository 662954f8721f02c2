#include "comm/serial_comm.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <sstream>

#include "comm/stage_codec.h"
#include "support/bus_topics.h"
#include "support/log.h"

namespace hyx {

namespace {

constexpr double kPollPeriod = 0.15;
constexpr double kQueryReadTimeout = 0.1;
// A line that has been silent this long owes nothing more.
constexpr double kQuietSeconds = 0.3;
// Longest wait for late answers that keep coming (a chatty line).
constexpr double kDrainLimit = 3.0;

bool parseInt(const std::string& word, long long& out) {
    if (word.empty()) return false;
    const char* b = word.data();
    const char* e = b + word.size();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

// Releases the line lock and restores the read time-out on every way out of a query.
class QueryGuard {
public:
    QueryGuard(std::atomic<bool>& lock, Transport& port, double timeout)
        : lock_(lock), port_(port), timeout_(timeout) {}
    ~QueryGuard() {
        port_.setReadTimeout(timeout_);
        lock_.store(false);
    }

private:
    std::atomic<bool>& lock_;
    Transport& port_;
    double timeout_;
};

}  // namespace

const std::map<int, int>& SerialComm::baudmap() {
    static const std::map<int, int> map{{9600, 0}, {19200, 1}, {38400, 2}, {57600, 3}, {115200, 4}};
    return map;
}

const std::vector<int>& SerialComm::standardBauds() {
    static const std::vector<int> bauds{9600, 115200};
    return bauds;
}

SerialComm::SerialComm(TransportPtr port, SerialCommOptions opts, bool)
    : ser(std::move(port)), options(std::move(opts)) {
    if (options.portLabel.empty()) options.portLabel = ser->name();
    if (!ser->isOpen()) ser->open();
    ser->setWriteTimeout(0.8);
    ser->setReadTimeout(options.timeout);
    ser->setBaudRate(9600);
}

SerialComm::SerialComm(TransportPtr port, SerialCommOptions opts)
    : SerialComm(std::move(port), std::move(opts), true) {
    connectSequence();
}

SerialComm::~SerialComm() {
    close();
}

void SerialComm::connectSequence() {
    sleepSeconds(options.settleSeconds);
    if (!findCurBaud()) {
        throw CommError("No device was found on " + options.portLabel +
                        ".\nPlease make sure your device is turned on and connected properly to "
                        "your computer.");
    }
    try {
        identifyFirmware();
    } catch (...) {
        ser->close();
        throw;
    }
}

void SerialComm::flush_all() {
    ser->discardInput();
    ser->discardOutput();
    ser->drain();
}

void SerialComm::reopenAfterError() {
    sleepSeconds(options.reopenPause);
    int baud = ser->baudRate();
    ser->close();
    sleepSeconds(options.reopenPause);
    ser->setBaudRate(baud);
    ser->open();
    flush_all();
}

void SerialComm::owePrompt(double limit) {
    // The answer still counts as this command's until the longest time-out that applies to
    // it has passed: its own limit or the line's read time-out, whichever is longer.
    double wait = std::max({limit, ser->readTimeout(), lineTimeout_, options.timeout});
    owedPrompts_.push_back(monotonicSeconds() + wait);
}

void SerialComm::settlePrompts(const std::string& text) {
    auto prompts = static_cast<std::size_t>(std::count(text.begin(), text.end(), '>'));
    while (prompts-- > 0 && !owedPrompts_.empty()) owedPrompts_.pop_front();
}

std::optional<std::string> SerialComm::drainLateAnswers() {
    if (owedPrompts_.empty()) return std::nullopt;
    std::string text;
    std::optional<std::string> first;
    double start = monotonicSeconds();
    double lastByte = start;
    while (!owedPrompts_.empty()) {
        double now = monotonicSeconds();
        // An answer is waited for until its time-out has passed and the line has then been
        // quiet for a moment; a line that keeps chattering is not waited for beyond that.
        double due = owedPrompts_.front();
        bool quiet = now - lastByte >= kQuietSeconds;
        if (now >= due && (quiet || now - start >= kDrainLimit)) {
            logPrint("The line owed " + std::to_string(owedPrompts_.size()) +
                     " late answer(s) that did not come in time; going on");
            owedPrompts_.clear();
            break;
        }
        std::size_t n = ser->waiting();
        if (n == 0) {
            double wait = now < due ? due - now : kQuietSeconds - (now - lastByte);
            ser->waitReadable(std::clamp(wait, 0.001, kPollPeriod));
            continue;
        }
        std::string bytes = ser->read(n);
        lastByte = monotonicSeconds();
        for (char c : bytes) {
            if (c != '>') {
                text += c;
                continue;
            }
            if (!first) first = text;
            text.clear();
            if (!owedPrompts_.empty()) owedPrompts_.pop_front();
        }
    }
    if (first) logPrint("Late answer to '" + lastcmd + "' read and set aside");
    return first;
}

bool SerialComm::runAttempt(const std::string& cmd, const std::string& payload, double limit,
                            std::string& answer, bool resend) {
    // A late answer to this very command (sent again by this query) is its answer; one to an
    // earlier command is read and dropped before anything new goes out.
    if (auto late = drainLateAnswers(); late && resend) {
        answer = *late;
        return true;
    }
    flush_all();
    updateTimer();
    ser->write(payload);
    owePrompt(limit);
    std::string text;
    double start = monotonicSeconds();
    for (;;) {
        updateTimer();
        std::size_t n = 0;
        try {
            n = ser->waiting();
        } catch (const PortError& e) {
            logPrint("Port error while waiting for '" + cmd + "': " + e.what() + "; reopening");
            reopenAfterError();
            owedPrompts_.clear();
            ser->write(payload);
            owePrompt(limit);
            text.clear();
            start = monotonicSeconds();
            continue;
        }
        if (n > 0) {
            text += ser->read(n);
            auto pos = text.find('>');
            if (pos != std::string::npos) {
                answer = text.substr(0, pos);
                settlePrompts(text);
                return true;
            }
        }
        double elapsed = monotonicSeconds() - start;
        if (elapsed >= limit) {
            // Bootstrap states of the instrument and an echoing line answer without a prompt;
            // the basic tests recognise them.
            if (cmd == "get -ver" &&
                (text.find('$') != std::string::npos || text.find("+20+") != std::string::npos ||
                 text.find(cmd) != std::string::npos)) {
                answer = text;
                return true;
            }
            return false;
        }
        if (n > 0) continue;
        double before = monotonicSeconds();
        yieldEventLoop();
        double spent = monotonicSeconds() - before;
        double wait = std::min(kPollPeriod - spent, limit - (monotonicSeconds() - start));
        if (wait > 0) ser->waitReadable(wait);
    }
}

std::string SerialComm::query(const std::string& cmd, bool includeCR,
                              std::optional<double> numSeconds, bool useCache) {
    if (useCache && cacheEnabled) {
        auto it = cachedResponses.find(cmd);
        if (it != cachedResponses.end()) return it->second;
    }
    bool expected = false;
    if (!lock.compare_exchange_strong(expected, true)) {
        logPrint("cannot query - locked: '" + cmd + "' while '" + lastcmd + "' runs");
        return {};
    }
    lastcmd = cmd;
    double savedTimeout = ser->readTimeout();
    lineTimeout_ = savedTimeout;
    QueryGuard guard(lock, *ser, savedTimeout);
    double limit = numSeconds.value_or(savedTimeout);
    ser->setReadTimeout(kQueryReadTimeout);
    const std::string payload = includeCR ? cmd + "\r" : cmd;
    for (int attempt = 0; attempt < std::max(1, options.numRetries); ++attempt) {
        std::string raw;
        bool done = false;
        try {
            done = runAttempt(cmd, payload, limit, raw, attempt > 0);
        } catch (const PortError& e) {
            logPrint("Query '" + cmd + "' failed: " + e.what());
            throw CommError(kCommErrorText);
        }
        if (!done) {
            logPrint("No answer to '" + cmd + "' (attempt " + std::to_string(attempt + 1) + ")");
            continue;
        }
        ser->discardOutput();
        ser->discardInput();
        std::string answer = trim(raw);
        updateTimer();
        bool constant = std::find(constantCommands.begin(), constantCommands.end(), cmd) !=
                        constantCommands.end();
        // An error answer is not the constant value: the next query asks again.
        if (constant && cacheEnabled && answer.find("ERROR") == std::string::npos)
            cachedResponses[cmd] = answer;
        return answer;
    }
    throw CommError(kCommErrorText);
}

std::string SerialComm::longTimeoutQuery(const std::string& cmd, double numSeconds) {
    return query(cmd, true, numSeconds);
}

std::string SerialComm::simpleCmd() {
    return query(probeCommand, true, std::nullopt, false);
}

std::string SerialComm::readUntil(char endChar, bool withYield) {
    std::string text;
    double limit = ser->readTimeout();
    double start = monotonicSeconds();
    for (;;) {
        std::size_t n = ser->waiting();
        if (n > 0) {
            text += ser->read(n);
            if (text.find(endChar) != std::string::npos) return text;
            continue;
        }
        double left = limit - (monotonicSeconds() - start);
        if (left <= 0) return "failed";
        if (withYield) yieldEventLoop();
        ser->waitReadable(
            std::min(kPollPeriod, std::max(0.0, limit - (monotonicSeconds() - start))));
    }
}

std::optional<int> SerialComm::findCurBaud(double timeout) {
    double start = monotonicSeconds();
    ser->setReadTimeout(timeout);
    for (int baud : standardBauds()) {
        yieldEventLoop();
        try {
            // Answers owed at the previous rate are lost with the change.
            owedPrompts_.clear();
            ser->setBaudRate(baud);
            simpleCmd();
            ser->setReadTimeout(options.timeout);
            return baud;
        } catch (const CommError&) {
        } catch (const PortError& e) {
            logPrint(std::string("Rate probe at ") + std::to_string(baud) + " failed: " + e.what());
        }
    }
    logPrint("No rate answered on " + ser->name() + " after " +
             std::to_string(monotonicSeconds() - start) + " s");
    close();
    return std::nullopt;
}

std::optional<std::string> SerialComm::changeDeviceBaud(const std::string& cmd) {
    for (int attempt = 0; attempt < std::max(1, options.numRetries); ++attempt) {
        ser->write(cmd + "\r\n");
        std::string text = ser->read(1);
        if (text.empty()) continue;
        // The rest of the answer is bounded by the read time-out too.
        double deadline = monotonicSeconds() + ser->readTimeout();
        bool complete = false;
        for (;;) {
            if (text.find("OK") != std::string::npos || text.find("ERROR") != std::string::npos ||
                text.find("LOW BAT") != std::string::npos) {
                complete = true;
                break;
            }
            double left = deadline - monotonicSeconds();
            if (left <= 0) break;
            std::size_t n = ser->waiting();
            if (n > 0) {
                text += ser->read(n);
            } else {
                ser->waitReadable(std::min(kPollPeriod, left));
            }
        }
        ser->discardInput();
        ser->discardOutput();
        if (!complete) {
            logPrint("Incomplete answer to '" + cmd + "': " + trim(text));
            continue;
        }
        auto words = splitWords(text);
        return words.empty() ? std::string() : words.front();
    }
    return std::nullopt;
}

void SerialComm::changeBaud(int newbaud) {
    auto code = baudmap().find(newbaud);
    if (code == baudmap().end())
        throw CommError("Unsupported baud rate " + std::to_string(newbaud));
    drainLateAnswers();
    auto answer = changeDeviceBaud("set -baud " + std::to_string(code->second));
    logPrint("set -baud " + std::to_string(code->second) + ": " + answer.value_or("no answer"));
    if (answer && *answer != "OK") {
        // The instrument stays where it is (a low battery, for one): so does the line, slower
        // but working.
        logPrint("The instrument refused the rate change to " + std::to_string(newbaud) +
                 " baud ('" + *answer + "'); the line stays at " + std::to_string(ser->baudRate()) +
                 " baud");
        flush_all();
        return;
    }
    // Whatever the old rate still had on its way is lost with the change.
    owedPrompts_.clear();
    ser->setBaudRate(newbaud);
    sleepSeconds(0.006);
    flush_all();
}

std::optional<std::string> SerialComm::performBasicTests(const std::string& versionStr) {
    if (std::count(versionStr.begin(), versionStr.end(), '+') == 2) {
        return "The firmware uploader is active in your device.\nYour device will not opperate "
               "correctly until new firmware is loaded.\n\n\nPlease update the instrument "
               "firmware or contact Quorvane for help.";
    }
    if (versionStr.find('$') != std::string::npos) {
        return "The firmware uploader in your device is looking for a connection.\n\n\nPlease "
               "try connecting to your device again.\n\n\nYou may need to reset your device for "
               "it to work correctly\nYou can reset your device by pressing the reset button or "
               "removing\nthe batteries for a short time.";
    }
    if (versionStr == "get -ver") {
        return "The commands sent to your device are being echoed back.\nIf you are talking to "
               "devices in two-way radio mode, please disable any active radio relays.\n\n\n"
               "Please try connecting to your device again.";
    }
    return std::nullopt;
}

void SerialComm::identifyFirmware() {
    std::string kept;
    for (int i = 0; i < std::max(1, options.numRetries); ++i) {
        try {
            kept = query("get -ver");
        } catch (const CommError&) {
            kept.clear();
            continue;
        }
        if (kept.find("ERROR") == std::string::npos) break;
    }
    if (kept.empty() || kept.find("ERROR") != std::string::npos) {
        firmwareStr = "Unknown";
        firmware = {0, 0};
        return;
    }
    if (auto message = performBasicTests(kept)) throw CommError(*message);
    firmwareStr = kept;
    if (kept == "?") {
        std::string help = "?";
        for (int i = 0; i < std::max(1, options.numRetries) && help == "?"; ++i) {
            try {
                help = query("help");
            } catch (const CommError&) {
            }
        }
        auto end = help.find_first_of("\r\n");
        firmwareStr = trim(help.substr(0, end));
    }
    firmware = parseFirmwareVersion(firmwareStr).value_or(std::vector<int>{0, 0});
}

void SerialComm::startTimer() {
    keepAlive = true;
    if (!timer) timer = makeOneShotTimer([this] { doPing(); });
    timer->start(options.pingRate);
}

void SerialComm::updateTimer() {
    if (!timer) return;
    timer->stop();
    timer->start(options.pingRate);
}

void SerialComm::stopTimer() {
    keepAlive = false;
    if (timer) timer->stop();
}

void SerialComm::doPing() {
    try {
        if (!hasPing()) return;
    } catch (const std::exception& e) {
        logPrint(std::string("Keep-alive unavailable: ") + e.what());
        return;
    }
    if (!keepAlive || !ser->isOpen()) return;
    bool expected = false;
    if (!lock.compare_exchange_strong(expected, true)) {
        if (timer) timer->start(options.pingRate);
        return;
    }
    std::optional<std::vector<long long>> status;
    {
        QueryGuard guard(lock, *ser, ser->readTimeout());
        for (int attempt = 0; attempt < std::max(1, options.numRetries) && !status; ++attempt) {
            try {
                drainLateAnswers();
                flush_all();
                ser->write("ping\r");
                owePrompt(ser->readTimeout());
                std::string text = readUntil('>', false);
                if (text == "failed") continue;
                settlePrompts(text);
                auto words = splitWords(text.substr(0, text.find('>')));
                std::vector<long long> numbers(3);
                if (words.size() == 3 && parseInt(words[0], numbers[0]) &&
                    parseInt(words[1], numbers[1]) && parseInt(words[2], numbers[2]))
                    status = numbers;
                else
                    logPrint("Unexpected ping answer: " + trim(text));
            } catch (const PortError& e) {
                logPrint(std::string("Ping failed: ") + e.what());
            }
        }
    }
    // The lock is free again: handlers of these messages query the instrument.
    if (status) {
        if (timer) timer->start(options.pingRate);
        messageBus().publish(topics::updateRecords, RecordsUpdate{static_cast<int>((*status)[0]),
                                                                  static_cast<int>((*status)[1]),
                                                                  static_cast<int>((*status)[2])});
        return;
    }
    logPrint("Keep-alive: no answer to " + std::to_string(options.numRetries) +
             " pings; the connection is lost");
    keepAlive = false;
    if (timer) timer->stop();
    messageBus().publish(topics::lostConnection);
}

bool SerialComm::verifyChecksum(const std::string& result, const std::string& lastLine) {
    auto words = splitWords(lastLine);
    long long expected = 0;
    if (words.empty() || !parseInt(words.back(), expected)) {
        throw CommError("The instrument sent a damaged data packet (it ends in '" + lastLine +
                        "' instead of a checksum).");
    }
    auto pos = result.rfind(' ');
    std::int64_t sum = 0;
    if (pos != std::string::npos) {
        for (std::size_t i = 0; i <= pos; ++i) sum += static_cast<signed char>(result[i]);
    }
    return (sum & 0xFFFF) == expected;
}

bool SerialComm::lineLost() {
    if (!ser || !ser->isOpen()) return true;
    try {
        ser->waiting();
    } catch (const PortError&) {
        return true;
    }
    return false;
}

void SerialComm::close() {
    stopTimer();
    timer.reset();
    if (ser) ser->close();
}

}  // namespace hyx
