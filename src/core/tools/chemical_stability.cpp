#include "tools/chemical_stability.h"

#include <algorithm>
#include <cmath>

#include "tools/linear_regression.h"
#include "tools/shown_decimals.h"

namespace hyx {

namespace {

namespace msg = stability_messages;

LinearFit regress(const StabilityCondition& c, KineticOrder order) {
    std::vector<double> y = c.amounts;
    if (order == KineticOrder::First)
        for (double& v : y) v = std::log(v);
    return linearRegression(c.times, y);
}

double halfLife(const StabilityCondition& c) {
    const double rc = std::fabs(regress(c, KineticOrder::First).slope);
    return std::fabs(std::log(100.0 / 50.0) / rc);
}

// The conditions of one water activity, in the order entered.
struct AwGroup {
    double aw = 0;
    std::vector<const StabilityCondition*> conditions;
};

std::vector<AwGroup> groupByAw(const std::vector<StabilityCondition>& conditions) {
    std::vector<AwGroup> groups;
    for (const auto& c : conditions) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const AwGroup& g) { return g.aw == c.aw; });
        if (it == groups.end()) {
            groups.push_back({c.aw, {}});
            it = groups.end() - 1;
        }
        it->conditions.push_back(&c);
    }
    return groups;
}

double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return sum / static_cast<double>(v.size());
}

}  // namespace

void StabilityData::add(StabilityCondition c) {
    if (c.times.size() != c.amounts.size()) throw ChemicalStabilityError(msg::lengthsDiffer);
    for (std::size_t i = 0; i < c.times.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (c.times[i] == c.times[j]) throw ChemicalStabilityError(msg::duplicateTime);
    c.aw = roundedAsShown(c.aw, 4);
    c.temperature = roundedAsShown(c.temperature, 4);
    for (const auto& held : conditions_)
        if (held.aw == c.aw && held.temperature == c.temperature)
            throw ChemicalStabilityError(msg::conditionExists);
    if (c.times.empty()) throw ChemicalStabilityError(msg::missingData);
    conditions_.push_back(std::move(c));
}

ConditionFit fitCondition(const StabilityCondition& c, KineticOrder order) {
    const LinearFit fit = regress(c, order);
    ConditionFit out;
    out.aw = c.aw;
    out.temperature = c.temperature;
    out.slope = fit.slope;
    out.intercept = fit.intercept;
    out.r2 = fit.r * fit.r;
    out.halfLife = halfLife(c);
    return out;
}

ChemicalStabilityResult chemicalStability(const StabilityData& data, double temperature, double aw,
                                          double percentLeft, KineticOrder order) {
    std::vector<AwGroup> groups = groupByAw(data.conditions());
    if (groups.size() < 2) throw ChemicalStabilityError(msg::tooFewAws);
    for (const auto& g : groups)
        if (g.conditions.size() < 2) throw ChemicalStabilityError(msg::tooFewTemperatures);

    ChemicalStabilityResult r;
    for (const auto& c : data.conditions()) r.conditions.push_back(fitCondition(c, order));

    // Q10: per aw, how ln(half-life) falls with temperature.
    std::vector<double> q10Terms;
    for (auto& g : groups) {
        std::stable_sort(
            g.conditions.begin(), g.conditions.end(),
            [](const auto* a, const auto* b) { return a->temperature < b->temperature; });
        std::vector<double> t, lnHl;
        for (const auto* c : g.conditions) {
            t.push_back(c->temperature);
            lnHl.push_back(std::log(halfLife(*c)));
        }
        q10Terms.push_back(std::exp(-10.0 * linearRegression(t, lnHl).slope));
    }
    r.q10 = mean(q10Terms);

    // Qa: per temperature position (ascending within each aw), how ln(half-life) falls with aw.
    // An aw tested at fewer temperatures than the first aw takes no part at the positions it
    // lacks.
    std::vector<double> qaTerms;
    for (std::size_t j = 0; j < groups.front().conditions.size(); ++j) {
        std::vector<double> aws, lnHl;
        for (const auto& g : groups) {
            if (j >= g.conditions.size()) continue;
            aws.push_back(g.aw);
            lnHl.push_back(std::log(halfLife(*g.conditions[j])));
        }
        qaTerms.push_back(std::exp(-0.1 * linearRegression(aws, lnHl).slope));
    }
    r.qa = mean(qaTerms);

    const StabilityCondition& ref = data.conditions().front();
    const double rcRef = -regress(ref, KineticOrder::First).slope;
    r.shelfLife = std::log(100.0 / percentLeft) / rcRef *
                  std::pow(r.q10, (ref.temperature - temperature) / 10.0) *
                  std::pow(r.qa, (ref.aw - aw) / 0.1);
    return r;
}

}  // namespace hyx
