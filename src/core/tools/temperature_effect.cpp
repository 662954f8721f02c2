#include "tools/temperature_effect.h"

#include <cmath>
#include <optional>

#include "tools/isotherm_file.h"
#include "tools/linear_regression.h"

namespace hyx {

namespace {

constexpr double kGasConstant = 8.314;
constexpr double kKelvinOffset = 273.0;

struct Candidate {
    double aw, mc;
};

}  // namespace

std::vector<SorptionPoint> isothermSorptionPoints(const Value::List& rows, double mc,
                                                  const std::vector<double>& temps, int direction) {
    struct Row {
        std::optional<double> aw, mc, temperature, method, type, direction;
    };
    std::vector<Row> table;
    for (const auto& r : rows) {
        if (!r || !r->isSequence()) continue;
        const auto& c = r->items();
        table.push_back({rowNumber(c, isorow::aw), rowNumber(c, isorow::moisture),
                         rowNumber(c, isorow::temperature), rowNumber(c, isorow::method),
                         rowNumber(c, isorow::dataType), rowNumber(c, isorow::sorption)});
    }
    std::vector<std::vector<Candidate>> dvs(temps.size()), ddi(temps.size());
    for (std::size_t j = 0; j < temps.size(); ++j) {
        for (auto& row : table) {
            if (!row.temperature || !(std::abs(*row.temperature - temps[j]) < 1.0)) continue;
            if (row.direction != static_cast<double>(direction)) continue;
            // The row takes the specified temperature; later comparisons see the new value.
            row.temperature = temps[j];
            if (!row.aw || !row.mc) continue;
            if (row.method == 0.0)
                ddi[j].push_back({*row.aw, *row.mc});
            else if (row.method == 1.0 && row.type == 4.0)
                dvs[j].push_back({*row.aw, *row.mc});
        }
    }
    std::vector<SorptionPoint> points;
    const auto closest = [&](const std::vector<std::vector<Candidate>>& groups) {
        for (std::size_t j = 0; j < groups.size(); ++j) {
            if (groups[j].empty()) continue;
            const Candidate* best = &groups[j].front();
            for (const auto& c : groups[j])
                if (std::abs(c.mc - mc) < std::abs(best->mc - mc)) best = &c;
            points.push_back({best->aw, temps[j]});
        }
    };
    closest(dvs);
    closest(ddi);
    return points;
}

bool HeatOfSorption::valid() const {
    return !std::isnan(slope) && !std::isnan(intercept) && !std::isnan(rSquared);
}

HeatOfSorption heatOfSorption(const std::vector<SorptionPoint>& points) {
    std::vector<double> x, y;
    for (const auto& p : points) {
        x.push_back(static_cast<float>(1000.0 / (p.celsius + kKelvinOffset)));
        y.push_back(static_cast<float>(std::log(p.aw)));
    }
    const LinearFit fit = linearRegression(x, y);
    HeatOfSorption h;
    h.slope = fit.slope;
    h.intercept = fit.intercept;
    h.rSquared = fit.r * fit.r;
    h.hOverR = 1000.0 * h.slope;
    h.heat = h.hOverR * kGasConstant;
    return h;
}

double predictWaterActivity(double hOverR, const SorptionPoint& second, double celsius) {
    return second.aw * std::exp(-hOverR * (1.0 / (kKelvinOffset + second.celsius) -
                                           1.0 / (kKelvinOffset + celsius)));
}

}  // namespace hyx
