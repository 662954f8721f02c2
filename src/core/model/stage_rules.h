// What a stage field may hold and when a stage, a test set-up or a key typed into a field is
// acceptable, with the texts the stage editor shows (labels, tool-tips, messages). Used alike
// by the editor and by `hyxtool start-test`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/value.h"

namespace hyx {

// One text field of a stage with its inclusive valid range.
struct StageFieldRule {
    std::string_view key;       // "starttc"
    std::string_view checkKey;  // the check box that empties it ("startcb"), or empty
    std::string_view label;     // "Start (aw):"
    double low, high;           // the time-out's range depends on its unit (timeoutRange)
    std::string_view tooltip;
    bool ddi, dvs;  // used by that stage type
};

// start, final, temperature, resolution, flow, step, trigger, time-out, in form order.
const std::vector<StageFieldRule>& stageFieldRules();
// nullptr for a key that is not a text field of a stage.
const StageFieldRule* stageFieldRule(std::string_view key);

struct StageRange {
    double low, high;
};
// Minutes 5-59, hours 1-23, days 1-30; any other unit counts as minutes.
StageRange timeoutRange(int unit);
// The range of a text field; the time-out's follows the unit.
StageRange fieldRange(const StageFieldRule& rule, int timeoutUnit);

// Whether the field is used by the stage type (0 DDI, 1 DVS).
bool fieldUsed(const StageFieldRule& rule, int stageType);
// The colour rule of the form: red when the text is not a number or lies outside the range;
// empty text is never red.
bool fieldShowsRed(const StageFieldRule& rule, std::string_view text, int timeoutUnit);

// Whether the field counts for validation: used by the stage type and not emptied by its
// check box (the trigger also not while its choice is "Off").
bool fieldCounts(const Value& stage, const StageFieldRule& rule);
// The text of a field as the form shows it: empty when its check box is set (or, for the
// trigger, when its choice is "Off").
std::string shownText(const Value& stage, const StageFieldRule& rule);

// The editor's validity of one stage. A stage whose values are of the wrong kind is invalid.
bool isValid(const Value& stage);
// Why a stage is invalid, one sentence per field, e.g. "\"Start (aw):\" must be a number from
// 0.03 to 0.95, not \"0.99\"."; empty when it is valid.
std::vector<std::string> stageProblems(const Value& stage);

// The initial moisture content: empty, or a number from 0 to 100.
bool imcValid(std::string_view text);
// Next and Back on the Setup Stages page: a name, at least one stage, every stage valid and
// a valid initial moisture content.
bool nextAllowed(std::string_view name, const Value::List& stages, std::string_view imc);

// A box the editor shows: title and text.
struct StageMessage {
    std::string title, text;
};
// The checks on leaving the Setup Stages page forward: a DVS stage with neither a time-out
// nor a trigger, then a name with '*'. Absent when the page may be left.
std::optional<StageMessage> checkLeavePage(const Value::List& stages, std::string_view name);

// The key filter of the number fields: whether `text` (the field's text after the key) can
// still become a number; a blank is always refused.
bool numberKeyAcceptable(std::string_view text);

namespace stagetext {
inline constexpr int kFieldMaxLength = 10;
inline constexpr int kNameMaxLength = 20;
inline constexpr const char* kDefaultName = "Untitled";

inline constexpr const char* kStageTypeLabel = "Stage Type:";
inline constexpr const char* kStageTypes[] = {"DDI", "DVS"};
inline constexpr const char* kStageTypeTooltip =
    "DDI is a dynamic dew point isotherm that rapidly sorbs the\nsample to achieve an evenly "
    "distributed set of data points.\nDVS controls at a constant humidity and waits for "
    "the\nweight to stabilize.";
inline constexpr const char* kTimeoutUnits[] = {"Minutes", "Hours", "Days"};
inline constexpr const char* kLoopChoices[] = {"Off", "On"};
inline constexpr const char* kBasisChoices[] = {"Wet Basis", "Dry Basis"};
// "Off", "1 event", "2 events" ... "10 events".
std::vector<std::string> triggerChoices();

inline constexpr const char* kStageLimitTitle = "Stage Limit Reached";
inline constexpr const char* kAddLimitText =
    "You cannot add more stages. You cannot have more than 20 stages.\nYou must delete a stage "
    "to be able to create another.";
inline constexpr const char* kRemoveLimitText =
    "You cannot delete all stages. You must have one or more stages.\nYou must modify this "
    "stage instead of deleting it.";
inline constexpr const char* kIncompleteTitle = "Incomplete data";
inline constexpr const char* kIncompleteText =
    "DVS stage %d must have either a timeout or a trigger!";
inline constexpr const char* kIllegalNameTitle = "Illegal Name";
inline constexpr const char* kIllegalNameText = "The test name cannot contain '*'!";
inline constexpr const char* kRefreshTitle = "Are you sure?";
inline constexpr const char* kRefreshText =
    "Do you really want to overwrite your settings with the device's settings?";
inline constexpr const char* kLoadPrompt = "Choose hyx config file to restore";
inline constexpr const char* kConfigFilter = "*.hconfig";

inline constexpr const char* kAddTooltip = "Add new item to list";
inline constexpr const char* kRemoveTooltip = "Remove selected item from list";
inline constexpr const char* kUpTooltip = "Move selected item up in list";
inline constexpr const char* kDownTooltip = "Move selected item down in list";
inline constexpr const char* kRefreshTooltip = "Refresh items in list";
inline constexpr const char* kEndStageLabel = "End Current Stage";
inline constexpr const char* kEndStageTooltip =
    "Stops current stage, proceeds to the next stage. To \"edit\" the current stage, check box "
    "and insert new stage after current stage with desired stage behavior from current state of "
    "sample. (See manual for more details)";
}  // namespace stagetext

}  // namespace hyx
