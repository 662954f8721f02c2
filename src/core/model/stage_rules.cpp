#include "model/stage_rules.h"

#include <cstdio>

#include "model/stage_config.h"

namespace hyx {

namespace {

using namespace stagekey;

std::string formatLimit(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

bool inRange(std::optional<double> v, StageRange r) {
    return v && *v >= r.low && *v <= r.high;
}

// Why the stage cannot be checked at all (values of the wrong kind), or empty.
std::string shapeProblem(const Value& stage) {
    try {
        checkStageShape(stage, 1);
        return {};
    } catch (const StageError& e) {
        return e.what();
    }
}

}  // namespace

const std::vector<StageFieldRule>& stageFieldRules() {
    static const std::vector<StageFieldRule> rules = {
        {starttc, startcb, "Start (aw):", 0.03, 0.95,
         "Initial water activity used at the start of the stage between 0.03 and 0.95 aw.", true,
         true},
        {finaltc, finalcb, "Final (aw):", 0.03, 0.95,
         "Final water activity used at the end of the stage between 0.03 and 0.95 aw.", true, true},
        {temperaturetc, temperaturecb, "Temperature (\u00b0C):", 10.0, 60.0,
         "Constant temperature at which the test is performed  between 15.0\u00b0 C and 60.0\u00b0 "
         "C.",
         true, true},
        {resolutiontc, "", "Resolution (aw):", 0.001, 1.0,
         "Target water activity change between data points in range 0.003 and 1.000 aw.", true,
         false},
        {flowtc, "", "Flow (ml/min):", 10.0, 163.0,
         "Rate at which desiccated or saturated air is mixed with the sample between 10 and 600 "
         "ml/min.",
         true, false},
        {steptc, "", "Step (aw):", 0.003, 1.0,
         "After weight is equilibrated, the current humidity is incremented/decremented by this "
         "step in range 0.003 and 1.000 aw.",
         false, true},
        {triggertc, triggercb, "Trigger (%/hr):", 0.001, 0.1,
         "Once a weight has achieved the specified stability the humidity is then incremented.",
         false, true},
        {timeouttc, timeoutcb, "Timeout:", 5.0, 59.0,
         "Maximum time allowed for one sorption between 5 minutes and 30 days.", true, true},
    };
    return rules;
}

const StageFieldRule* stageFieldRule(std::string_view key) {
    for (const auto& r : stageFieldRules()) {
        if (r.key == key) return &r;
    }
    return nullptr;
}

StageRange timeoutRange(int unit) {
    switch (unit) {
        case 1:
            return {1.0, 23.0};
        case 2:
            return {1.0, 30.0};
        default:
            return {5.0, 59.0};
    }
}

StageRange fieldRange(const StageFieldRule& rule, int timeoutUnit) {
    if (rule.key == timeouttc) return timeoutRange(timeoutUnit);
    return {rule.low, rule.high};
}

bool fieldUsed(const StageFieldRule& rule, int stageType) {
    return stageType == STAGE_DVS ? rule.dvs : rule.ddi;
}

bool fieldShowsRed(const StageFieldRule& rule, std::string_view text, int timeoutUnit) {
    if (text.empty()) return false;
    return !inRange(parseStageNumber(text), fieldRange(rule, timeoutUnit));
}

bool fieldCounts(const Value& stage, const StageFieldRule& rule) {
    if (!fieldUsed(rule, stageInt(stage, stagetype))) return false;
    if (!rule.checkKey.empty() && stageFlag(stage, rule.checkKey)) return false;
    if (rule.key == triggertc && triggerEvents(stage) == 0) return false;
    return true;
}

std::string shownText(const Value& stage, const StageFieldRule& rule) {
    if (!rule.checkKey.empty() && stageFlag(stage, rule.checkKey)) return {};
    if (rule.key == triggertc && triggerEvents(stage) == 0) return {};
    return stageText(stage, rule.key);
}

std::vector<std::string> stageProblems(const Value& stage) {
    if (std::string shape = shapeProblem(stage); !shape.empty()) return {shape};
    std::vector<std::string> problems;
    const int unit = stageInt(stage, timeoutch);
    for (const auto& rule : stageFieldRules()) {
        if (!fieldCounts(stage, rule)) continue;
        const std::string text = stageText(stage, rule.key);
        const StageRange range = fieldRange(rule, unit);
        if (inRange(parseStageNumber(text), range)) continue;
        std::string label(rule.label);
        if (rule.key == timeouttc) {
            const int u = unit >= 0 && unit <= 2 ? unit : 0;
            label = "Timeout (" + std::string(stagetext::kTimeoutUnits[u]) + "):";
        }
        problems.push_back("\"" + label + "\" must be a number from " + formatLimit(range.low) +
                           " to " + formatLimit(range.high) + ", not \"" + text + "\".");
    }
    return problems;
}

bool isValid(const Value& stage) {
    return stageProblems(stage).empty();
}

bool imcValid(std::string_view text) {
    if (text.empty()) return true;
    return inRange(parseStageNumber(text), {0.0, 100.0});
}

bool nextAllowed(std::string_view name, const Value::List& stages, std::string_view imc) {
    if (name.empty() || stages.empty() || !imcValid(imc)) return false;
    for (const auto& s : stages) {
        if (!s || !isValid(*s)) return false;
    }
    return true;
}

std::optional<StageMessage> checkLeavePage(const Value::List& stages, std::string_view name) {
    const StageFieldRule& timeout = *stageFieldRule(timeouttc);
    const StageFieldRule& trigger = *stageFieldRule(triggertc);
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const Value& s = *stages[i];
        if (!shapeProblem(s).empty() || stageInt(s, stagetype) != STAGE_DVS) continue;
        if (shownText(s, timeout).empty() && shownText(s, trigger).empty()) {
            char text[128];
            std::snprintf(text, sizeof text, stagetext::kIncompleteText, static_cast<int>(i + 1));
            return StageMessage{stagetext::kIncompleteTitle, text};
        }
    }
    if (name.find('*') != std::string_view::npos) {
        return StageMessage{stagetext::kIllegalNameTitle, stagetext::kIllegalNameText};
    }
    return std::nullopt;
}

bool numberKeyAcceptable(std::string_view text) {
    if (text.find(' ') != std::string_view::npos) return false;
    if (text.empty() || parseStageNumber(text)) return true;
    std::string completed(text);
    completed += '0';
    return parseStageNumber(completed).has_value();
}

namespace stagetext {
std::vector<std::string> triggerChoices() {
    std::vector<std::string> out{"Off", "1 event"};
    for (int i = 2; i <= 10; ++i) out.push_back(std::to_string(i) + " events");
    return out;
}
}  // namespace stagetext

}  // namespace hyx
