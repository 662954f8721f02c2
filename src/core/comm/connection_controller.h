// The connection logic without widgets: connect and disconnect, the busy state and its
// status texts, download progress texts, the erase flow with its background progress
// worker. Questions and message boxes go through ConnectionDialogs (the GUI's dialogs
// service implements it; tests script the answers). Runs on the user-interface thread
// except the progress worker, which only hands updates to `postFromWorker`.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "comm/port_discovery.h"
#include "comm/serial_comm_hyx.h"
#include "support/bus_topics.h"

namespace hyx {

// A connection failure that the control which started the connection shows.
class ConnectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ConnectionDialogs {
public:
    virtual ~ConnectionDialogs() = default;
    virtual void showinfo(const std::string& title, const std::string& text) = 0;
    virtual void showerror(const std::string& title, const std::string& text) = 0;
    virtual bool askyesno(const std::string& title, const std::string& text) = 0;
};

// "Downloading %d of %d (...remaining)" for a progress report; hours are dropped.
std::string downloadProgressText(double eta, long done, long total);

class ConnectionController {
public:
    // Status sink: percent and text; "Ready" ends the busy state.
    using StatusSink = std::function<void(double percent, const std::string& text)>;

    explicit ConnectionController(ConnectionDialogs& dialogs);
    virtual ~ConnectionController();

    void setStatusSink(StatusSink sink) { statusSink_ = std::move(sink); }
    // How the progress worker delivers "publishStatus" data; the GUI marshals to its thread.
    // By default it publishes on the bus from the worker thread.
    void setWorkerPost(std::function<void(const StatusUpdate&)> post) {
        workerPost_ = std::move(post);
    }
    // Where the chosen port's display name is stored ("defaultPort").
    void setStoreDefaultPort(std::function<void(const std::string&)> f) {
        storeDefaultPort_ = std::move(f);
    }
    IdentifyOptions& identifyOptions() { return identifyOptions_; }
    SerialCommOptions& commOptions() { return commOptions_; }

    void updateStatus(double percent, const std::string& message);
    std::string statusText();
    double statusPercent();
    bool isBusy() { return statusText() != "Ready"; }

    // Download progress sink handed to the communicator; publishes "publishStatus".
    void progressBarCallback(double percent, double eta, long done, long total);

    // Connects to the port of a display name. False when refused (the reason was shown);
    // throws ConnectionError for a device that is not an HYX.
    bool connect(const std::string& displayName);
    void disconnect();
    [[noreturn]] void handleUnknownDevice(const std::string& deviceType);
    bool isOldDevice() const { return false; }

    // Asks, erases, reports. Query failures propagate after the status is restored.
    void eraseData();
    void doErase();
    void startBackgroundTimer(double duration, const std::string& msg = "Processing...");
    void joinBackgroundTimer();

    std::vector<std::string> getPortOptions(const std::vector<std::string>& extraPorts = {});

    SerialCommHYX* comm() { return comm_.get(); }
    const std::optional<std::string>& currentConnected() const { return currentConnected_; }
    const std::string& connectedPort() const { return connectedPort_; }
    std::atomic<bool> timerRunning{false};

protected:
    // Connection step 10: file the instrument's document. The default names it after the
    // serial number ("%s-Untitled.hyx") and remembers the key.
    virtual void setupEnvironment();
    // Connection step 11: set the instrument clock without a message.
    virtual void setdatetime(bool quiet);
    // Hands over a newly made communicator (tests may replace creation).
    virtual CommunicatorResult makeCommunicator(const std::string& path,
                                                const std::string& prettyName);

    ConnectionDialogs& dialogs_;
    std::unique_ptr<SerialCommHYX> comm_;
    std::optional<std::string> currentConnected_;
    std::string connectedPort_;

private:
    StatusSink statusSink_;
    std::function<void(const StatusUpdate&)> workerPost_;
    std::function<void(const std::string&)> storeDefaultPort_;
    IdentifyOptions identifyOptions_;
    SerialCommOptions commOptions_;
    std::mutex statusMutex_;
    std::string statusText_ = "Ready";
    double statusPercent_ = 0;
    std::thread worker_;
    Subscription statusSubscription_;
};

}  // namespace hyx
