// The recipe calculators as forms over their ingredient lists: Ross (the recipe's aw is the
// product of its parts' aw) and Grover (every row carries the recipe's water; the aw from the
// sum of the rows' sucrose equivalents). Each judges its add dialog's fields into a row and
// calculates the list; the windows keep the lists, `hyxtool calc ross|grover-recipe` builds the
// same rows from its arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/tool_form.h"

namespace hyx::app {

// A Ross ingredient: amounts in grams.
struct RossRecipeRow {
    std::string name, source;
    double solid = 0, water = 0, aw = 0;
};

class RossRecipeForm {
public:
    static std::string logTitle() { return "Ross Recipe"; }
    // The add dialog: name, source, solid_unit, solid, water_unit, water, aw.
    static std::vector<FormField> ingredientFields();
    // Checks solid, water and aw in that order; pounds become grams.
    static std::optional<RossRecipeRow> ingredient(const FormValues& values,
                                                   std::optional<FormFailure>& failure);
    // Ingredient, g solid, g water, water/solid ("N/A" for no solid), aw, source.
    static std::vector<std::string> cells(const RossRecipeRow& r);
    // Value "total" (three decimals); data aw. No rows: "Please enter data to calculate".
    static FormOutcome calculate(const std::vector<RossRecipeRow>& rows, const CalcLog* log);
};

// A Grover recipe row as computed when it is added.
struct GroverRecipeLine {
    std::string name;
    double solid = 0, water = 0;  // g
    double ws = 0, ei = 0, e0 = 0, aw = 0;
};

class GroverRecipeForm {
public:
    static std::string logTitle() { return "Grover Recipe"; }
    // The add dialog: name (a choice of the Grover ingredients), solid_unit, solid, water_unit,
    // water.
    static std::vector<FormField> ingredientFields();
    // Checks solid, then water; zero solid or water would divide by zero and is refused.
    static std::optional<GroverRecipeLine> ingredient(const FormValues& values,
                                                      std::optional<FormFailure>& failure);
    // Ingredient, solid, water, water/solid, Ei, E0, aw.
    static std::vector<std::string> cells(const GroverRecipeLine& r);
    // Values solid, water, ws, e0 and aw (three decimals, "N/A" when they cannot be computed;
    // empty for no rows, which is refused); data rows, solid, water, ws, E0, aw.
    static FormOutcome calculate(const std::vector<GroverRecipeLine>& rows, const CalcLog* log);
};

}  // namespace hyx::app
