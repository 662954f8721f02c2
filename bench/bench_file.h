// The test file the benchmarks read: a DVS test of `count` records, eight stages of 500
// records each in turn, with smooth water activity and weight curves.
#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "model/test_document.h"

namespace hyx {

inline void makeBenchFile(const std::filesystem::path& path, int count) {
    ValuePtr doc = createEmptyData();
    doc->set(key::name, Value::text("Benchmark"));
    doc->set(key::dtype, Value::text("DVS"));
    doc->set(key::initWt, Value::real(1000.0));
    doc->set(key::initMcPercent, Value::real(4.0));
    setBasis(*doc, Basis::Wet);
    setRefWeightType(*doc, REF_INITIAL_WEIGHT);
    doc->set(key::serial, Value::text("HYX1067"));
    std::vector<std::string> lines;
    lines.reserve(count);
    char buf[200];
    const long start = 732099840;
    for (int i = 0; i < count; ++i) {
        const int stage = i / 500 % 8;
        const double aw = 0.1 + 0.1 * stage + 0.01 * std::sin(i * 0.1);
        const double weight = 1000.0 + 20.0 * stage + 5.0 * std::sin(i * 0.01);
        std::snprintf(buf, sizeof buf,
                      "%d,%ld,%d,%.4f,%.1f,%.2f,%.2f,%.4f,%d,1,1,%d,0,%d,0,-0.0034,0,10,%.6f", i,
                      start + 300L * i, 240 + 300 * i, aw, weight, 0.01 * (i % 700), 4.0 + stage,
                      25.0 + 0.01 * (i % 7), i % 500 == 499 ? 4 : 5, stage,
                      i % 500 == 499 ? 0x2000 : 0, 0.001 * (i % 100));
        lines.emplace_back(buf);
    }
    appendRecords(*doc, lines);
    writeTestFile(path, doc);
}

}  // namespace hyx
