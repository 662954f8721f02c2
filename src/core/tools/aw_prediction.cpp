#include "tools/aw_prediction.h"

#include <algorithm>
#include <cmath>

#include "tools/linear_regression.h"
#include "tools/shown_decimals.h"

namespace hyx {

namespace {

namespace units = prediction_units;
namespace msg = prediction_messages;

template <typename Entry>
const Entry* findByName(const std::vector<Entry>& table, std::string_view name) {
    for (const Entry& e : table)
        if (name == e.name) return &e;
    return nullptr;
}

template <typename Entry>
std::vector<std::string> sortedNames(const std::vector<Entry>& table) {
    std::vector<std::string> names;
    for (const Entry& e : table) names.emplace_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

double predictionGrams(double amount, MassUnit unit) {
    return unit == MassUnit::Pounds ? amount * units::predictionLbsToGrams : amount;
}

double recipeGrams(double amount, MassUnit unit) {
    return unit == MassUnit::Pounds ? amount / units::recipeGramsPerLbsDivisor : amount;
}

void setAmounts(SoluteAmount& out, double grams, double gramsPerMole, double waterGrams) {
    out.grams = grams;
    out.kilograms = grams / 1000.0;
    out.pounds = units::kgToLbs * out.kilograms;
    out.molal = grams / gramsPerMole / (waterGrams / 1000.0);
}

}  // namespace

const std::vector<GroverIngredient>& groverIngredients() {
    static const std::vector<GroverIngredient> table{
        {"Fat", 0.0},          {"Starch", 0.8},          {"Gums", 0.8},
        {"Pectin", 0.8},       {"Sucrose", 1.0},         {"Lactose", 1.0},
        {"Invert Sugar", 1.3}, {"Protein", 1.3},         {"Acids", 2.5},
        {"Glycerol", 4.0},     {"Sodium Chloride", 9.0},
    };
    return table;
}

const std::vector<NorrishHumectant>& norrishHumectants() {
    static const std::vector<NorrishHumectant> table{
        {"PEG 600", -56, 62.0682},
        {"PEG 400", -26.6, 62.0682},
        {"Lactose", -10.2, 342.2992},
        {"Lactulose", -8, 342.2992},
        {"Sucrose", -6.47, 342.2992},
        {"Citric Acid", -6.17, 192.125},
        {"Tartaric Acid", -4.68, 150.0878},
        {"Maltose", -4.54, 342.2992},
        {"a-Aminobutyric Acid", -2.59, 103.1206},
        {"Alanine", -2.52, 89.0938},
        {"Mannose", -2.28, 180.1572},
        {"Dextrose", -2.25, 180.1572},
        {"Galactose", -2.24, 180.1572},
        {"Fructose", -2.15, 180.1572},
        {"Malic Acid", -1.82, 134.0884},
        {"Sorbitol", -1.65, 182.173},
        {"Xylose", -1.54, 150.131},
        {"Glycerol", -1.16, 92.0944},
        {"Propylene Glycol", -1, 76.095},
        {"Mannitol", -0.91, 182.173},
        {"Glycine", 0.87, 75.067},
        {"Lactic Acid", 1.59, 90.0786},
    };
    return table;
}

const GroverIngredient* findGroverIngredient(std::string_view name) {
    return findByName(groverIngredients(), name);
}

const NorrishHumectant* findNorrishHumectant(std::string_view name) {
    return findByName(norrishHumectants(), name);
}

std::vector<std::string> groverNames() {
    return sortedNames(groverIngredients());
}

std::vector<std::string> norrishNames() {
    return sortedNames(norrishHumectants());
}

double groverAw(double e0) {
    return 1.04 - 0.1 * e0 + 0.0045 * e0 * e0;
}

double groverE0FromAw(double a) {
    const double a2 = a * a, a3 = a2 * a, a4 = a3 * a, a5 = a4 * a;
    return -975.08 * a5 + 3909.1 * a4 - 6225.1 * a3 + 4933.4 * a2 - 1964.3 * a + 322.34;
}

NorrishResult norrishAw(double waterGrams, double soluteGrams, const NorrishHumectant& h) {
    const double nw = waterGrams / units::waterMolarMass;
    const double ns = soluteGrams / h.molecularWeight;
    NorrishResult r;
    r.xw = nw / (nw + ns);
    r.xs = 1.0 - r.xw;
    r.aw = r.xw * std::exp(h.k * r.xs * r.xs);
    return r;
}

GroverPrediction predictGrover(const GroverIngredient& ingredient, double solid, MassUnit solidUnit,
                               double water, MassUnit waterUnit) {
    GroverPrediction p;
    p.e0 = ingredient.ei * predictionGrams(solid, solidUnit) / predictionGrams(water, waterUnit);
    p.aw = groverAw(p.e0);
    return p;
}

NorrishResult predictNorrish(const NorrishHumectant& humectant, double solid, MassUnit solidUnit,
                             double water, MassUnit waterUnit) {
    return norrishAw(predictionGrams(water, waterUnit), predictionGrams(solid, solidUnit),
                     humectant);
}

double amountIn(const SoluteAmount& amount, SoluteUnit unit) {
    switch (unit) {
        case SoluteUnit::Grams:
            return amount.grams;
        case SoluteUnit::Kilograms:
            return amount.kilograms;
        case SoluteUnit::Pounds:
            return amount.pounds;
        case SoluteUnit::Molal:
            return amount.molal;
    }
    return amount.grams;
}

SoluteAmount groverSoluteToAdd(const GroverIngredient& ingredient, double water, MassUnit waterUnit,
                               double awCurrent, double awDesired) {
    const double wg = waterUnit == MassUnit::Pounds ? water * units::groverAmountLbsToGrams : water;
    SoluteAmount out;
    out.a = awDesired / awCurrent;
    out.e0 = groverE0FromAw(out.a);
    // NaN fails every comparison, so an E0 that cannot be computed is refused explicitly.
    if (!std::isfinite(out.e0) || out.e0 > 10) throw PredictionError(msg::groverInvalid);
    const double s = wg * out.e0 / ingredient.ei;
    if (!std::isfinite(s)) throw PredictionError(msg::groverInvalid);
    if (s < 0) return out;  // nothing to add: the amounts stay 0
    const double waterGrams =
        waterUnit == MassUnit::Pounds ? water * units::formulaLbsToGrams : water;
    setAmounts(out, s, out.e0, waterGrams);
    return out;
}

std::vector<double> norrishSoluteGrid() {
    std::vector<double> grid;
    grid.reserve(989);
    for (int i = 0; i < 989; ++i) grid.push_back(std::round((0.0055 + i * 0.0005) * 1e4) / 1e4);
    return grid;
}

SoluteAmount norrishSoluteToAdd(const NorrishHumectant& humectant, double water, MassUnit waterUnit,
                                double awCurrent, double awDesired) {
    const double waterLbs = waterUnit == MassUnit::Grams ? water * units::norrishGramsToLbs : water;
    SoluteAmount out;
    out.a = awDesired / awCurrent;
    out.e0 = std::nan("");
    if (awCurrent < 0.6 || awDesired < 0.6 || out.a < 0.6) throw PredictionError(msg::norrishLowAw);
    const double waterGrams = units::formulaLbsToGrams * waterLbs;
    std::vector<double> aws, grams;
    for (double lbs : norrishSoluteGrid()) {
        const double soluteGrams = units::formulaLbsToGrams * lbs;
        const double aw = norrishAw(waterGrams, soluteGrams, humectant).aw;
        if (aw < 0.6) continue;
        aws.push_back(aw);
        grams.push_back(soluteGrams);
    }
    const LinearFit fit = linearRegression(aws, grams);
    const double s = out.a * fit.slope + fit.intercept;
    // An amount that cannot be computed (too few grid points above 0.6) is no amount either.
    if (!(s >= 0) || !std::isfinite(s)) throw PredictionError(msg::negativeResult);
    setAmounts(out, s, humectant.molecularWeight, waterGrams);
    return out;
}

GroverRecipeRow groverRecipeRow(const GroverIngredient& ingredient, double solid,
                                MassUnit solidUnit, double water, MassUnit waterUnit) {
    GroverRecipeRow row;
    row.name = ingredient.name;
    row.solid = recipeGrams(solid, solidUnit);
    row.water = recipeGrams(water, waterUnit);
    row.ws = row.water / row.solid;
    row.ei = ingredient.ei;
    row.e0 = row.ei / row.ws;
    row.aw = groverAw(row.e0);
    return row;
}

GroverRecipeTotals groverRecipeTotals(const std::vector<GroverRecipeRow>& rows) {
    if (rows.empty()) throw PredictionError(msg::enterData);
    GroverRecipeTotals t;
    for (const auto& row : rows) {
        t.solid += roundedAsShown(row.solid, 3);
        t.e0 += roundedAsShown(row.e0, 3);
    }
    t.water = roundedAsShown(rows.back().water, 3);
    t.ws = t.water / t.solid;
    t.aw = groverAw(t.e0);
    return t;
}

double rossAw(const std::vector<double>& aws) {
    if (aws.empty()) throw PredictionError(msg::enterData);
    double product = 1.0;
    for (double aw : aws) product *= roundedAsShown(aw, 3);
    return product;
}

}  // namespace hyx
