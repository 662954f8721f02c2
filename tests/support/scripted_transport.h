// An in-memory peer for tests: every write is recorded and handed to a responder, whose
// answer becomes readable at once. Faults (port errors, a dead line, a wrong rate) can be
// switched on to exercise the error paths.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "comm/transport.h"

namespace hyx {

class ScriptedTransport : public Transport {
public:
    // Called with the bytes of each write; returns the bytes the peer answers with.
    using Responder = std::function<std::string(const std::string& written)>;

    explicit ScriptedTransport(Responder responder = {});

    void setResponder(Responder responder) { responder_ = std::move(responder); }
    // Queues bytes as if the peer had sent them unasked.
    void feed(const std::string& bytes) { input_ += bytes; }
    // The peer answers only while the port runs at this rate (0: any rate).
    void setPeerBaud(int baud) { peerBaud_ = baud; }
    // Each answer becomes readable this many seconds (on the monotonic clock) after the
    // write it answers: a slow line.
    void setLatency(double seconds) { latency_ = seconds; }

    // Faults: the next n waiting() calls throw; open() throws; write() throws.
    void failWaiting(int n) { failWaiting_ = n; }
    void failOpen(bool on) { failOpen_ = on; }
    void failWrite(bool on) { failWrite_ = on; }

    const std::vector<std::string>& writes() const { return writes_; }
    void clearWrites() { writes_.clear(); }
    const std::vector<int>& rateHistory() const { return rates_; }
    int openCount() const { return openCount_; }
    int closeCount() const { return closeCount_; }

    void open() override;
    bool isOpen() const override { return open_; }
    void close() override;
    void write(std::string_view bytes) override;
    std::string read(std::size_t maxBytes) override;
    std::size_t waiting() override;
    bool waitReadable(double seconds) override;
    void discardInput() override { input_.clear(); }
    void discardOutput() override {}
    void drain() override {}
    void setBaudRate(int baud) override;
    int baudRate() const override { return baud_; }
    void setReadTimeout(double seconds) override { readTimeout_ = seconds; }
    double readTimeout() const override { return readTimeout_; }
    void setWriteTimeout(double seconds) override { writeTimeout_ = seconds; }
    double writeTimeout() const override { return writeTimeout_; }
    std::string name() const override { return "scripted"; }

private:
    // Moves the answers whose time has come into the input.
    void deliverDue();

    Responder responder_;
    std::string input_;
    std::deque<std::pair<double, std::string>> inFlight_;  // (due time, bytes)
    double latency_ = 0;
    std::vector<std::string> writes_;
    std::vector<int> rates_;
    bool open_ = false;
    int baud_ = 9600;
    int peerBaud_ = 0;
    int failWaiting_ = 0;
    bool failOpen_ = false;
    bool failWrite_ = false;
    int openCount_ = 0;
    int closeCount_ = 0;
    double readTimeout_ = 1.0;
    double writeTimeout_ = 0.8;
};

}  // namespace hyx
