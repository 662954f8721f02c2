// Water activity prediction: Grover's relation (sucrose equivalents), Norrish's relation (mole
// fractions of a two-component solution) and Ross's (the aw of a mixture is the product of the
// aw of its parts), with the humectant tables and the amount-to-add calculations built on them.
// Masses are in grams unless a unit says pounds; every unit factor is applied exactly where the
// calculators apply it, so the same input gives the same digits as the windows.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"

namespace hyx {

// A calculation that cannot give a result; the message is shown to the user as it stands.
class PredictionError : public HyxError {
public:
    using HyxError::HyxError;
};

namespace prediction_messages {
inline constexpr const char* groverInvalid = "Invalid input: Unable to calculate";
inline constexpr const char* norrishLowAw =
    "Water activity is lower than 0.6, unable to accurately calculate Humectant to add.";
inline constexpr const char* negativeResult = "Negative result. Please check your data values.";
inline constexpr const char* enterData = "Please enter data to calculate";
}  // namespace prediction_messages

// Unit factors, each used only where its name says.
namespace prediction_units {
inline constexpr double predictionLbsToGrams = 453.6;          // prediction windows
inline constexpr double recipeGramsPerLbsDivisor = 0.0022046;  // recipes: grams = lbs / this
inline constexpr double groverAmountLbsToGrams = 453.592;      // Grover amount window, water
inline constexpr double formulaLbsToGrams = 453.59237;         // amount formulas
inline constexpr double norrishGramsToLbs = 0.00220462;        // Norrish amount window, water
inline constexpr double kgToLbs = 2.20462262185;               // results
inline constexpr double waterMolarMass = 18.02;                // g/mol
}  // namespace prediction_units

enum class MassUnit { Grams, Pounds };

struct GroverIngredient {
    const char* name;
    double ei;  // sucrose equivalents
};

struct NorrishHumectant {
    const char* name;
    double k;
    double molecularWeight;  // g/mol
};

// The tables in their defining order.
const std::vector<GroverIngredient>& groverIngredients();
const std::vector<NorrishHumectant>& norrishHumectants();
// Lookup by exact name; nullptr when the name is not in the table.
const GroverIngredient* findGroverIngredient(std::string_view name);
const NorrishHumectant* findNorrishHumectant(std::string_view name);
// Names as the choice lists show them: plain character order (upper case before lower case).
std::vector<std::string> groverNames();
std::vector<std::string> norrishNames();

// aw = 1.04 - 0.1 E0 + 0.0045 E0^2.
double groverAw(double e0);
// E0 of a humectant water activity a: the fifth-degree inverse of Grover's relation.
double groverE0FromAw(double a);

struct NorrishResult {
    double xw = 0;  // mole fraction of water
    double xs = 0;  // mole fraction of solute
    double aw = 0;
};
// aw = Xw exp(K Xs^2), water moles from 18.02 g/mol.
NorrishResult norrishAw(double waterGrams, double soluteGrams, const NorrishHumectant& h);

struct GroverPrediction {
    double e0 = 0;
    double aw = 0;
};
// One humectant in water; pounds become grams by x 453.6. Zero water gives non-finite values.
GroverPrediction predictGrover(const GroverIngredient& ingredient, double solid, MassUnit solidUnit,
                               double water, MassUnit waterUnit);
NorrishResult predictNorrish(const NorrishHumectant& humectant, double solid, MassUnit solidUnit,
                             double water, MassUnit waterUnit);

// Humectant to add to bring a product from its current to a desired aw.
struct SoluteAmount {
    double a = 0;   // humectant aw: desired / current
    double e0 = 0;  // Grover only
    double grams = 0;
    double kilograms = 0;
    double pounds = 0;
    double molal = 0;
};
// The units the amount windows show a result in.
enum class SoluteUnit { Grams, Kilograms, Pounds, Molal };
double amountIn(const SoluteAmount& amount, SoluteUnit unit);

// Grover: E0 from a by the inverse relation; refused (PredictionError groverInvalid) when E0 is
// above 10 or cannot be computed, and for an ingredient that lowers nothing (Ei 0). A negative
// amount gives all four amounts 0.
SoluteAmount groverSoluteToAdd(const GroverIngredient& ingredient, double water, MassUnit waterUnit,
                               double awCurrent, double awDesired);
// Norrish: the solute grams needed, from a regression of grams on aw over a grid of amounts.
// Refused with norrishLowAw when the current aw, the desired aw or a is below 0.6, and with
// negativeResult when the amount is negative or cannot be computed.
SoluteAmount norrishSoluteToAdd(const NorrishHumectant& humectant, double water, MassUnit waterUnit,
                                double awCurrent, double awDesired);
// The grid of solute amounts (pounds) the Norrish regression runs over: 0.0055 to 0.4995.
std::vector<double> norrishSoluteGrid();

// Grover recipe: every row carries the recipe's water.
struct GroverRecipeRow {
    std::string name;
    double solid = 0;  // g
    double water = 0;  // g
    double ws = 0;     // water / solid, g/g
    double ei = 0;
    double e0 = 0;
    double aw = 0;
};
struct GroverRecipeTotals {
    double solid = 0, water = 0, ws = 0, e0 = 0, aw = 0;
};
// A row from amounts as typed; pounds become grams by / 0.0022046.
GroverRecipeRow groverRecipeRow(const GroverIngredient& ingredient, double solid,
                                MassUnit solidUnit, double water, MassUnit waterUnit);
// Totals from the rows' three-decimal values: the solid and E0 columns summed, the water of
// the last row. Throws PredictionError enterData for no rows.
GroverRecipeTotals groverRecipeTotals(const std::vector<GroverRecipeRow>& rows);

// Ross: the product of the parts' aw, each taken with three decimals. Throws PredictionError
// enterData for no parts.
double rossAw(const std::vector<double>& aws);

}  // namespace hyx
