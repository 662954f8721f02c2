#include "model/stage_config.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "model/object_stream.h"

namespace hyx {

namespace {

// The three constructor references of a set-up file. Readers ignore their texts.
constexpr const char* kRebuildModule = "copy_reg";
constexpr const char* kRebuildName = "_reconstructor";
constexpr const char* kStagesModule = "hygrana.stages";
constexpr const char* kStagesName = "Stages";
constexpr const char* kListModule = "__builtin__";
constexpr const char* kListName = "list";

bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

ValuePtr emptyExtraData() {
    return TestSetup{}.toExtraData();
}

}  // namespace

ValuePtr newStage() {
    using namespace stagekey;
    ValuePtr s = Value::map();
    s->set(stagetype, Value::integer(STAGE_DDI));
    s->set(starttc, Value::wide(""));
    s->set(startcb, Value::boolean(true));
    s->set(finaltc, Value::wide("0.70"));
    s->set(finalcb, Value::boolean(false));
    s->set(temperaturetc, Value::wide("25.0"));
    s->set(temperaturecb, Value::boolean(false));
    s->set(resolutiontc, Value::wide("0.01"));
    s->set(flowtc, Value::wide("100.0"));
    s->set(steptc, Value::wide("0.10"));
    s->set(triggertc, Value::wide(""));
    s->set(triggerch, Value::integer(0));
    s->set(timeouttc, Value::wide(""));
    s->set(timeoutch, Value::integer(0));
    s->set(timeoutcb, Value::boolean(true));
    s->set(looprb, Value::integer(0));
    return s;
}

std::string stageText(const Value& stage, std::string_view k) {
    const ValuePtr v = stage.get(k);
    if (!v || v->isNone()) return {};
    if (v->isText()) return v->asText();
    throw StageError("The stage value \"" + std::string(k) + "\" is not a text.");
}

bool stageFlag(const Value& stage, std::string_view k) {
    const ValuePtr v = stage.get(k);
    if (!v || v->isNone()) return false;
    if (v->kind() == Kind::Bool || v->kind() == Kind::Int) return v->asInt() != 0;
    throw StageError("The stage value \"" + std::string(k) + "\" is not a truth value.");
}

int stageInt(const Value& stage, std::string_view k, int fallback) {
    const ValuePtr v = stage.get(k);
    if (!v || v->isNone()) return fallback;
    if (v->kind() == Kind::Bool || v->kind() == Kind::Int) return static_cast<int>(v->asInt());
    throw StageError("The stage value \"" + std::string(k) + "\" is not an integer.");
}

int triggerEvents(const Value& stage) {
    if (stage.has(stagekey::triggerch)) return stageInt(stage, stagekey::triggerch);
    if (stageFlag(stage, stagekey::triggercb)) return 0;
    return stageText(stage, stagekey::triggertc).empty() ? 0 : 1;
}

void checkStageShape(const Value& stage, std::size_t number) {
    const std::string which = "Stage " + std::to_string(number);
    if (stage.kind() != Kind::Map) throw StageError(which + " is not a stage description.");
    using namespace stagekey;
    static constexpr std::string_view texts[] = {starttc,      finaltc, temperaturetc, steptc,
                                                 resolutiontc, flowtc,  triggertc,     timeouttc};
    static constexpr std::string_view flags[] = {startcb, finalcb, temperaturecb, triggercb,
                                                 timeoutcb};
    static constexpr std::string_view ints[] = {stagetype, triggerch, timeoutch, looprb};
    auto bad = [&](std::string_view k, const char* what) {
        throw StageError(which + ": \"" + std::string(k) + "\" is not " + what + ".");
    };
    for (auto k : texts) {
        const ValuePtr v = stage.get(k);
        if (v && !v->isNone() && !v->isText()) bad(k, "a text");
    }
    for (auto k : flags) {
        const ValuePtr v = stage.get(k);
        if (v && !v->isNone() && v->kind() != Kind::Bool && v->kind() != Kind::Int) {
            bad(k, "a truth value");
        }
    }
    for (auto k : ints) {
        const ValuePtr v = stage.get(k);
        if (v && !v->isNone() && v->kind() != Kind::Bool && v->kind() != Kind::Int) {
            bad(k, "an integer");
        }
    }
}

std::optional<double> parseStageNumber(std::string_view text) {
    while (!text.empty() && isWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhite(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

ValuePtr TestSetup::toExtraData() const {
    ValuePtr m = Value::map();
    m->set("name", Value::wide(name));
    m->set("basis", Value::integer(basis));
    m->set("imc", Value::wide(imc));
    m->set("tare", tare ? Value::real(*tare) : Value::none());
    m->set("initWeight", initWeight ? Value::real(*initWeight) : Value::none());
    m->set("mode", Value::integer(mode));
    return m;
}

TestSetup TestSetup::fromExtraData(const Value& extraData) {
    TestSetup s;
    if (extraData.kind() != Kind::Map) return s;
    auto number = [&](std::string_view k) -> std::optional<double> {
        const ValuePtr v = extraData.get(k);
        if (v && v->isNumber()) return v->asDouble();
        return std::nullopt;
    };
    auto integer = [&](std::string_view k, int fallback) {
        const ValuePtr v = extraData.get(k);
        return v && (v->kind() == Kind::Int || v->kind() == Kind::Bool)
                   ? static_cast<int>(v->asInt())
                   : fallback;
    };
    if (const ValuePtr v = extraData.get("name"); v && v->isText()) s.name = v->asText();
    if (const ValuePtr v = extraData.get("imc"); v && v->isText()) s.imc = v->asText();
    s.basis = integer("basis", 0);
    s.mode = integer("mode", 0);
    s.tare = number("tare");
    s.initWeight = number("initWeight");
    return s;
}

Stages::Stages() : extraData(emptyExtraData()) {}

bool Stages::shiftup(std::size_t index) {
    if (index == 0 || index >= stages_.size()) return false;
    std::swap(stages_[index - 1], stages_[index]);
    return true;
}

bool Stages::shiftdown(std::size_t index) {
    if (index + 1 >= stages_.size()) return false;
    std::swap(stages_[index], stages_[index + 1]);
    return true;
}

std::vector<std::string> Stages::getList(std::optional<int> runningStage) const {
    auto shown = [](const Value& stage, std::string_view textKey, std::string_view flagKey) {
        if (stageFlag(stage, flagKey)) return std::string("current");
        const std::string text = stageText(stage, textKey);
        const auto number = parseStageNumber(text);
        if (!number) return text;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.3f", *number);
        return std::string(buf);
    };
    std::vector<std::string> labels;
    labels.reserve(stages_.size());
    for (std::size_t i = 0; i < stages_.size(); ++i) {
        const Value& stage = *stages_[i];
        const char* type = stageInt(stage, stagekey::stagetype) == STAGE_DVS ? "DVS" : "DDI";
        std::string label = std::to_string(i + 1) + ": " + type + ", " +
                            shown(stage, stagekey::starttc, stagekey::startcb) + " aw, " +
                            shown(stage, stagekey::finaltc, stagekey::finalcb) + " aw";
        if (runningStage && *runningStage >= 0) {
            const auto running = static_cast<std::size_t>(*runningStage);
            if (i == running) label += " (Running)";
            if (i < running) label += " (Completed)";
        }
        labels.push_back(std::move(label));
    }
    return labels;
}

ValuePtr Stages::toValue() const {
    ValuePtr state = Value::map();
    state->set("extraData", extraData ? extraData : emptyExtraData());
    ValuePtr args = Value::tuple({Value::global(kStagesModule, kStagesName),
                                  Value::global(kListModule, kListName), Value::list(stages_)});
    return Value::object(Value::global(kRebuildModule, kRebuildName), args, state);
}

Stages Stages::fromValue(const ValuePtr& value) {
    const StageError notConfig("The file is not a stage configuration.");
    if (!value || value->kind() != Kind::Object) throw notConfig;
    const ObjectData& obj = value->objectData();
    if (!obj.args || obj.args->kind() != Kind::Tuple || obj.args->items().size() < 3) {
        throw notConfig;
    }
    const ValuePtr& list = obj.args->items()[2];
    if (!list || list->kind() != Kind::List) throw notConfig;
    Stages result;
    result.stages_ = list->items();
    for (std::size_t i = 0; i < result.stages_.size(); ++i) {
        if (!result.stages_[i]) throw notConfig;
        checkStageShape(*result.stages_[i], i + 1);
    }
    if (obj.state) {
        if (obj.state->kind() != Kind::Map) throw notConfig;
        const ValuePtr extra = obj.state->get("extraData");
        if (extra && extra->kind() == Kind::Map) result.extraData = extra;
    }
    return result;
}

void Stages::save(const std::filesystem::path& path) const {
    writeObjectStreamFile(path, toValue(), LineEnd::LF);
}

void Stages::load(const std::filesystem::path& path) {
    ValuePtr value;
    try {
        value = readObjectStreamFile(path);
    } catch (const ObjectStreamError& e) {
        throw StageError("Cannot load the configuration " + path.string() + ": " + e.what());
    }
    try {
        *this = fromValue(value);
    } catch (const StageError& e) {
        throw StageError("Cannot load the configuration " + path.string() + ": " + e.what());
    }
}

}  // namespace hyx
