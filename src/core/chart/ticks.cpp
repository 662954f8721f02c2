#include "chart/ticks.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace hyx::chart {

TickGrid tickGrid(const Range& r) {
    const double ideal = (r.hi - r.lo) / 7.0;
    const double lg = std::log10(ideal);
    const double power = std::floor(lg);
    const double fraction = lg - power;
    double factor = 1, error = fraction;
    for (double f : {2.0, 5.0}) {
        const double e = std::fabs(fraction - std::log10(f));
        if (e < error) {
            factor = f;
            error = e;
        }
    }
    TickGrid g;
    g.power = static_cast<int>(power);
    g.grid = factor * std::pow(10.0, power);
    char buf[32];
    if (power > 4 || power < -4) {
        g.format = "%+7.1e";
    } else if (power >= 0) {
        std::snprintf(buf, sizeof buf, "%%%d.0f", std::max(1, g.power));
        g.format = buf;
    } else {
        const int d = -g.power;
        std::snprintf(buf, sizeof buf, "%%%d.%df", d + 2, d);
        g.format = buf;
    }
    return g;
}

std::string formatTickValue(const std::string& format, double value) {
    char buf[64];
    if (format == "%d") {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
    } else {
        std::snprintf(buf, sizeof buf, format.c_str(), value);
    }
    return buf;
}

std::vector<Tick> numericTicks(const Range& r, const std::string& format,
                               const std::optional<DisplayRange>& displayRange) {
    std::vector<Tick> ticks;
    if (!(r.hi > r.lo) || !std::isfinite(r.lo) || !std::isfinite(r.hi)) return ticks;
    const TickGrid g = tickGrid(r);
    if (!(g.grid > 0) || !std::isfinite(g.grid)) return ticks;
    const std::string& fmt = format.empty() ? g.format : format;
    const double first = std::ceil(r.lo / g.grid - 1e-9);
    // Multiples rather than a running sum, and a little slack at the top, so that the last
    // tick of 0.1 .. 0.9 is not lost to rounding.
    for (int i = 0; i < 1000; ++i) {
        const double t = (first + i) * g.grid;
        if (t > r.hi + g.grid * 1e-9) break;
        const double v = std::fabs(t) < g.grid * 1e-9 ? 0.0 : t;
        ticks.push_back({v, formatTickValue(fmt, v)});
    }
    if (displayRange) {
        std::vector<Tick> kept;
        for (const auto& t : ticks)
            if ((!displayRange->first || t.value >= *displayRange->first) &&
                (!displayRange->second || t.value <= *displayRange->second))
                kept.push_back(t);
        if (!kept.empty()) ticks = std::move(kept);
    }
    return ticks;
}

double timeTickStep(double needed) {
    constexpr double minute = 60, hour = 3600, day = 86400, week = 7 * day;
    // Steps between 2 hours and a day, so that a day or so on a narrow chart still gets
    // several ticks; each divides a day, so ticks fall on whole hours.
    static constexpr double steps[] = {
        minute,   2 * minute, 5 * minute, 10 * minute, 15 * minute, 30 * minute, hour,
        2 * hour, 3 * hour,   6 * hour,   12 * hour,   day,         2 * day,     week,
        2 * week, 4 * week,   13 * week,  26 * week,   52 * week};
    for (double s : steps)
        if (needed < s) return s;
    return needed <= 520 * week ? 520 * week : 104 * week;
}

std::vector<double> timeTickValues(const Range& r, double step) {
    std::vector<double> out;
    if (!(step > 0)) return out;
    double t = step * std::ceil(r.lo / step);
    out.push_back(t);
    for (int i = 0; i < 10000; ++i) {
        t += step;
        if (t > r.hi) break;
        out.push_back(t);
    }
    return out;
}

std::vector<std::string> timeTickLines(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<std::string> lines(3);
    if (words.size() >= 2) lines[0] = words[0] + " " + words[1];
    if (words.size() >= 3) lines[1] = words[2];
    const std::string& last = words.empty() ? std::string() : words.back();
    const bool twelveHour = last == "AM" || last == "PM";
    if (twelveHour && words.size() >= 2)
        lines[2] = words[words.size() - 2] + " " + last;
    else
        lines[2] = last;
    return lines;
}

}  // namespace hyx::chart
