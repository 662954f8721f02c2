// Colours of the chart: RGB values, the named colours the chart and its callers use, and the
// tints that tell several documents' traces apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hyx::chart {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
};

inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};
inline constexpr Colour kLightGrey{211, 211, 211};

// A named colour ("blue", "lime green", "light grey", ...; case and blanks as written), or
// nullopt for a name the chart does not know.
std::optional<Colour> namedColour(std::string_view name);
// The named colour; throws ChartError for an unknown name.
Colour colourFromName(std::string_view name);

// Base colours of the traces: the n-th selected axis takes entry n.
const std::vector<std::string>& traceBaseColours();

// The base colour blended towards white for the document at fileIndex: the first document
// keeps the full colour, later ones are tints (p = 1.0, 0.3, 0.5, 0.7, 0.1, then 0.05).
// Results are cached by (base colour, file index).
Colour genTraceColor(std::string_view baseColour, int fileIndex);
Colour genTraceColor(Colour base, int fileIndex);

}  // namespace hyx::chart
