// Small test documents for the isotherm tests: record lines with the fields the isotherm code
// reads (the rest fixed) and a DVS test document around them.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "model/test_document.h"

namespace hyx::testsupport {

inline std::string rec(int rid, long t, double aw, double weight, int type, int method,
                       int sorption, int stage = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%d,%ld,%ld,%.4f,%.1f,0.00,,25.0000,%d,%d,%d,%d,0,0,0,0,0,10,0",
                  rid, t, t, aw, weight, type, method, sorption, stage);
    return buf;
}

// A wet-basis DVS test named "t" holding the lines.
inline ValuePtr testDoc(const std::vector<std::string>& lines, std::optional<double> imc,
                        std::optional<double> dryWeight = std::nullopt) {
    ValuePtr doc = createEmptyData();
    appendRecords(*doc, lines);
    setInitMcPercent(*doc, imc);
    setDryWeight(*doc, dryWeight);
    setBasis(*doc, Basis::Wet);
    doc->setWide("dtype", Value::text("DVS"));
    doc->setWide("name", Value::text("t"));
    return doc;
}

}  // namespace hyx::testsupport
