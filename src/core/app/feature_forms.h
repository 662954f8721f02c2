// The forms two features show in dialogs of their own, apart from the generic questions of
// the dialogs service: the Configure form of a test document and the read-only "Stage
// Information" viewer of downloaded stages. The desktop implements them; without them (the
// command line, most tests) the features show nothing.
#pragma once

#include <optional>
#include <string>

#include "model/processing.h"
#include "model/value.h"

namespace hyx::app {

// What the read-only stage viewer shows of a downloaded test.
struct StageViewData {
    std::string name;
    std::string basis;      // "Wet Basis" or "Dry Basis"
    std::string initialMC;  // percent, as text
    ValuePtr stages;        // list of stage descriptions
};

class FeatureForms {
public:
    virtual ~FeatureForms() = default;
    // The Configure form, started from the given answers; nullopt on Cancel.
    virtual std::optional<ConfigureChoice> configure(const ConfigureChoice& start) = 0;
    // The "Stage Information" viewer of a test's stages; returns when it closes.
    virtual void showStageInformation(const StageViewData& data) = 0;
};

}  // namespace hyx::app
