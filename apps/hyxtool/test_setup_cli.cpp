#include "test_setup_cli.h"

#include <algorithm>
#include <iostream>

#include "comm/test_start.h"
#include "instrument_cli.h"
#include "model/stage_rules.h"
#include "support/log.h"
#include "support/monotonic_clock.h"

namespace hyxtool {

namespace {

// How long a firmware without the ping is asked whether the test runs.
constexpr double kNoPingConfirmSeconds = 60;

using namespace hyx::stagekey;

std::string field(const hyx::Value& stage, std::string_view key, std::string_view checkKey,
                  const char* offText, const char* unit) {
    if (!checkKey.empty() && hyx::stageFlag(stage, checkKey)) return offText;
    return hyx::stageText(stage, key) + unit;
}

}  // namespace

std::string describeStages(const hyx::Stages& stages) {
    std::string out;
    const auto labels = stages.getList();
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const hyx::Value& s = *stages.at(i);
        const bool dvs = hyx::stageInt(s, stagetype) == hyx::STAGE_DVS;
        out += labels[i] + "\n    temperature " +
               field(s, temperaturetc, temperaturecb, "off", " \u00b0C");
        if (dvs) {
            const int events = hyx::triggerEvents(s);
            out += ", step " + hyx::stageText(s, steptc) + " aw, trigger ";
            if (events == 0 || hyx::stageFlag(s, triggercb)) {
                out += "off";
            } else {
                out += hyx::stageText(s, triggertc) + " %/hr (" + std::to_string(events) +
                       (events == 1 ? " event)" : " events)");
            }
        } else {
            out += ", resolution " + hyx::stageText(s, resolutiontc) + " aw, flow " +
                   hyx::stageText(s, flowtc) + " ml/min";
        }
        int unit = hyx::stageInt(s, timeoutch);
        if (unit < 0 || unit > 2) unit = 0;
        out +=
            ", timeout " + field(s, timeouttc, timeoutcb, "off",
                                 (std::string(" ") + hyx::stagetext::kTimeoutUnits[unit]).c_str());
        out += std::string(", loop ") + (hyx::stageInt(s, looprb) ? "on" : "off") + "\n";
    }
    return out;
}

int startAndWait(hyx::SerialCommHYX& comm, const hyx::WizTestSettings& test,
                 const hyx::Value& stages, double maxSeconds) {
    // The firmware gate first: without the ping the running test is read from "get -stage",
    // and a firmware that cannot say is told plainly instead of being waited for.
    const bool ping = comm.hasPing();
    if (!ping) {
        maxSeconds = std::min(maxSeconds, kNoPingConfirmSeconds);
        hyx::logPrint("Firmware " + comm.firmwareString() +
                      " has no ping; the running test is read from 'get -stage'");
    }
    ProgressBar bar;
    auto refused = hyx::sendAndStartTest(comm, test, stages, false,
                                         [&](const hyx::Status& s) { bar.show(s); });
    bar.show(hyx::Status::ready());
    if (refused) {
        std::cerr << refused->title << ": " << refused->text << "\n";
        return 1;
    }
    std::cout << hyx::kWaitingText << "\n" << std::flush;
    const double end = hyx::monotonicSeconds() + maxSeconds;
    for (;;) {
        const auto stage = ping ? comm.readCurStage() : comm.runningStageFromStageList();
        if (!stage && !ping) {
            std::cerr << "The test was written and started, but the firmware of this instrument ("
                      << comm.firmwareString()
                      << ") cannot report a running test, so the start cannot be confirmed.\n"
                         "Please check the instrument's display.\n";
            return 0;
        }
        if (stage && *stage >= 0) {
            const auto count = comm.getNumTestStages();
            std::cout << "Test \"" << test.name << "\" running: stage " << *stage + 1 << " of "
                      << (count ? std::to_string(*count) : std::string("?")) << "\n";
            return 0;
        }
        if (hyx::monotonicSeconds() >= end) break;
        hyx::sleepSeconds(1);
    }
    std::cerr << "The test was written but the instrument did not report it running within "
              << static_cast<long>(maxSeconds) << " s.\n";
    return 1;
}

}  // namespace hyxtool
