// The communicator of the end-to-end tests: hyx-sim's line identified and opened with no
// settling pause; the records of a test file and the count of a line in a transcript.
#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "comm/port_discovery.h"
#include "model/test_document.h"
#include "sim_process.h"

namespace e2e {

// The record lines of a test file, in order.
inline std::vector<std::string> recordsOf(const std::string& file) {
    std::vector<std::string> out;
    auto doc = hyx::readTestFile(file);
    if (const auto* list = hyx::recordList(*doc))
        for (const auto& r : *list) out.push_back(r->asText());
    return out;
}

// How often a line stands in a list of lines (a transcript).
inline int count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

inline std::unique_ptr<hyx::SerialCommHYX> openSimulator(const Sim& sim, double readTimeout = 5.0) {
    hyx::SerialCommOptions options;
    options.settleSeconds = 0;
    auto result = hyx::createCommunicator(sim.path(), options);
    if (!result.comm) throw std::runtime_error("no HYX on " + sim.path());
    result.comm->port().setReadTimeout(readTimeout);
    return std::move(result.comm);
}

}  // namespace e2e
