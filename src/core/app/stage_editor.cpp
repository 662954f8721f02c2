#include "app/stage_editor.h"

#include "comm/stage_codec.h"
#include "model/time_base.h"
#include "support/log.h"
#include "support/text.h"

namespace hyx::app {

using namespace stagekey;

StageEditor::StageEditor(Dialogs& d, bool ro) : dialogs(d), readOnly(ro), form_(newStage()) {}

ValuePtr StageEditor::shown(const ValuePtr& stage) {
    ValuePtr s = stage->clone();
    if (!s->has(triggerch)) s->set(triggerch, Value::integer(triggerEvents(*s)));
    if (!s->has(timeoutch)) s->set(timeoutch, Value::integer(0));
    return s;
}

void StageEditor::showSelection() {
    if (selection && *selection < stages.size()) form_ = shown(stages.at(*selection));
}

void StageEditor::formChanged(const ValuePtr& formStage) {
    ValuePtr s = formStage->clone();
    for (const auto& rule : stageFieldRules()) {
        if (shownText(*s, rule).empty() && !stageText(*s, rule.key).empty())
            s->set(rule.key, Value::wide(""));
    }
    form_ = s;
    if (readOnly || !selection || *selection >= stages.size() || locked(*selection)) return;
    stages.items()[*selection] = s->clone();
}

bool StageEditor::locked(std::size_t index) const {
    return !readOnly && runningStage && *runningStage >= 0 &&
           index <= static_cast<std::size_t>(*runningStage);
}

StageFormState StageEditor::formState() const {
    StageFormState st;
    const int unit = stageInt(*form_, timeoutch);
    st.shownType = stageInt(*form_, stagetype);
    for (const auto& rule : stageFieldRules())
        st.red[std::string(rule.key)] = fieldShowsRed(rule, stageText(*form_, rule.key), unit);
    const bool running = !readOnly && runningStage && *runningStage >= 0;
    if (readOnly) {
        st.fieldsEnabled = st.addEnabled = st.removeEnabled = false;
        st.upEnabled = st.downEnabled = st.refreshEnabled = st.loadEnabled = false;
        return st;
    }
    st.loadEnabled = !running;
    if (!selection) {
        st.upEnabled = false;
        st.downEnabled = !running;
        st.addEnabled = st.removeEnabled = !running;
        return st;
    }
    const std::size_t sel = *selection;
    st.fieldsEnabled = !locked(sel);
    st.upEnabled = sel > 0;
    st.downEnabled = sel + 1 < stages.size();
    if (running) {
        const auto r = static_cast<std::size_t>(*runningStage);
        if (sel <= r) st.upEnabled = st.downEnabled = false;
        if (sel == r + 1) st.upEnabled = false;
        st.addEnabled = sel >= r;
        st.removeEnabled = sel > r;
    }
    return st;
}

std::vector<std::string> StageEditor::labels() {
    if (!readOnly && runningStage && askRunningStage) {
        if (auto r = askRunningStage()) runningStage = *r;
    }
    return stages.getList(readOnly ? std::nullopt : runningStage);
}

bool StageEditor::leavePage(bool toNext) {
    if (!toNext || readOnly) return true;
    if (auto refused = checkLeavePage(stages.items(), name)) {
        dialogs.showerror(refused->title, refused->text);
        return false;
    }
    return true;
}

void StageEditor::select(std::optional<std::size_t> index) {
    if (index && *index >= stages.size()) index.reset();
    selection = index;
    showSelection();
}

void StageEditor::addStage() {
    if (stages.size() >= MAX_STAGES) {
        dialogs.showinfo(stagetext::kStageLimitTitle, stagetext::kAddLimitText);
        return;
    }
    if (readOnly || (selection && runningStage &&
                     *selection < static_cast<std::size_t>(std::max(0, *runningStage))))
        return;
    auto& items = stages.items();
    std::size_t at = 0;
    ValuePtr copy = form_->clone();
    if (selection && *selection < items.size()) {
        copy = items[*selection]->clone();
        at = *selection + 1;
    } else if (runningStage && *runningStage >= 0) {
        return;  // nothing goes in front of the running stage
    }
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), copy);
    select(at);
}

