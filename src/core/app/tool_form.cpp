/*
 * Carries one calculation through its checks. The first failure is kept, and after it text() and
 * number() return nothing and rewrite no field. number() relies on text() for the check, and
 * rejections are recorded through fail().
 */
#include "app/tool_form.h"

namespace hyx::app {

const std::string& FormRun::value(const std::string& key) const {
    // Static because a reference to it is returned for a missing key.
    static const std::string none;
    auto it = outcome_.values.find(key);
    return it == outcome_.values.end() ? none : it->second;
}

std::optional<std::string> FormRun::text(const std::string& key, FieldCheck check) {
    if (!ok()) return std::nullopt;
    const std::string t = value(key);
    if (auto message = checkField(check, t)) {
        fail(*message, key);
        return std::nullopt;
    }
    return t;
}

std::optional<double> FormRun::number(const std::string& key, FieldCheck check, int decimals) {
    auto t = text(key, check);
    if (!t) return std::nullopt;
    // Needs a check that rejects each text fieldNumber cannot read.
    const double v = *fieldNumber(*t);
    if (decimals >= 0) set(key, fixed(v, decimals));
    return v;
}

void FormRun::fail(std::string message, std::string field, std::string reason) {
    if (!ok()) return;
    outcome_.failure = FormFailure{std::move(field), std::move(message), std::move(reason)};
}

void FormRun::failContent(std::string message, std::string reason) {
    if (!ok()) return;
    // fail() creates the failure that the next line flags.
    fail(std::move(message), {}, std::move(reason));
    outcome_.failure->toRunLog = true;
}

}  // namespace hyx::app
