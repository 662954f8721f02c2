#include "comm/test_start.h"

#include "comm/stage_codec.h"
#include "support/log.h"

namespace hyx {

namespace {

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

}  // namespace

std::optional<StageMessage> sendAndStartTest(SerialCommHYX& comm, const WizTestSettings& test,
                                             const Value& stages, bool skipNext,
                                             const WizardProgress& progress) {
    auto report = [&](int percent, const char* text) {
        if (progress) progress(Status::working(text, percent));
    };
    auto ready = [&] {
        if (progress) progress(Status::ready());
    };
    report(10, "Set Wiz Test...");
    const std::string testAnswer = comm.setWizTest(test);
    if (trimmed(testAnswer) != "OK") {
        ready();
        return StageMessage{kSetTestFailedTitle, "Set Wizard Test failed with: " + testAnswer};
    }
    report(15, "Set Wiz Test...");
    const std::string stageAnswer = comm.setWizStages(stages);
    if (trimmed(stageAnswer) != "OK") {
        ready();
        return StageMessage{kSetStageFailedTitle, "Set Wizard Stage Failed with: " + stageAnswer};
    }
    report(90, "Set Wiz Test...");
    logPrint("Start test: " + comm.startTest(skipNext));
    report(100, "Finishing...");
    return std::nullopt;
}

WizTestSettings standardTest() {
    return {"Standard Comparison", 1, "4.0"};
}

ValuePtr standardStages() {
    using namespace stagekey;
    auto stage = [](int type) {
        ValuePtr s = Value::map();
        s->set(stagetype, Value::integer(type));
        s->set(starttc, Value::wide(type == STAGE_DVS ? "0.1500" : "0.0300"));
        s->set(startcb, Value::boolean(false));
        s->set(finaltc, Value::wide("0.9500"));
        s->set(finalcb, Value::boolean(false));
        s->set(temperaturetc, Value::wide("25.00"));
        s->set(temperaturecb, Value::boolean(false));
        s->set(steptc, Value::wide(type == STAGE_DVS ? "0.2000" : "0.1"));
        s->set(resolutiontc, Value::wide(type == STAGE_DVS ? "0.01" : "0.0100"));
        s->set(flowtc, Value::wide("100.0"));
        s->set(triggertc, Value::wide(type == STAGE_DVS ? "0.020" : ""));
        s->set(triggerch, Value::integer(type == STAGE_DVS ? 2 : 0));
        s->set(timeouttc, Value::wide(""));
        s->set(timeoutch, Value::integer(0));
        s->set(timeoutcb, Value::boolean(true));
        s->set(looprb, Value::integer(1));
        return s;
    };
    return Value::list({stage(STAGE_DVS), stage(STAGE_DDI)});
}

std::vector<std::string> setupProblems(const std::string& name, const std::string& imc,
                                       const Value::List& stages) {
    std::vector<std::string> problems;
    if (stages.empty()) problems.push_back("The test has no stage: it needs one or more.");
    if (stages.size() > MAX_STAGES) {
        problems.push_back("The test has " + std::to_string(stages.size()) +
                           " stages: it cannot have more than 20.");
    }
    for (std::size_t i = 0; i < stages.size(); ++i) {
        for (const auto& p : stageProblems(*stages[i]))
            problems.push_back("Stage " + std::to_string(i + 1) + ": " + p);
    }
    if (name.empty()) problems.push_back("The test name is empty.");
    if (name.size() > stagetext::kNameMaxLength) {
        problems.push_back("The test name is longer than 20 characters.");
    }
    if (!imcValid(imc)) {
        problems.push_back("The initial moisture content \"" + imc +
                           "\" must be empty or a number from 0 to 100.");
    }
    if (auto refused = checkLeavePage(stages, name)) problems.push_back(refused->text);
    return problems;
}

}  // namespace hyx
