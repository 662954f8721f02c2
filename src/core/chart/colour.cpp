#include "chart/colour.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <utility>

#include "chart/chart_error.h"

namespace hyx::chart {

namespace {

struct Named {
    const char* name;
    Colour colour;
};

constexpr Named kNamed[] = {
    {"black", {0, 0, 0}},
    {"white", {255, 255, 255}},
    {"blue", {0, 0, 255}},
    {"red", {255, 0, 0}},
    {"gold", {255, 215, 0}},
    {"lime green", {50, 205, 50}},
    {"purple", {128, 0, 128}},
    {"light magenta", {255, 119, 255}},
    {"maroon", {128, 0, 0}},
    {"green", {0, 128, 0}},
    {"light grey", {211, 211, 211}},
    {"light gray", {211, 211, 211}},
    {"grey", {128, 128, 128}},
    {"gray", {128, 128, 128}},
    {"dark grey", {169, 169, 169}},
    {"aquamarine", {127, 255, 212}},
    {"turquoise", {64, 224, 208}},
    {"pink", {255, 192, 203}},
    {"sky blue", {135, 206, 235}},
    {"navy", {0, 0, 128}},
    {"orange", {255, 165, 0}},
    {"yellow", {255, 255, 0}},
    {"cyan", {0, 255, 255}},
    {"magenta", {255, 0, 255}},
    {"brown", {165, 42, 42}},
    {"dark green", {0, 100, 0}},
};

std::string lowered(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::optional<Colour> namedColour(std::string_view name) {
    const std::string key = lowered(name);
    for (const auto& n : kNamed)
        if (key == n.name) return n.colour;
    return std::nullopt;
}

Colour colourFromName(std::string_view name) {
    if (auto c = namedColour(name)) return *c;
    throw ChartError("Unknown colour " + std::string(name));
}

const std::vector<std::string>& traceBaseColours() {
    static const std::vector<std::string> list{
        "blue",  "red",        "gold",          "lime green", "purple", "light magenta", "maroon",
        "green", "light grey", "light magenta", "aquamarine", "black",  "turquoise"};
    return list;
}

Colour genTraceColor(Colour base, int fileIndex) {
    static constexpr double kBlend[] = {1.0, 0.3, 0.5, 0.7, 0.1};
    const double p = fileIndex >= 0 && fileIndex < 5 ? kBlend[fileIndex] : 0.05;
    auto channel = [p](std::uint8_t v) {
        return static_cast<std::uint8_t>((v / 255.0 * p + (1 - p)) * 255);
    };
    return {channel(base.r), channel(base.g), channel(base.b)};
}

Colour genTraceColor(std::string_view baseColour, int fileIndex) {
    static std::mutex lock;
    static std::map<std::pair<std::string, int>, Colour> cache;
    std::lock_guard guard(lock);
    auto key = std::make_pair(std::string(baseColour), fileIndex);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    Colour c = genTraceColor(colourFromName(baseColour), fileIndex);
    cache.emplace(std::move(key), c);
    return c;
}

}  // namespace hyx::chart
