#include "app/device_views.h"

#include "comm/screen_form.h"
#include "comm/serial_comm_hyx.h"
#include "model/time_base.h"
#include "support/log.h"

namespace hyx::app {

std::string measurementsText(long count) {
    return std::to_string(count) + (count == 1 ? " measurement" : " measurements");
}

DeviceInfoRows deviceInfoRows(const DeviceInfo& info) {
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
    fast_ = answer.find("ERROR") == std::string::npos;
}

namespace {

static_assert(ScreenPicture::kWidth == ScreenImage::kWidth &&
              ScreenPicture::kHeight == ScreenImage::kHeight);

std::optional<ScreenPicture> picture(const std::optional<ScreenImage>& image) {
    if (!image) return std::nullopt;
    ScreenPicture p;
    for (int c = 0; c < ScreenPicture::kWidth; ++c)
        for (int r = 0; r < ScreenPicture::kHeight; ++r)
            if (image->lit(c, r)) p.set(c, r);
    return p;
}

}  // namespace

bool ScreenPicture::lit(int column, int row) const {
    if (column < 0 || column >= kWidth || row < 0 || row >= kHeight) return false;
    return dots_[static_cast<std::size_t>(row * kWidth + column)];
}

void ScreenPicture::set(int column, int row) {
    if (column < 0 || column >= kWidth || row < 0 || row >= kHeight) return;
    dots_[static_cast<std::size_t>(row * kWidth + column)] = true;
}

std::size_t ScreenPicture::litCount() const {
    std::size_t n = 0;
    for (bool d : dots_) n += d;
    return n;
}

std::optional<ScreenPicture> DeviceScreenSource::read() {
    if (fast_) {
        std::string answer;
        try {
            answer = comm_.query("scr", true, std::nullopt, false);
        } catch (const std::exception& e) {
            logPrint(std::string("scr failed: ") + e.what());
        }
        auto image = decodeFastScreen(answer);
        if (!image) logPrint("sorry invalid new image!");
        return picture(image);
    }
    try {
        return picture(decodeSlowScreen(comm_.query("get scr", true, std::nullopt, false)));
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