void StageEditor::removeSelection() {
    if (stages.size() <= 1) {
        dialogs.showinfo(stagetext::kStageLimitTitle, stagetext::kRemoveLimitText);
        return;
    }
    if (!selection || *selection >= stages.size()) {
        logPrint("Nothing selected to remove!");
        return;
    }
    if (readOnly || locked(*selection)) return;
    auto& items = stages.items();
    const std::size_t at = *selection;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
    select(at == 0 ? 0 : at - 1);
}

void StageEditor::shiftUp() {
    if (!selection || !formState().upEnabled) return;
    if (stages.shiftup(*selection)) select(*selection - 1);
}

void StageEditor::shiftDown() {
    if (!selection || !formState().downEnabled) return;
    if (stages.shiftdown(*selection)) select(*selection + 1);
}

void StageEditor::doRefresh(SerialCommHYX& comm) {
    const auto info = comm.getTestInfo(true);
    if (!info) throw StageError("The instrument reports no wizard test description.");
    const ValuePtr list = comm.getStages(true);
    tare = info->tare;
    initWeight = info->initialWeight;
    mode = static_cast<int>(info->mode);
    name = info->name;
    basis = info->basis == "Dry Basis" ? 1 : 0;
    imc = info->initialMC < 0 ? std::string() : formatReal(info->initialMC);
    stages.updateStages(list->items());
    stages.extraData = extraData();
    select(stages.empty() ? std::nullopt : std::optional<std::size_t>(0));
}

bool StageEditor::OnRefresh(SerialCommHYX& comm) {
    if (!stages.empty() && !dialogs.askyesno(stagetext::kRefreshTitle, stagetext::kRefreshText))
        return false;
    doRefresh(comm);
    return true;
}

ValuePtr StageEditor::extraData() const {
    TestSetup s;
    s.name = name;
    s.basis = basis;
    s.imc = imc;
    s.tare = tare;
    s.initWeight = initWeight;
    s.mode = mode;
    return s.toExtraData();
}

void StageEditor::saveTestConfig(long long now) {
    const std::string path = dialogs.asksavefilename(
        "", FileTypes{stagetext::kConfigFilter, {}}, "Save file as",
        safeFileNamePart(name) + "-" + quorToAsciiClean24Filename(now) + ".hconfig");
    if (path.empty()) return;
    stages.extraData = extraData();
    try {
        stages.save(path);
    } catch (const std::exception& e) {
        logPrint(std::string("Failed to save the configuration: ") + e.what());
        dialogs.showerror("Save Configuration Failed", e.what());
    }
}

void StageEditor::loadTestConfig() {
    const std::string path = dialogs.askopenfilename("", FileTypes{stagetext::kConfigFilter, {}},
                                                     stagetext::kLoadPrompt);
    if (path.empty()) return;
    Stages loaded;
    try {
        loaded.load(path);
    } catch (const std::exception& e) {
        logPrint(std::string("Failed to load the configuration: ") + e.what());
        dialogs.showerror("Load Configuration Failed", e.what());
        return;
    }
    stages = loaded;
    const TestSetup s = TestSetup::fromExtraData(*stages.extraData);
    name = s.name;
    basis = s.basis;
    imc = s.imc;
    tare = s.tare.value_or(0.0);
    initWeight = s.initWeight.value_or(0.0);
    mode = s.mode;
    select(stages.empty() ? std::nullopt : std::optional<std::size_t>(0));
}

void StageEditor::fill(const std::string& testName, const std::string& basisText,
                       const std::string& imcText, const Value::List& stageList) {
    name = testName;
    basis = basisText == "Dry Basis" ? 1 : 0;
    const auto v = parseStageNumber(imcText);
    imc = v && *v < 0 ? std::string() : imcText;
    tare.reset();
    initWeight.reset();
    mode = 0;
    Value::List copies;
    for (const auto& s : stageList) copies.push_back(shown(s));
    stages.updateStages(std::move(copies));
    select(stages.empty() ? std::nullopt : std::optional<std::size_t>(0));
}

}  // namespace hyx::app
