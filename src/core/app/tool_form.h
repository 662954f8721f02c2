// A tool form: the fields of a calculator window as texts keyed by name, checked and computed
// without a toolkit. The window binds its widgets to the keys and shows the outcome; `hyxtool
// calc` fills the same keys from its arguments and prints the outcome's numbers, so both judge
// and compute alike.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/calc_form.h"

namespace hyx::app {

// Field key -> text as typed (also the texts of choices and of result fields).
using FormValues = std::map<std::string, std::string>;

// A field of a form as a window shows it: key, label (without its colon), tool-tip, the text
// it starts with and, for a choice, its entries.
struct FormField {
    std::string key;
    std::string label;
    std::string tip;
    std::string value;
    std::vector<std::string> options = {};
};

// Why a Calculate stopped. field is the key of the field to mark (empty when the failure is
// not one field's); message is the text shown in the "Error" box; reason, when set, is what a
// command line says instead (the cause a box leaves to the run log).
struct FormFailure {
    std::string field;
    std::string message;
    std::string reason;
    // A failure of the input's content (a file that cannot be read or lacks what the tool
    // needs): the window also writes it to the run log.
    bool toRunLog = false;
};

struct FormOutcome {
    // Every field's text after the calculation (fields checked are rewritten in their format;
    // result fields hold the new results). The window writes back what changed.
    FormValues values;
    std::optional<FormFailure> failure;
    // The result's numbers, unrounded, for the command line. A failure after the numbers were
    // computed (they cannot be shown: not finite) keeps them here; the command line prints them
    // with non-finite ones as null, where the window shows the failure.
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    // Curves for the window's charts, by name (x and y series of equal length).
    std::map<std::string, std::vector<double>> series;
    bool ok() const { return !failure; }
};

// One Calculate: checks fields in the form's order and stops at the first rejection (later
// checks give nothing and change nothing).
class FormRun {
public:
    explicit FormRun(FormValues values) { outcome_.values = std::move(values); }

    const std::string& value(const std::string& key) const;
    void set(const std::string& key, std::string text) { outcome_.values[key] = std::move(text); }
    // The field's number when its check accepts it; with decimals >= 0 the field is rewritten
    // in that format. Nothing after a rejection.
    std::optional<double> number(const std::string& key, FieldCheck check, int decimals = -1);
    // As number(), 0 once the run has stopped, for a list of checks written one after another.
    double operator()(const std::string& key, FieldCheck check, int decimals = -1) {
        return number(key, check, decimals).value_or(0);
    }
    std::optional<std::string> text(const std::string& key, FieldCheck check);
    // Stops the run with a message (not one field's unless a field is named).
    void fail(std::string message, std::string field = {}, std::string reason = {});
    // Stops the run with a failure of the input's content (also for the run log).
    void failContent(std::string message, std::string reason = {});
    std::map<std::string, std::vector<double>>& series() { return outcome_.series; }
    bool ok() const { return !outcome_.failure; }
    std::optional<FormFailure>& failure() { return outcome_.failure; }

    nlohmann::ordered_json& data() { return outcome_.data; }
    FormOutcome finish() && { return std::move(outcome_); }

private:
    FormOutcome outcome_;
};

// A calculator or isotherm tool, headless. log is the calculation log, or null for a caller
// that keeps none (the command line).
class ToolForm {
public:
    virtual ~ToolForm() = default;
    // The log title written when the window opens.
    virtual std::string logTitle() const = 0;
    // Every field's text at opening (choices at their first entry).
    virtual FormValues defaults() const = 0;
    virtual FormOutcome calculate(const FormValues& values, const CalcLog* log) const = 0;
};

}  // namespace hyx::app
