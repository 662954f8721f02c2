#include "comm/stage_codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "comm/serial_comm.h"

namespace hyx {

namespace {

std::optional<double> toReal(const std::string& text) {
    std::string t = trim(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long> toInteger(const std::string& text) {
    std::string t = trim(text);
    long v = 0;
    const char* b = t.data();
    const char* e = b + t.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e || t.empty()) return std::nullopt;
    return v;
}

bool flag(const Value& stage, std::string_view key) {
    auto v = stage.get(key);
    if (!v || v->isNone()) return false;
    return v->asInt() != 0;
}

long integer(const Value& stage, std::string_view key) {
    auto v = stage.get(key);
    if (!v || v->isNone()) throw ValueError("The stage has no '" + std::string(key) + "'");
    if (v->isText()) {
        auto i = toInteger(v->asText());
        if (!i) throw ValueError("The stage's '" + std::string(key) + "' is not a whole number");
        return *i;
    }
    return static_cast<long>(v->asInt());
}

std::string text(const Value& stage, std::string_view key) {
    auto v = stage.get(key);
    if (!v || v->isNone()) throw ValueError("The stage has no '" + std::string(key) + "'");
    if (v->isText()) return v->asText();
    return formatReal(v->asDouble());
}

bool isMinusOne(const std::string& field) {
    auto v = toReal(field);
    return v && *v == -1.0;
}

}  // namespace

std::string formatQuotient(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.12g", v);
    std::string s = buf;
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

std::string encodename(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c == ' ')
            c = '_';
        else if (c == '\0')
            c = '*';
        else if (c == ',')
            c = '`';
    }
    return out;
}

std::string decodename(const std::string& wire) {
    std::string out = wire;
    for (char& c : out) {
        if (c == '_')
            c = ' ';
        else if (c == '*')
            c = '\0';
        else if (c == '`')
            c = ',';
    }
    return out;
}

std::string formatReal(double value) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, p);
    if (s.find_first_of(".eEni") == std::string::npos) s += ".0";
    return s;
}

std::array<std::string, 8> encodeStage(const Value& stage) {
    std::array<std::string, 8> f;
    long stagetype = integer(stage, "stagetype");
    bool dvs = stagetype == 1;
    bool startcb = flag(stage, "startcb");
    bool finalcb = flag(stage, "finalcb");
    f[1] = startcb ? "-1" : text(stage, "starttc");
    f[2] = finalcb ? "-1" : text(stage, "finaltc");
    f[3] = flag(stage, "temperaturecb") ? "-1" : text(stage, "temperaturetc");

    long triggerch = integer(stage, "triggerch");
    std::string trigger = "-1";
    if (triggerch == 0) {
        f[7] = "-1";
    } else {
        f[7] = std::to_string(triggerch);
        trigger = text(stage, "triggertc");
    }
    if (dvs) {
        f[4] = text(stage, "steptc");
        f[6] = trigger;
    } else {
        f[4] = text(stage, "resolutiontc");
        f[6] = text(stage, "flowtc");
    }

    bool hasTimeout = !flag(stage, "timeoutcb");
    if (hasTimeout) {
        std::string t = text(stage, "timeouttc");
        auto v = toReal(t);
        if (!v) throw CommError("The stage time-out '" + t + "' is not a number.");
        long unit = integer(stage, "timeoutch");
        double mult = unit == 1 ? 3600.0 : unit == 2 ? 86400.0 : 60.0;
        f[5] = formatReal(*v * mult);
    } else {
        f[5] = "-1";
    }

    long bits = 256 * stagetype + 4096;
    if (hasTimeout) bits += 512;
    if (dvs && !isMinusOne(f[6]) && !isMinusOne(f[7])) bits += 1024;
    bits += 2048 * integer(stage, "looprb");
    if (startcb) bits += 8192;
    if (finalcb) bits += 16384;
    f[0] = std::to_string(bits);
    return f;
}

ValuePtr decodeStage(const std::vector<std::string>& fields) {
    if (fields.size() != 8) {
        throw CommError("The instrument sent a stage with " + std::to_string(fields.size()) +
                        " fields instead of 8.");
    }
    auto bits = toInteger(fields[0]);
    if (!bits) throw CommError("The instrument sent an unreadable stage type '" + fields[0] + "'.");
    auto stage = Value::map();
    long stagetype = (*bits >> 8) & 1;
    stage->set("stagetype", Value::integer(stagetype));
    auto trig = toInteger(fields[7]);
    stage->set("triggerch", Value::integer(!trig || *trig == -1 ? 0 : *trig));

    std::string triggertc;
    if (stagetype == 1) {
        stage->set("steptc", Value::text(fields[4]));
        triggertc = fields[6];
        stage->set("flowtc", Value::text("100.0"));
        stage->set("resolutiontc", Value::text("0.01"));
    } else {
        stage->set("resolutiontc", Value::text(fields[4]));
        stage->set("flowtc", Value::text(fields[6]));
        stage->set("steptc", Value::text("0.1"));
        triggertc = "0.01";
    }

    double t = toReal(fields[5]).value_or(300.0);
    std::string timeouttc = "5";
    long unit = 0;
    bool timeoutcb = false;
    if (t >= 300 && t <= 3540) {
        timeouttc = formatQuotient(t / 60);
    } else if (t >= 3600 && t <= 82800) {
        timeouttc = formatQuotient(t / 3600);
        unit = 1;
    } else if (t >= 86400 && t <= 2592000) {
        timeouttc = formatQuotient(t / 86400);
        unit = 2;
    } else if (std::trunc(t) == -1) {
        timeouttc.clear();
        timeoutcb = true;
    }
    stage->set("timeouttc", Value::text(timeouttc));
    stage->set("timeoutch", Value::integer(unit));
    stage->set("timeoutcb", Value::boolean(timeoutcb));
    stage->set("looprb", Value::integer((*bits >> 11) & 1));

    struct Checked {
        const char* valueKey;
        const char* boxKey;
        std::string value;
    };
    Checked checked[] = {{"finaltc", "finalcb", fields[2]},
                         {"triggertc", "triggercb", triggertc},
                         {"starttc", "startcb", fields[1]},
                         {"temperaturetc", "temperaturecb", fields[3]}};
    for (auto& c : checked) {
        auto v = toReal(c.value);
        bool negative = v && *v < 0;
        stage->set(c.boxKey, Value::boolean(negative));
        stage->set(c.valueKey, Value::text(negative ? std::string() : c.value));
    }
    return stage;
}

std::string rawStageToString(long bitField) {
    return (bitField >> 8) & 1 ? "DVS" : "DDI";
}

std::optional<std::vector<int>> parseFirmwareVersion(const std::string& versionAnswer) {
    auto words = splitWords(versionAnswer);
    if (words.size() < 2) return std::nullopt;
    std::vector<int> parts;
    std::size_t start = 0;
    const std::string& w = words[1];
    while (start <= w.size()) {
        auto dot = w.find('.', start);
        std::string piece =
            w.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        auto v = toInteger(piece);
        if (!v || piece.empty() || piece[0] == '+' || piece[0] == '-') return std::nullopt;
        parts.push_back(static_cast<int>(*v));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

bool versionAtLeast(const std::vector<int>& version, const std::vector<int>& minimum) {
    return !std::lexicographical_compare(version.begin(), version.end(), minimum.begin(),
                                         minimum.end());
}

}  // namespace hyx
