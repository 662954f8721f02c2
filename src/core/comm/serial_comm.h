// The communicator: one open serial line to one instrument. Text commands go out terminated
// by CR; answers end at the prompt '>'. Provides the query engine (attempts, per-attempt
// limit, cache of constant answers, line lock), the rate probe and rate change, firmware
// identification, the keep-alive ping and the download packet checksum.
// Runs on the user-interface thread; waiting lets the event loop run (support/hooks.h).
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "comm/comm_error.h"
#include "comm/transport.h"
#include "support/hooks.h"
#include "support/text.h"

namespace hyx {

// Download progress: percent done, estimated seconds left, records so far, records in total.
using GuiCallback = std::function<void(double percent, double eta, long done, long total)>;

struct SerialCommOptions {
    GuiCallback guiCallback;
    int maxbaud = 115200;
    int numRetries = 3;
    double timeout = 1.0;        // default read time-out, seconds
    int pingRate = 5;            // keep-alive period, seconds
    double settleSeconds = 1.1;  // pause after opening the port
    double reopenPause = 1.0;    // pauses around reopening after a port error
    // The port's name in "No device was found on %s" (the port path when empty).
    std::string portLabel;
};

class SerialComm {
public:
    // Opens the transport (if not open), probes the rate and reads the firmware version.
    // Throws CommError ("No device was found on ..."), the basic-test message, or PortError.
    SerialComm(TransportPtr port, SerialCommOptions options);
    virtual ~SerialComm();
    SerialComm(const SerialComm&) = delete;
    SerialComm& operator=(const SerialComm&) = delete;

    // The main operation. Returns the text before the first '>' with surrounding white space
    // removed. A nested call while another query holds the line returns "" and writes nothing.
    // numSeconds: per-attempt limit (the port's read time-out when absent). Throws CommError.
    std::string query(const std::string& cmd, bool includeCR = true,
                      std::optional<double> numSeconds = std::nullopt, bool useCache = true);
    std::string longTimeoutQuery(const std::string& cmd, double numSeconds);
    std::string simpleCmd();
    // Text read up to and including endChar, or "failed" when the read time-out passes.
    std::string readUntil(char endChar, bool withYield);
    void flush_all();

    std::optional<int> findCurBaud(double timeout = 0.25);
    // First word of the instrument's answer to a rate-change command, or absent.
    std::optional<std::string> changeDeviceBaud(const std::string& cmd);
    virtual void changeBaud(int newbaud);

    void identifyFirmware();
    static std::optional<std::string> performBasicTests(const std::string& versionStr);

    void startTimer();
    void stopTimer();
    void updateTimer();
    virtual void doPing();

    // Packet checksum: sum of the signed bytes of result up to its last space, low 16 bits,
    // against the last word of lastLine. Throws CommError when that word is not an integer.
    static bool verifyChecksum(const std::string& result, const std::string& lastLine);

    std::string getModel() const { return targetDevice; }
    bool isRadio() const { return false; }
    // Stops the keep-alive and closes the port. Idempotent.
    void close();
    // True when the line is gone (the port closed after a failed reopen, or hung up): a
    // cheap check after a failure, with nothing written.
    bool lineLost();

    Transport& port() { return *ser; }
    bool isLineBusy() const { return lock.load(); }
    bool keepAliveWanted() const { return keepAlive; }
    const std::string& firmwareString() const { return firmwareStr; }
    const std::vector<int>& firmwareVersion() const { return firmware; }
    int numRetries() const { return options.numRetries; }
    int pingRate() const { return options.pingRate; }
    int maxBaud() const { return options.maxbaud; }
    const GuiCallback& guiCallback() const { return options.guiCallback; }

    static const std::map<int, int>& baudmap();
    static const std::vector<int>& standardBauds();

protected:
    // For identifiers: the probe command sent at each rate (empty: a lone CR).
    SerialComm(TransportPtr port, SerialCommOptions options, bool noConnect);
    void connectSequence();
    // Whether the keep-alive ping exists for this device (firmware gate for the HYX).
    virtual bool hasPing() { return true; }

    TransportPtr ser;
    SerialCommOptions options;
    std::string probeCommand;
    bool cacheEnabled = true;
    bool keepAlive = false;
    std::unique_ptr<OneShotTimer> timer;
    std::atomic<bool> lock{false};
    std::string lastcmd;
    std::vector<std::string> constantCommands{"get -ver", "get -sn"};
    std::map<std::string, std::string> cachedResponses;
    std::string firmwareStr = "Unknown";
    std::vector<int> firmware{0, 0};
    std::string targetDevice;

private:
    bool runAttempt(const std::string& cmd, const std::string& payload, double limit,
                    std::string& answer, bool resend);
    void reopenAfterError();
    // Waits for the prompts of commands whose answers came too late, so that a late answer
    // is never read as the answer to a later command. Returns the text before the first
    // late prompt, or absent when the line went quiet first (the debt is then dropped).
    std::optional<std::string> drainLateAnswers();
    // Counts the prompts in text against the answers still owed.
    void settlePrompts(const std::string& text);
    // Notes the prompt owed for a command just written with that per-attempt limit.
    void owePrompt(double limit);

    // When each prompt the instrument still owes for commands written on this line stops
    // being waited for (monotonic seconds), oldest first.
    std::deque<double> owedPrompts_;
    // The port's read time-out outside the query in progress, seconds.
    double lineTimeout_ = 0;
};

}  // namespace hyx
