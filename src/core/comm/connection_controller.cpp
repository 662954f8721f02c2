#include "comm/connection_controller.h"

#include <cmath>

#include "model/time_base.h"
#include "support/hooks.h"
#include "support/log.h"

namespace hyx {

std::string instrumentDocumentKey(const std::string& serial, const std::string& suffix) {
    std::string safe = safeFileNamePart(serial);
    if (safe != serial)
        logPrint("The instrument's serial number '" + serial + "' is used as '" + safe +
                 "' in file names");
    return (safe.empty() ? std::string(kTargetDevice) : safe) + suffix;
}

std::string downloadProgressText(double eta, long done, long total) {
    long secs = std::max(1L, std::lround(eta));
    long minutes = (secs % 3600) / 60;
    long seconds = secs % 60;
    std::string secondWord = seconds == 1 ? "second" : "seconds";
    std::string text =
        "Downloading " + std::to_string(done) + " of " + std::to_string(total) + " (";
    if (minutes == 0) {
        text += std::to_string(seconds) + " " + secondWord;
    } else {
        text += std::to_string(minutes) + " " + (minutes == 1 ? "minute" : "minutes") + " " +
                std::to_string(seconds) + " " + secondWord;
    }
    return text + " remaining)";
}

ConnectionController::ConnectionController(Dialogs& dialogs) : dialogs_(dialogs) {
    commOptions_.timeout = 1.0;
    commOptions_.pingRate = 20;
    identifyOptions_.timeout = 1.0;
    setJobRunner(std::make_unique<HeadlessJobRunner>());
}

ConnectionController::~ConnectionController() {
    jobs_.reset();
    disconnect();
}

void ConnectionController::setJobRunner(std::unique_ptr<JobRunner> runner) {
    jobs_ = std::move(runner);
    jobs_->setProgressSink([this](const JobProgress& p) { updateStatus(p.percent, p.text); });
}

void ConnectionController::runLineJob(const std::string& text,
                                      const std::function<void(Progress&)>& work) {
    FunctionJob job([&](Progress& progress) {
        lineProgress_ = &progress;
        progress.report({0, text, std::nullopt, std::nullopt});
        work(progress);
    });
    JobOutcome outcome = jobs_->runHere(job);
    lineProgress_ = nullptr;
    statusReady();
    if (outcome.failure) std::rethrow_exception(outcome.failure);
}

void ConnectionController::updateStatus(double percent, const std::string& message) {
    setStatus(Status::working(message, percent));
}

void ConnectionController::statusReady() {
    setStatus(Status::ready());
}

void ConnectionController::setStatus(const Status& status) {
    StatusSink sink;
    {
        std::lock_guard<std::mutex> g(statusMutex_);
        status_ = status;
        sink = statusSink_;
    }
    if (sink) sink(status);
}

Status ConnectionController::status() {
    std::lock_guard<std::mutex> g(statusMutex_);
    return status_;
}

void ConnectionController::progressBarCallback(double percent, double eta, long done, long total) {
    JobProgress p{percent * 0.9 + 5, downloadProgressText(eta, done, total), done, total};
    if (lineProgress_)
        lineProgress_->report(p);
    else
        updateStatus(p.percent, p.text);
}

CommunicatorResult ConnectionController::makeCommunicator(const std::string& path,
                                                          const std::string& prettyName) {
    SerialCommOptions options = commOptions_;
    options.guiCallback = [this](double percent, double eta, long done, long total) {
        progressBarCallback(percent, eta, done, total);
    };
    IdentifyOptions identifyOptions = identifyOptions_;
    identifyOptions.prettyName = prettyName;
    return createCommunicator(path, std::move(options), identifyOptions);
}

bool ConnectionController::connect(const std::string& displayName) {
    if (trim(displayName).empty()) {
        dialogs_.showerror("Connection Error", "No communications port is selected!");
        return false;
    }
    disconnect();
    std::string path = portFromDisplayName(displayName);
    updateStatus(10, "Initializing communication...");
    CommunicatorResult result;
    try {
        result = makeCommunicator(path, displayName);
    } catch (const std::exception& e) {
        logPrint(std::string("Connection to ") + path + " failed: " + e.what());
        statusReady();
        dialogs_.showerror("Connection Error", e.what());
        return false;
    }
    if (!result.comm) {
        statusReady();
        if (result.deviceType) handleUnknownDevice(*result.deviceType);
        dialogs_.showerror("Connection Error",
                           std::string("Could not find ") + kTargetDevice + " on specified port!");
        return false;
    }
    result.comm->port().setReadTimeout(5.0);
    comm_ = std::move(result.comm);
    connectedPort_ = path;
    // A failure after this point undoes the half-made connection.
    try {
        updateStatus(40, "Storing configuration...");
        if (storeDefaultPort_) storeDefaultPort_(displayName);
        comm_->startTimer();
        updateStatus(70, "Setting up environment...");
        setupEnvironment();
        updateStatus(85, "Update device time...");
        setdatetime(true);
        updateStatus(90, "Pinging device...");
        if (comm_) comm_->doPing();
    } catch (const std::exception& e) {
        logPrint(std::string("Connection set-up failed: ") + e.what());
        disconnect();
        statusReady();
        dialogs_.showerror("Connection Error", e.what());
        return false;
    }
    return comm_ != nullptr;
}

void ConnectionController::disconnect() {
    if (comm_) comm_->close();
    comm_.reset();
    connectedPort_.clear();
}

void ConnectionController::handleUnknownDevice(const std::string& deviceType) {
    throw ConnectionError(std::string("Could not find ") + kTargetDevice +
                          " on specified port!  Found '" + deviceType + "' instead.");
}

void ConnectionController::setupEnvironment() {
    if (environmentSetup_)
        environmentSetup_(instrumentDocumentKey(comm_->getSerial(), kUntitledSuffix));
}

std::string ConnectionController::updateDeviceTime() {
    if (!comm_) throw ConnectionError("No instrument is connected.");
    comm_->setTime(quorNow());
    return quorToAsciiClean(comm_->getTime());
}

bool ConnectionController::setdatetime(bool quiet) {
    std::string shown;
    try {
        if (!comm_) throw ConnectionError("No instrument is connected.");
        if (quiet)
            comm_->setTime(quorNow());
        else
            shown = updateDeviceTime();
    } catch (const std::exception& e) {
        logFailure("Failed to set time:", e);
        statusReady();
        dialogs_.showwarning("Set Date/Time failed",
                             "Failed to set date/time.  Please see log for details");
        return false;
    }
    if (!quiet) {
        statusReady();
        dialogs_.showinfo("Set Date/Time", "Successful set date/time to: " + shown);
    }
    return true;
}

void ConnectionController::eraseData() {
    std::string text = "Are you sure you want to erase the data on the device?";
    if (comm_) {
        // Records nobody has downloaded are lost with the erase: say so in the question.
        long held = -1;
        try {
            held = comm_->getNumRecords();
        } catch (const std::exception& e) {
            logPrint(std::string("Could not count the records before erasing: ") + e.what());
        }
        if (held != 0 && !(held > 0 && recordsDownloaded_ && recordsDownloaded_(*comm_, held))) {
            text += held > 0 ? "\n\nThe device holds " + std::to_string(held) +
                                   (held == 1 ? " record" : " records") +
                                   " that no open document has downloaded. Erased records "
                                   "cannot be recovered."
                             : "\n\nThe number of records on the device could not be read, so "
                               "it is not known whether they were all downloaded.";
        }
    }
    if (!dialogs_.askyesnoDefaultNo("Confirm Erase", text, Icon::Question)) return;
    doErase();
}

void ConnectionController::doErase() {
    if (!comm_) throw ConnectionError("No instrument is connected.");
    std::string answer;
    std::exception_ptr failure;
    runLineJob("Erasing...", [&](Progress& progress) {
        // The instrument says nothing until it is done: the gauge shows the time it may take,
        // driven by a timer that ticks while the query lets the event loop run.
        double start = monotonicSeconds();
        std::unique_ptr<OneShotTimer> tick;
        tick = makeOneShotTimer([&] {
            double elapsed = monotonicSeconds() - start;
            if (elapsed >= kEraseSeconds) return;
            progress.report(
                {100.0 * elapsed / kEraseSeconds, "Erasing...", std::nullopt, std::nullopt});
            tick->start(0.1);
        });
        tick->start(0.1);
        try {
            answer = comm_->erase();
        } catch (const CommError& e) {
            // The erase may have happened although its answer never came: the record count
            // below tells.
            logPrint(std::string("No answer to the erase: ") + e.what());
            failure = std::current_exception();
        }
        tick->stop();
    });
    // A refusal is a refusal (a running test, for one); otherwise the erase is judged by the
    // record count, also when its answer never came.
    if (!failure && trim(answer) != "OK") {
        logPrint("Erase refused by the instrument: '" + trim(answer) + "'");
        dialogs_.showerror("Communications error", "Erase failed!");
        return;
    }
    long left = -1;
    try {
        left = comm_->getNumRecords();
    } catch (const std::exception& e) {
        logPrint(std::string("Could not count the records after erasing: ") + e.what());
        if (failure) std::rethrow_exception(failure);
    }
    if (left == 0) {
        dialogs_.showinfo("Erase Complete", "Done erasing data");
        return;
    }
    logPrint("After the erase the instrument reports " + std::to_string(left) + " records");
    dialogs_.showerror("Communications error", "Erase failed!");
}

std::vector<std::string> ConnectionController::getPortOptions(
    const std::vector<std::string>& extraPorts) {
    return portList(extraPorts, connectedPort_);
}

PortChoice ConnectionController::getPortChoice(const std::string& current,
                                               const std::string& defaultPort,
                                               const std::vector<std::string>& extraPorts) {
    return portChoice(enumeratePorts(extraPorts, connectedPort_), current, defaultPort);
}

}  // namespace hyx
