// The communicator of the end-to-end tests: hyx-sim's line identified and opened with no
// settling pause.
#pragma once

#include <memory>
#include <stdexcept>

#include "comm/port_discovery.h"
#include "sim_process.h"

namespace e2e {

inline std::unique_ptr<hyx::SerialCommHYX> openSimulator(const Sim& sim, double readTimeout = 5.0) {
    hyx::SerialCommOptions options;
    options.settleSeconds = 0;
    auto result = hyx::createCommunicator(sim.path(), options);
    if (!result.comm) throw std::runtime_error("no HYX on " + sim.path());
    result.comm->port().setReadTimeout(readTimeout);
    return std::move(result.comm);
}

}  // namespace e2e
