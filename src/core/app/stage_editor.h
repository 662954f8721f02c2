// The test and stage editor of the Setup Stages page and the Stage Information dialog,
// without widgets: the stage list and selection, the test fields, the form rules (which
// controls are usable, which fields show red), adding, removing, moving, the refresh from the
// instrument and the stage-configuration files. The desktop page mirrors it into controls.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "comm/serial_comm_hyx.h"
#include "model/stage_config.h"
#include "model/stage_rules.h"

namespace hyx::app {

// What the form shows after the form rules.
struct StageFormState {
    bool fieldsEnabled = false;       // a stage is selected and not locked by a running test
    int shownType = STAGE_DDI;        // the fields of this stage type are shown
    std::map<std::string, bool> red;  // by text key
    bool addEnabled = true, removeEnabled = true, upEnabled = false, downEnabled = true;
    bool refreshEnabled = true, loadEnabled = true, saveEnabled = true;
};

class StageEditor {
public:
    StageEditor(Dialogs& dialogs, bool readOnly = false);

    Dialogs& dialogs;
    const bool readOnly;
    Stages stages;
    std::optional<std::size_t> selection;
    std::string name = stagetext::kDefaultName;
    int basis = 0;  // 0 wet, 1 dry
    std::string imc;
    std::optional<double> tare, initWeight;
    int mode = 0;
    // The running stage while a test runs; labels ask `askRunningStage` for it afresh.
    std::optional<int> runningStage;
    std::function<std::optional<int>()> askRunningStage;

    // The values in the form (a stage description).
    const ValuePtr& form() const { return form_; }
    // The form changed: fields whose check box is set (and the trigger while its choice is
    // "Off") are emptied, and the result is stored into the selected stage.
    void formChanged(const ValuePtr& formStage);
    StageFormState formState() const;
    // List labels; while a test runs the running stage is asked first.
    std::vector<std::string> labels();
    bool nextAllowed() const { return hyx::nextAllowed(name, stages.items(), imc); }
    // Next: refuses (with its box) a DVS stage without time-out and trigger or a '*' name.
    bool leavePage(bool toNext);
    // A stage before or at the running stage cannot change.
    bool locked(std::size_t index) const;

    void select(std::optional<std::size_t> index);
    void addStage();
    void removeSelection();
    void shiftUp();
    void shiftDown();

    // The wizard test and stages from the instrument; the editor stays as it was when a query
    // fails or no wizard test is reported (throws).
    void doRefresh(SerialCommHYX& comm);
    // The refresh button: asks first when there are stages. False when the user said No.
    bool OnRefresh(SerialCommHYX& comm);
    // Save and Load Configuration; a failure is shown and changes nothing.
    void saveTestConfig(long long nowQuorSec);
    void loadTestConfig();
    // The read-only view of a downloaded test.
    void fill(const std::string& testName, const std::string& basisText, const std::string& imcText,
              const Value::List& stageList);

    // The test fields and page state as stored with the stages.
    ValuePtr extraData() const;
    WizTestSettings testSettings() const { return {name, basis, imc}; }

private:
    // setValues: a copy of the stage with the keys older stages lack.
    static ValuePtr shown(const ValuePtr& stage);
    void showSelection();

    ValuePtr form_;
};

}  // namespace hyx::app
