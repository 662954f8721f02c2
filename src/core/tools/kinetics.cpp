#include "tools/kinetics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "model/processing.h"
#include "model/value.h"
#include "tools/lm_fit.h"
#include "tools/student_t.h"

namespace hyx {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = std::numbers::pi;

bool isStepReading(const Record& r) {
    return r.Method == 1 && r.Type == kTypeDVS;
}

bool closesStep(const Record& r) {
    return r.Method == 1 && (r.Type == kTypeEquilibrationPoint || r.Type == kTypeEndpoint);
}

class StepBuilder {
public:
    explicit StepBuilder(std::vector<KineticStep>& steps) : steps_(steps) {}

    void add(const Record& r, std::size_t index) {
        if (!open_) {
            open_ = true;
            step_ = KineticStep{};
            step_.firstRecord = index;
            t0_ = r.duration;
        }
        step_.lastRecord = index;
        step_.stage = r.Stage + 1;
        step_.adsorption = r.Sorption == 1;
        step_.aw = r.aw;
        const double t = (r.duration - t0_) / 60.0;
        if (std::isfinite(r.weight) && r.weight >= 0 && std::isfinite(t)) {
            step_.t.push_back(t);
            step_.weight.push_back(r.weight);
        } else {
            ++step_.skipped;
        }
    }

    void close(bool complete) {
        if (!open_) return;
        step_.complete = complete;
        step_.number = steps_.size() + 1;
        steps_.push_back(std::move(step_));
        open_ = false;
    }

