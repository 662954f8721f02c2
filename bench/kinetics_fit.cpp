// The sorption-kinetics fits against the size of a test: 100 humidity steps of 1,000 readings
// each (100,000 records), every step fitted with the single and double exponential and the
// diffusion model (best of several runs), and the isotherm model library on 200 points.
//
// usage: bench_kinetics_fit
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "tools/isotherm_model_library.h"
#include "tools/kinetics.h"

namespace {

using namespace hyx;
using Clock = std::chrono::steady_clock;
constexpr int kRuns = 3;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

std::vector<KineticStep> steps() {
    std::vector<KineticStep> out;
    double w = 1000;
    for (int s = 0; s < 100; ++s) {
        KineticStep step;
        step.number = static_cast<std::size_t>(s + 1);
        const double target = 1000 + 10 * std::sin(s + 1.0), w0 = w;
        for (int i = 0; i < 1000; ++i) {
            const double t = 0.5 * i;
            w = target + (w0 - target) * std::exp(-t / 30) + 0.003 * std::sin(1.7 * i);
            step.t.push_back(t);
            step.weight.push_back(w);
        }
        out.push_back(std::move(step));
    }
    return out;
}

}  // namespace

int main() {
    const auto all = steps();
    double total = 0;
    for (KineticModel model : kKineticModels) {
        double best = 1e9;
        for (int run = 0; run < kRuns; ++run) {
            const auto t0 = Clock::now();
            const auto r = analyzeKinetics(all, {model}, 1.0, {});
            best = std::min(best, seconds(t0, Clock::now()));
            if (r.size() != all.size()) return 1;
        }
        total += best;
        std::printf("kinetics, %-25s 100 steps x 1000 readings: %.3f s (%.2f ms per step)\n",
                    kineticModelTitle(model), best, 1000 * best / 100);
    }
    std::printf("kinetics, all three models: %.3f s\n", total);
    double best = 1e9;
    ModelPoints points;
    for (int i = 0; i < 200; ++i) {
        const double aw = 0.05 + 0.9 * i / 199.0;
        points.aw.push_back(aw);
        points.wc.push_back(5.7 * 11 * 0.8 * aw /
                                ((1 - 0.8 * aw) * (1 - 0.8 * aw + 11 * 0.8 * aw)) +
                            0.02 * std::sin(7.0 * i));
        points.adsorption.push_back(i % 2 == 0);
    }
    for (int run = 0; run < kRuns; ++run) {
        const auto t0 = Clock::now();
        const auto r = fitModelLibrary(points);
        best = std::min(best, seconds(t0, Clock::now()));
        if (r.models.size() != libraryModels().size()) return 1;
    }
    std::printf("model library: 17 models on 200 points: %.3f s\n", best);
    return 0;
}
