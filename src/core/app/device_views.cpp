#include "app/device_views.h"

#include "model/time_base.h"
#include "support/log.h"

namespace hyx::app {

std::string measurementsText(long count) {
    return std::to_string(count) + (count == 1 ? " measurement" : " measurements");
}

std::vector<std::pair<std::string, std::string>> deviceInfoRows(const DeviceInfo& info) {
    return {{"Serial Number:", info.sn},
            {"Firmware Version:", info.version},
            {"Firmware Status:", info.firmwareStatus},
            {"Stored Measurements:", measurementsText(info.measurements)},
            {"HYX Date/time:", quorToAsciiClean(info.quortime)}};
}

DeviceScreenSource::DeviceScreenSource(SerialCommHYX& comm) : comm_(comm) {
    std::string answer;
    try {
        answer = comm_.query("scr", true, std::nullopt, false);
    } catch (const std::exception& e) {
        logPrint(std::string("scr failed: ") + e.what());
    }
    form_ = answer.find("ERROR") == std::string::npos ? ScreenForm::Fast : ScreenForm::Slow;
}

std::optional<ScreenImage> DeviceScreenSource::read() {
    if (form_ == ScreenForm::Fast) {
        std::string answer;
        try {
            answer = comm_.query("scr", true, std::nullopt, false);
        } catch (const std::exception& e) {
            logPrint(std::string("scr failed: ") + e.what());
        }
        auto image = decodeFastScreen(answer);
        if (!image) logPrint("sorry invalid new image!");
        return image;
    }
    try {
        return decodeSlowScreen(comm_.query("get scr", true, std::nullopt, false));
    } catch (const std::exception& e) {
        logPrint(std::string("get scr failed! ") + e.what());
        return std::nullopt;
    }
}

bool DeviceScreenSource::pressKey(char key) {
    if (key < '0' || key > '9') return false;
    try {
        comm_.query(std::string(1, key), false, std::nullopt, false);
    } catch (const std::exception& e) {
        logPrint(std::string("Key press failed: ") + e.what());
        return false;
    }
    return true;
}

}  // namespace hyx::app