    bool open() const { return open_; }

private:
    std::vector<KineticStep>& steps_;
    KineticStep step_;
    bool open_ = false;
    double t0_ = 0;
};

// ierfc(z) = exp(-z^2)/sqrt(pi) - z erfc(z), the integrated complementary error function.
double ierfc(double z) {
    return std::exp(-z * z) / std::sqrt(kPi) - z * std::erfc(z);
}

std::size_t coefficientCount(KineticModel model) {
    return kineticCoefficientNames(model).size();
}

// The model's weight at t for the coefficients c (as many as the model has).
double valueAt(KineticModel model, const double* c, double t, double thicknessMm) {
    switch (model) {
        case KineticModel::Exponential:
            return c[0] + c[1] * -std::expm1(-t / c[2]);
        case KineticModel::Pek:
            return c[0] + c[1] * -std::expm1(-t / c[2]) + c[3] * -std::expm1(-t / c[4]);
        case KineticModel::Fick: {
            const double L = thicknessMm / 1000.0;
            return c[0] + c[1] * planeSheetUptake(c[2] * 60.0 * t / (L * L));
        }
    }
    return kNaN;
}

// The weight curve's fraction of its change at t (for pek; w0 left out).
double pekFraction(const std::vector<double>& c, double t) {
    const double total = c[1] + c[3];
    return (c[1] * -std::expm1(-t / c[2]) + c[3] * -std::expm1(-t / c[4])) / total;
}

// The time at which pekFraction first reaches 0.99, NaN when it never does.
double pekTimeTo99(const std::vector<double>& c) {
    if (!(c[2] > 0) || !(c[4] > 0) || !(c[1] + c[3] != 0)) return kNaN;
    auto g = [&](double t) { return pekFraction(c, t) - 0.99; };
    double lo = 0, hi = std::min(c[2], c[4]) * 1e-3;
    const double limit = std::max(c[2], c[4]) * 1e4;
    while (g(hi) < 0) {
        if (hi > limit) return kNaN;
        lo = hi;
        hi *= 2;
    }
    while (hi - lo > 1e-12 * hi) {
        const double mid = 0.5 * (lo + hi);
        (g(mid) < 0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// x with planeSheetUptake(x) = 0.99.
double fickX99() {
    static const double x = [] {
        double lo = 0, hi = 10;
        while (hi - lo > 1e-15 * hi) {
            const double mid = 0.5 * (lo + hi);
            (planeSheetUptake(mid) < 0.99 ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    }();
    return x;
}

// Start values: the first weight, the whole change and time constants spread over the step.
std::vector<std::vector<double>> startValues(KineticModel model, const KineticStep& step,
                                             double thicknessMm) {
    const double w0 = step.weight.front();
    double delta = step.weight.back() - w0;
    if (delta == 0) delta = 1e-3 * std::max(std::fabs(w0), 1.0);
    const double span = step.t.back() > 0 ? step.t.back() : 1.0;
    // The time the readings first pass half of their change.
    double half = span / 3;
    for (std::size_t i = 0; i < step.t.size(); ++i) {
        if ((step.weight[i] - w0) / delta >= 0.5) {
            if (step.t[i] > 0) half = step.t[i];
            break;
        }
    }
    std::vector<std::vector<double>> starts;
    switch (model) {
        case KineticModel::Exponential:
            for (double tau : {half / std::numbers::ln2, span / 10, span / 3, span})
                starts.push_back({w0, delta, tau});
            break;
        case KineticModel::Pek:
            for (auto [a, b] : {std::pair{0.2, 3.0}, {0.1, 2.0}, {0.3, 10.0}, {0.05, 1.0}}) {
                const double tau = half / std::numbers::ln2;
                for (double share : {0.5, 0.8})
                    starts.push_back({w0, share * delta, a * tau, (1 - share) * delta, b * tau});
            }
            break;
        case KineticModel::Fick: {
            const double L = thicknessMm / 1000.0;
            // Half the change is made at x = D t / L^2 of about 0.1967.
            const double d = 0.1967 * L * L / (half * 60.0);
            for (double f : {1.0, 0.1, 10.0, 0.01, 100.0}) starts.push_back({w0, delta, d * f});
            break;
        }
    }
    return starts;
}

}  // namespace

const char* kineticModelName(KineticModel model) {
    switch (model) {
        case KineticModel::Exponential:
            return "exponential";
        case KineticModel::Pek:
            return "pek";
        case KineticModel::Fick:
            return "fick";
    }
    return "";
}

const char* kineticModelTitle(KineticModel model) {
    switch (model) {
        case KineticModel::Exponential:
            return "Single exponential";
        case KineticModel::Pek:
            return "Double exponential (PEK)";
        case KineticModel::Fick:
            return "Fickian diffusion";
    }
    return "";
}

std::optional<KineticModel> kineticModelFromName(const std::string& name) {
    for (KineticModel m : kKineticModels)
        if (name == kineticModelName(m)) return m;
    return std::nullopt;
}

const std::vector<std::string>& kineticCoefficientNames(KineticModel model) {
    static const std::vector<std::string> exponential{"w0", "delta", "tau"};
    static const std::vector<std::string> pek{"w0", "delta1", "tau1", "delta2", "tau2"};
    static const std::vector<std::string> fick{"w0", "delta", "D"};
    switch (model) {
        case KineticModel::Pek:
            return pek;
        case KineticModel::Fick:
            return fick;
        case KineticModel::Exponential:
            break;
    }
    return exponential;
}

std::string noSuchStepMessage(std::size_t step, std::size_t stepCount) {
    return "There is no step " + std::to_string(step) + ": the test has " +
           std::to_string(stepCount) + " steps.";
}

std::string tooFewPointsMessage(std::size_t given, std::size_t needed) {
    return "Too few points for this model: " + std::to_string(given) + " given, " +
           std::to_string(needed) + " needed.";
}

double KineticStep::duration() const {
    return t.empty() ? kNaN : t.back();
}

std::vector<KineticStep> kineticSteps(const std::vector<Record>& records) {
    std::vector<KineticStep> steps;
    StepBuilder builder(steps);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        if (isStepReading(r)) {
            builder.add(r, i);
        } else if (closesStep(r) && builder.open()) {
            builder.add(r, i);
            builder.close(true);
        }
    }
    builder.close(false);
    return steps;
}

std::vector<KineticStep> kineticSteps(const Value& testDocument) {
    std::vector<Record> records;
    if (const Value::List* list = recordList(testDocument)) {
        records.reserve(list->size());
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Value* item = (*list)[i].get();
            if (!item || !item->isText())
                throw ProcessingError("Record " + std::to_string(i + 1) +
                                      " cannot be read: it is not a text.");
            records.push_back(parseRecord(item->asText(), i));
        }
    }
    return kineticSteps(records);
}

double planeSheetUptake(double x) {
    if (!(x >= 0)) return kNaN;
    if (x == 0) return 0;
    if (x < 0.1) {
        // Short-time form: 2 sqrt(x) (1/sqrt(pi) + 2 sum (-1)^n ierfc(n / sqrt(x))).
        const double r = std::sqrt(x);
        double sum = 0;
        for (int n = 1; n <= 20; ++n) {
            const double term = ierfc(n / r);
            sum += (n % 2 ? -term : term);
            if (term < 1e-18) break;
        }
        return 2 * r * (1 / std::sqrt(kPi) + 2 * sum);
    }
    if (std::isinf(x)) return 1;
    double sum = 0;
    for (int n = 0; n < 200; ++n) {
        const double k = 2.0 * n + 1.0;
        const double term = 8 / (k * k * kPi * kPi) * std::exp(-k * k * kPi * kPi * x / 4);
        sum += term;
        if (term < 1e-18) break;
    }
    return 1 - sum;
}

double kineticModelValue(KineticModel model, const std::vector<double>& c, double t,
                         double thicknessMm) {
    if (c.size() != coefficientCount(model)) return kNaN;
    return valueAt(model, c.data(), t, thicknessMm);
}

std::optional<double> MoistureScale::moistureAt(double weight) const {
    if (!dryWeight || !std::isfinite(weight)) return std::nullopt;
    const double water = weight - *dryWeight;
    const double v = wetBasis ? 100.0 * water / weight - wetOffset : 100.0 * water / *dryWeight;
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

MoistureScale moistureScaleOf(const ProcessedData& processed) {
    MoistureScale s;
    s.dryWeight = processed.water.dryWeight;
    s.wetBasis = processed.settings.basis && *processed.settings.basis == kWetBasis;
    s.wetOffset = processed.settings.wet_mc_percent_offset;
    return s;
}

KineticFit fitKinetics(const KineticStep& step, KineticModel model, double thicknessMm,
                       const MoistureScale& moisture) {
    KineticFit out;
    out.model = model;
    const std::size_t k = coefficientCount(model);
    const std::size_t n = step.t.size();
    if (n < k + 1) {
        out.error = tooFewPointsMessage(n, k + 1);
        return out;
    }
    if (model == KineticModel::Fick && !(thicknessMm > 0)) {
        out.error = kKineticsThicknessPositive;
        return out;
    }
    const CurveFunction f = [&](const double* p, double t) {
        return valueAt(model, p, t, thicknessMm);
    };
    try {
        // Time constants and the diffusion coefficient are above 0 for a curve that settles.
        const auto settles = [model](const std::vector<double>& c) {
            return model == KineticModel::Pek ? c[2] > 0 && c[4] > 0 : c[2] > 0;
        };
        out.fit = fitCurve(f, startValues(model, step, thicknessMm), step.t, step.weight, settles);
    } catch (const FitError&) {
        out.error = kFitDidNotConverge;
        return out;
    }
    std::vector<double>& c = out.fit.coef;
    if (model == KineticModel::Pek && c[2] > c[4]) {
        std::swap(c[1], c[3]);
        std::swap(c[2], c[4]);
        out.fit = curveFitStatistics(f, c, step.t, step.weight);
    }
    std::vector<double> gradient(k, 0.0);
    gradient[0] = gradient[1] = 1;
    out.equilibrium = c[0] + c[1];
    if (model == KineticModel::Pek) {
        out.equilibrium += c[3];
        gradient[3] = 1;
    }
    if (!std::isfinite(out.equilibrium)) {
        out.error = kFitDidNotConverge;
        return out;
    }
    out.equilibriumSe = out.fit.propagatedError(gradient);
    const double tq = studentTQuantile(0.975, static_cast<double>(n - k));
    out.ciLow = std::isfinite(out.equilibriumSe) ? out.equilibrium - tq * out.equilibriumSe : kNaN;
    out.ciHigh = std::isfinite(out.equilibriumSe) ? out.equilibrium + tq * out.equilibriumSe : kNaN;
    out.equilibriumMc = moisture.moistureAt(out.equilibrium);
    const double change = out.equilibrium - c[0];
    out.reached = change != 0 ? (step.weight.back() - c[0]) / change : kNaN;
    switch (model) {
        case KineticModel::Exponential:
            out.timeTo99 = c[2] > 0 ? c[2] * std::log(100.0) : kNaN;
            break;
        case KineticModel::Pek:
            out.timeTo99 = pekTimeTo99(c);
            break;
        case KineticModel::Fick: {
            const double L = thicknessMm / 1000.0;
            out.timeTo99 = c[2] > 0 ? fickX99() * L * L / c[2] / 60.0 : kNaN;
            break;
        }
    }
    return out;
}

std::vector<KineticStepResult> analyzeKinetics(const std::vector<KineticStep>& steps,
                                               const std::vector<KineticModel>& models,
                                               double thicknessMm, const MoistureScale& moisture) {
    std::vector<KineticStepResult> out;
    out.reserve(steps.size());
    for (const auto& step : steps) {
        KineticStepResult r{step, {}, -1};
        for (KineticModel m : models) {
            r.fits.push_back(fitKinetics(step, m, thicknessMm, moisture));
            const KineticFit& fit = r.fits.back();
            if (fit.fitted() && std::isfinite(fit.fit.aicc) &&
                (r.best < 0 || fit.fit.aicc < r.fits[static_cast<std::size_t>(r.best)].fit.aicc))
                r.best = static_cast<int>(r.fits.size()) - 1;
        }
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace hyx
