// The feature forms for headless tests: Configure answers from a script, the stage viewer
// records what it was given. Each showing is noted in the dialogs' list of what was shown.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "app/feature_forms.h"
#include "scripted_dialogs.h"

namespace hyx::testsupport {

class ScriptedForms : public app::FeatureForms {
public:
    explicit ScriptedForms(ScriptedDialogs& dialogs) : dialogs_(dialogs) {}

    std::deque<std::optional<ConfigureChoice>> configures;  // empty: Cancel
    std::optional<ConfigureChoice> lastConfigureStart;
    std::vector<app::StageViewData> stageViews;

    std::optional<ConfigureChoice> configure(const ConfigureChoice& start) override {
        lastConfigureStart = start;
        dialogs_.shown.push_back("form:Configure");
        dialogs_.texts.push_back({});
        if (configures.empty()) return std::nullopt;
        auto answer = configures.front();
        configures.pop_front();
        return answer;
    }
    void showStageInformation(const app::StageViewData& data) override {
        dialogs_.shown.push_back("stages:Stage Information");
        dialogs_.texts.push_back(data.name);
        stageViews.push_back(data);
    }

private:
    ScriptedDialogs& dialogs_;
};

}  // namespace hyx::testsupport
