// Stage descriptions (one map per test stage, as stored in test files and set-up files) and
// the stage list `Stages` with its `extraData`, saved to and loaded from ".hconfig" files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/value.h"
#include "support/error.h"

namespace hyx {

// The keys of a stage description.
namespace stagekey {
inline constexpr std::string_view stagetype = "stagetype";          // integer: 0 DDI, 1 DVS
inline constexpr std::string_view starttc = "starttc";              // text, aw
inline constexpr std::string_view startcb = "startcb";              // truth: start at current aw
inline constexpr std::string_view finaltc = "finaltc";              // text, aw
inline constexpr std::string_view finalcb = "finalcb";              // truth: end at current aw
inline constexpr std::string_view temperaturetc = "temperaturetc";  // text, degrees C
inline constexpr std::string_view temperaturecb = "temperaturecb";  // truth: control off
inline constexpr std::string_view steptc = "steptc";                // text, aw (DVS)
inline constexpr std::string_view resolutiontc = "resolutiontc";    // text, aw (DDI)
inline constexpr std::string_view flowtc = "flowtc";                // text, ml/min (DDI)
inline constexpr std::string_view triggertc = "triggertc";          // text, %/hr (DVS)
inline constexpr std::string_view triggercb = "triggercb";          // truth: trigger off (decoded)
inline constexpr std::string_view triggerch = "triggerch";          // integer 0-10 trigger events
inline constexpr std::string_view timeouttc = "timeouttc";          // text, unit of timeoutch
inline constexpr std::string_view timeoutch = "timeoutch";          // integer: Minutes/Hours/Days
inline constexpr std::string_view timeoutcb = "timeoutcb";          // truth: no time-out
inline constexpr std::string_view looprb = "looprb";                // integer 0 / 1
}  // namespace stagekey

enum StageType : int { STAGE_DDI = 0, STAGE_DVS = 1 };
inline constexpr std::size_t MAX_STAGES = 20;

// A stage list or set-up file that cannot be used; the message is shown to the user.
class StageError : public HyxError {
public:
    using HyxError::HyxError;
};

// A stage holding the values of a fresh form: DDI, start "Current", final 0.70, temperature
// 25.0 with control on, resolution 0.01, flow 100.0, step 0.10, trigger off, time-out off,
// loop off. Typed values are wide texts.
ValuePtr newStage();

// Typed reads of a stage; absent or null gives the fallback. Texts may be 8-bit or wide.
std::string stageText(const Value& stage, std::string_view k);
bool stageFlag(const Value& stage, std::string_view k);
int stageInt(const Value& stage, std::string_view k, int fallback = 0);
// Trigger events of a stage. Older stages carry only triggercb (true = trigger off): they
// count as off when it is set, else as one event when a trigger value is present.
int triggerEvents(const Value& stage);
// Checks that a value is a map whose known keys hold their stored types; throws StageError
// naming the stage (from 1) otherwise.
void checkStageShape(const Value& stage, std::size_t number);

// A decimal number as the stage fields hold it ("0.15", " 25 "), locale-independent;
// nullopt for anything else (empty text included).
std::optional<double> parseStageNumber(std::string_view text);

// The test fields stored with a stage list.
struct TestSetup {
    std::string name = "Untitled";
    int basis = 0;    // 0 wet, 1 dry
    std::string imc;  // initial moisture content as typed
    std::optional<double> tare;
    std::optional<double> initWeight;
    int mode = 0;

    ValuePtr toExtraData() const;
    // Missing entries take the defaults above (tare and initial weight stay absent).
    static TestSetup fromExtraData(const Value& extraData);
};

class Stages {
public:
    Stages();

    Value::List& items() { return stages_; }
    const Value::List& items() const { return stages_; }
    std::size_t size() const { return stages_.size(); }
    bool empty() const { return stages_.empty(); }
    const ValuePtr& at(std::size_t i) const { return stages_.at(i); }

    // Move an entry one place towards the front / end; false and no change at the edge.
    bool shiftup(std::size_t index);
    bool shiftdown(std::size_t index);
    void updateStages(Value::List stages) { stages_ = std::move(stages); }

    // List labels "%d: %s, %s aw, %s aw"; with a running stage, " (Running)" on that one and
    // " (Completed)" on every earlier one.
    std::vector<std::string> getList(std::optional<int> runningStage = std::nullopt) const;

    // The set-up file: LF line ends, written atomically. load() replaces list and extraData
    // only when the whole file could be read; otherwise throws StageError and changes nothing.
    void save(const std::filesystem::path& path) const;
    void load(const std::filesystem::path& path);

    // The stored form (a rebuilt stage-list object) and back.
    ValuePtr toValue() const;
    static Stages fromValue(const ValuePtr& value);

    ValuePtr extraData;  // map: name, basis, imc, tare, initWeight, mode

private:
    Value::List stages_;
};

}  // namespace hyx
