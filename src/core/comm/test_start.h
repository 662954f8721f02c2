// Sending a test set-up to the instrument and starting it: the last step of the test wizard
// and of the standard-test wizard, and of `hyxtool start-test` / `standard-test`.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "comm/serial_comm_hyx.h"
#include "model/stage_config.h"
#include "model/stage_rules.h"
#include "support/status.h"

namespace hyx {

inline constexpr const char* kConnectionRequiredTitle = "Connection required";
inline constexpr const char* kConnectionRequiredText = "Please connect to a HYX first";
inline constexpr const char* kTestRunningTitle = "Test Running";
inline constexpr const char* kTestRunningText =
    "Please stop current test before running a standard.";
inline constexpr const char* kSetTestFailedTitle = "Set test failed";
inline constexpr const char* kSetStageFailedTitle = "Set stage failed";
inline constexpr const char* kWaitingText = "Please see instructions on device to begin test.";

// Progress of the transfer; the ready state ends it.
using WizardProgress = std::function<void(const Status& status)>;

// Writes the test description and the stages, then sends the start command ("run -nextstage"
// with skipNext while a test runs, "run" while one runs, "run -wizard" otherwise). Absent on
// success; otherwise the box to show ("Set test failed" / "Set Wizard Test failed with: ERROR",
// or "Set stage failed" / ...), nothing having been started. Stages already accepted stay
// written. Query failures propagate (CommError).
std::optional<StageMessage> sendAndStartTest(SerialCommHYX& comm, const WizTestSettings& test,
                                             const Value& stages, bool skipNext,
                                             const WizardProgress& progress = {});

// The reference-standard test: "Standard Comparison", dry basis, 4.0 % and its two stages.
WizTestSettings standardTest();
ValuePtr standardStages();

// Every reason the set-up cannot be sent, in the editor's words: the stage count, each
// invalid field ("Stage 2: ..."), an empty name, the moisture content, then the checks of
// leaving the Setup Stages page. Empty when it may be sent.
std::vector<std::string> setupProblems(const std::string& name, const std::string& imc,
                                       const Value::List& stages);

}  // namespace hyx
