// The connection session without widgets: connect and disconnect, the busy state and its
// status texts, download progress, the erase flow. Questions and message boxes go through
// the program's Dialogs (tests script the answers). Long instrument work runs as a job on
// the user-interface thread, because queries let the event loop run between polls; its
// typed progress drives the status.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "comm/port_discovery.h"
#include "comm/serial_comm_hyx.h"
#include "model/dialogs.h"
#include "support/error.h"
#include "support/job.h"
#include "support/status.h"

namespace hyx {

// A connection failure that the control which started the connection shows.
class ConnectionError : public HyxError {
public:
    using HyxError::HyxError;
};

// The key of an instrument's document: its serial number made safe for a file name (no
// folders, no "..", no control characters; "HYX" when nothing is left), then the suffix
// ("-Untitled.hyx", "-standard.hyx").
std::string instrumentDocumentKey(const std::string& serial, const std::string& suffix);
inline constexpr const char* kUntitledSuffix = "-Untitled.hyx";
inline constexpr const char* kStandardSuffix = "-standard.hyx";

// "Downloading %d of %d (...remaining)" for a progress report; hours are dropped.
std::string downloadProgressText(double eta, long done, long total);

class ConnectionController {
public:
    // Status sink: every change of the status.
    using StatusSink = std::function<void(const Status& status)>;

    explicit ConnectionController(Dialogs& dialogs);
    virtual ~ConnectionController();

    void setStatusSink(StatusSink sink) { statusSink_ = std::move(sink); }
    // Connection step 10 after the instrument's document key is known (the controller files
    // the document); a failure undoes the connection.
    void setEnvironmentSetup(std::function<void(const std::string& key)> f) {
        environmentSetup_ = std::move(f);
    }
    // The runner of this session's jobs; by default a headless one. Its progress drives
    // the status.
    void setJobRunner(std::unique_ptr<JobRunner> runner);
    JobRunner& jobs() { return *jobs_; }
    // Where the chosen port's display name is stored ("defaultPort").
    void setStoreDefaultPort(std::function<void(const std::string&)> f) {
        storeDefaultPort_ = std::move(f);
    }
    // Whether the instrument's records (held of them) are all in an open document; the erase
    // question warns otherwise. Unset: never known, always warned.
    void setRecordsDownloaded(std::function<bool(SerialCommHYX&, long held)> f) {
        recordsDownloaded_ = std::move(f);
    }
    IdentifyOptions& identifyOptions() { return identifyOptions_; }
    SerialCommOptions& commOptions() { return commOptions_; }

    // The program is busy with message at percent.
    void updateStatus(double percent, const std::string& message);
    // The one ready state: the busy state ends.
    void statusReady();
    void setStatus(const Status& status);
    Status status();
    std::string statusText() { return status().text; }
    double statusPercent() { return status().percent; }
    bool isBusy() { return status().busy; }

    // Download progress sink handed to the communicator: reported to the running job, or
    // straight to the status when no job runs.
    void progressBarCallback(double percent, double eta, long done, long total);
    // Runs instrument work as a job on this (the user-interface) thread with the given
    // progress text; the status returns to "Ready" afterwards. Rethrows the work's failure.
    void runLineJob(const std::string& text, const std::function<void(Progress&)>& work);

    // Connects to the port of a display name. False when refused (the reason was shown);
    // throws ConnectionError for a device that is not an HYX.
    bool connect(const std::string& displayName);
    void disconnect();
    [[noreturn]] void handleUnknownDevice(const std::string& deviceType);
    bool isOldDevice() const { return false; }

    // Asks, erases, reports. Query failures propagate after the status is restored. The
    // erase counts as done only when the instrument then holds no records.
    void eraseData();
    void doErase();
    // Sets the instrument clock to this computer's local time. A failure is logged and shown
    // as a warning and changes nothing else; unless quiet, success shows the clock read back.
    // True on success.
    bool setdatetime(bool quiet);
    // Sends the computer's time to the instrument and returns its clock read back, formatted
    // for display (the information dialog's Update Time). Throws CommError.
    std::string updateDeviceTime();
    // Length of the erase progress display, seconds.
    static constexpr double kEraseSeconds = 15;

    std::vector<std::string> getPortOptions(const std::vector<std::string>& extraPorts = {});
    // The port choice read afresh (the connected port is not marked busy); current is what
    // the choice shows now, defaultPort the last port connected to.
    PortChoice getPortChoice(const std::string& current, const std::string& defaultPort,
                             const std::vector<std::string>& extraPorts = {});

    SerialCommHYX* comm() { return comm_.get(); }
    bool hasLink() const { return comm_ != nullptr; }
    const std::string& connectedPort() const { return connectedPort_; }

protected:
    // Connection step 10: name the instrument's document after the serial number
    // ("%s-Untitled.hyx") and run the environment set-up with that key.
    virtual void setupEnvironment();
    // Hands over a newly made communicator (tests may replace creation).
    virtual CommunicatorResult makeCommunicator(const std::string& path,
                                                const std::string& prettyName);

    Dialogs& dialogs_;
    std::unique_ptr<SerialCommHYX> comm_;
    std::string connectedPort_;

private:
    StatusSink statusSink_;
    std::function<void(const std::string&)> environmentSetup_;
    std::function<bool(SerialCommHYX&, long)> recordsDownloaded_;
    std::function<void(const std::string&)> storeDefaultPort_;
    std::unique_ptr<JobRunner> jobs_;
    Progress* lineProgress_ = nullptr;  // the running line job's progress
    IdentifyOptions identifyOptions_;
    SerialCommOptions commOptions_;
    std::mutex statusMutex_;
    Status status_;
};

}  // namespace hyx
