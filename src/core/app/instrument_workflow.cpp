// The controller's work with a connected instrument besides connecting and downloading:
// keep-alive reports, stopping a test, the clock, the information record, the live screen
// and the downloaded stages.
#include <cctype>

#include "app/hyx_downloader.h"
#include "comm/stage_codec.h"
#include "model/test_document.h"
#include "support/log.h"

namespace hyx::app {

namespace {

const char* const kStopTitle = "Stop Test";
const char* const kStopText =
    "Are you sure you want to stop the current test?\nThere is no way to continue a test once "
    "it has been stopped.";

// "Wet Basis" or "Dry Basis" from whatever form the document holds.
std::string basisText(const Value* basis) {
    if (!basis || basis->isNone()) {
        logPrint("Warning: missing basis information!!!");
        return "Dry Basis";
    }
    if (basis->isNumber()) return basis->asDouble() == 0 ? "Wet Basis" : "Dry Basis";
    std::string text = basis->isText() ? basis->asText() : std::string();
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find("wet") != std::string::npos ? "Wet Basis" : "Dry Basis";
}

}  // namespace

void HYXDownloader::updateRecords(const RecordsUpdate& msg) {
    SerialCommHYX* comm = session_.comm();
    if (!comm) return;
    const bool running = msg.stage >= 0;
    try {
        std::string serial = comm->getSerial();
        if (serial.empty()) serial = "<Not Assigned>";
        const std::string device = "\n" + comm->getFirmwareVersion() + " - " + serial;
        if (msg.readings > 0) {
            updateMenuAndToolbar(running);
            download();
            comm = session_.comm();
            if (!comm) return;
        }
        noteTestState(running);
        if (!running) {
            currentTestStage.reset();
            window().setConnectionText("Not Running" + device);
        } else {
            currentTestStage = msg.stage;
            auto info = comm->getTestInfo();
            auto count = comm->getNumTestStages();
            std::string type = rawStageToString(std::stol(comm->getStage(msg.stage).front()));
            std::string text = (info ? info->name : std::string()) + "\n" + "Stage " +
                               std::to_string(msg.stage + 1) + " of " +
                               (count ? std::to_string(*count) : std::string("?")) + " (" + type +
                               ")";
            window().setConnectionText(text);
        }
    } catch (const std::exception& e) {
        // The next ping tries again; a line that is gone is reported by the keep-alive.
        logFailure("updateRecords", e);
    }
    updateMenuAndToolbar(running);
}

void HYXDownloader::stop() {
    if (!session_.comm() || !isTestRunning()) {
        updateMenuAndToolbar();
        return;
    }
    if (!dialogs.askyesnoDefaultNo(kStopTitle, kStopText, Icon::Question)) {
        updateMenuAndToolbar(true);
        return;
    }
    try {
        logPrint("Stop: " + session_.comm()->stop());
    } catch (const std::exception& e) {
        logFailure("stop", e);
        dialogs.showerror("stop Failed", e.what());
        reportIfLineLost();
        updateMenuAndToolbar();
        return;
    }
    updateMenuAndToolbar(false);
}

void HYXDownloader::setdatetime(bool quiet) {
    if (!session_.setdatetime(quiet)) reportIfLineLost();
}

void HYXDownloader::getinfo() {
    SerialCommHYX* comm = session_.comm();
    if (!comm) return;
    DeviceInfo info;
    try {
        updateStatus(50, "Reading device information...");
        info = comm->getInfo();
        statusReady();
    } catch (const std::exception& e) {
        logFailure("getinfo", e);
        statusReady();
        dialogs.showerror("getinfo Failed", e.what());
        reportIfLineLost();
        return;
    }
    window().showDeviceInformation(info, [this] { return session_.updateDeviceTime(); });
}

void HYXDownloader::viewScreen() {
    SerialCommHYX* comm = session_.comm();
    if (!comm) return;
    try {
        comm->changeBaud(115200);
    } catch (const std::exception& e) {
        logFailure("viewScreen", e);
        dialogs.showerror("viewScreen Failed", e.what());
        reportIfLineLost();
        return;
    }
    std::exception_ptr failure;
    try {
        window().showDeviceScreen(*comm);
    } catch (const std::exception& e) {
        logFailure("viewScreen", e);
        failure = std::current_exception();
    }
    // The line may have been lost meanwhile.
    if (SerialCommHYX* still = session_.comm()) {
        try {
            still->changeBaud(9600);
        } catch (const std::exception& e) {
            logFailure("viewScreen", e);
        }
    }
    if (failure) std::rethrow_exception(failure);
}

void HYXDownloader::OnViewStages() {
    ValuePtr doc = docs.current();
    const Value* stages = doc ? doc->get(key::stages).get() : nullptr;
    if (!stages || !stages->isSequence() || stages->items().empty()) {
        dialogs.showinfo("No Stages", "No Stages are available");
        return;
    }
    StageViewData data;
    data.name = getDocText(*doc, key::name);
    data.basis = basisText(doc->get(key::basis).get());
    const Value* mc = doc->get(key::initMcPercent).get();
    if (mc && mc->isNumber()) {
        data.initialMC = formatQuotient(mc->asDouble());
    } else if (mc && mc->isText()) {
        data.initialMC = mc->asText();
    } else {
        data.initialMC = "1.0";
    }
    data.stages = doc->get(key::stages);
    if (forms) forms->showStageInformation(data);
}

}  // namespace hyx::app
