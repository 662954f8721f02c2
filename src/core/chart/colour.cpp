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

// The values of the toolkit's colour database, so the main chart, the tool windows and the
// files written without a display show the same colours ("gold" is a dark golden brown that
// reads well on white, not the pale web yellow).
constexpr Named kNamed[] = {
    {"black", {0, 0, 0}},
    {"white", {255, 255, 255}},
    {"blue", {0, 0, 255}},
    {"red", {255, 0, 0}},
    {"gold", {204, 127, 50}},
    {"lime green", {50, 204, 50}},
    {"purple", {176, 0, 255}},
    {"light magenta", {255, 119, 255}},
    {"maroon", {142, 35, 107}},
    {"green", {0, 255, 0}},
    {"light grey", {192, 192, 192}},
    {"light gray", {192, 192, 192}},
    {"grey", {128, 128, 128}},
    {"gray", {128, 128, 128}},
    {"dark grey", {47, 47, 47}},
    {"aquamarine", {112, 219, 147}},
    {"turquoise", {173, 234, 234}},
    {"pink", {255, 192, 203}},
    {"sky blue", {50, 153, 204}},
    {"navy", {35, 35, 142}},
    {"orange", {204, 50, 50}},
    {"yellow", {255, 255, 0}},
    {"cyan", {0, 255, 255}},
    {"magenta", {255, 0, 255}},
    {"brown", {165, 42, 42}},
    {"dark green", {47, 79, 47}},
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
