// Shared pieces of the commands that read and start tests set up like the wizard does.
#pragma once

#include <string>

#include "comm/serial_comm_hyx.h"
#include "model/stage_config.h"

namespace hyxtool {

// The stages as lines: the editor's list label, then the stage's settings.
std::string describeStages(const hyx::Stages& stages);

// Sends the set-up and starts it, then waits (up to maxSeconds) until the instrument reports
// the test running. Prints the progress and the outcome; returns the exit status.
int startAndWait(hyx::SerialCommHYX& comm, const hyx::WizTestSettings& test,
                 const hyx::Value& stages, double maxSeconds);

}  // namespace hyxtool
