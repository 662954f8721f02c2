// The simulated instrument in-process: a transport whose peer is hyx-sim's instrument logic,
// answering every command the moment it is written, with no pseudo-terminal and no waiting.
#pragma once

#include <string>

#include "instrument.h"
#include "scripted_transport.h"

namespace hyx::testsupport {

class SimTransport : public ScriptedTransport {
public:
    explicit SimTransport(const hyxsim::Options& options = {});
    hyxsim::Instrument& instrument() { return instrument_; }

private:
    std::string answer(const std::string& bytes);

    hyxsim::Instrument instrument_;
    std::string pending_;
};

}  // namespace hyx::testsupport
