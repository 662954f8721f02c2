// Pure conversions of the HYX wire formats: test names, stage descriptions (the eight
// fields of "get -stage" / "set -wizstage"), time-out units and firmware versions.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/value.h"

namespace hyx {

// Blank -> '_', NUL -> '*', ',' -> '`' and back.
std::string encodename(const std::string& name);
std::string decodename(const std::string& wire);

// The eight wire fields of a stage description (a map with stagetype, starttc, startcb, ...).
// The description is left unchanged. Throws ValueError for a missing key, CommError for a
// time-out that is not a number.
std::array<std::string, 8> encodeStage(const Value& stage);
// A stage description from eight wire fields (throws CommError for another field count).
ValuePtr decodeStage(const std::vector<std::string>& fields);

// "DDI" or "DVS" from bit 8 of a stage-type bit field.
std::string rawStageToString(long bitField);

// "HYX 1.52.20" -> [1, 52, 20]; absent when the second word is not dotted integers.
std::optional<std::vector<int>> parseFirmwareVersion(const std::string& versionAnswer);
// Element-wise comparison from the left; a leading part of a longer list is the smaller.
bool versionAtLeast(const std::vector<int>& version, const std::vector<int>& minimum);

// A real written the shortest way that reads back exactly, with at least one digit after
// the point ("300.0", "0.1").
std::string formatReal(double value);
// A number with at most 12 significant digits and at least one digit after the point
// ("5.0", "1.5", "12.0").
std::string formatQuotient(double v);

}  // namespace hyx
