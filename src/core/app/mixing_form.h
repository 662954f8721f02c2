// The dry-ingredient mixing calculators (chi and DLP method) as a form over a list: the add
// dialog's fields (name, file, aw, mass) are judged into a listed ingredient, and Calculate
// takes the list. The window keeps the list and draws; `hyxtool calc mixing-chi|mixing-dlp`
// judges its ingredient arguments and calculates alike.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/tool_form.h"

namespace hyx {
struct IsothermFileData;
}

namespace hyx::app {

enum class MixingMethod { Chi, Dlp };

// An ingredient as the list holds it: its typed values and its read isotherm file.
struct MixingRow {
    std::string name, file;
    double aw = 0, mass = 0, initialMc = 0;
    std::shared_ptr<const IsothermFileData> iso;
};

// An ingredient judged: the row, or why not (failure.field names the dialog's field).
struct MixingEntry {
    std::optional<MixingRow> row;
    std::optional<FormFailure> failure;
};

class MixingForm {
public:
    explicit MixingForm(MixingMethod m) : method_(m) {}
    MixingMethod method() const { return method_; }
    // "Chi" or "DLP".
    std::string methodName() const;
    std::string logTitle() const { return methodName() + " Mixing"; }

    // The add dialog's fields, in their order: name, file, aw, mass.
    static std::vector<FormField> ingredientFields();
    // The list's cells of a row: name, file, initial aw, initial moisture, mass.
    static std::vector<std::string> cells(const MixingRow& r);

    // Judges the dialog's fields in order (name, file, initial aw, mass), then reads the file
    // and computes the initial moisture, then refuses a name that belongs to another row than
    // editing. An initial aw outside (0, 1) has no chi or DLP value and is refused.
    MixingEntry ingredient(const FormValues& values, const std::vector<MixingRow>& rows,
                           const MixingRow* editing = nullptr) const;

    // Calculate over the list: values "final_aw" and "final_mc.<i>" (texts as shown); data
    // aw, X (chi), M, fractions, B (DLP), initial_mc, final_mc, s and b (chi), names; series
    // "isotherm.<i>.x|y" (aw, moisture), "chi.<i>.x|y" (chi method: chi, moisture of the rows
    // its lines fit) and "combined.x|y" (DLP method: the combined curve).
    FormOutcome calculate(const std::vector<MixingRow>& rows, const CalcLog* log) const;

private:
    MixingMethod method_;
};

}  // namespace hyx::app
