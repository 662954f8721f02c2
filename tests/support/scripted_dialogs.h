// The one scripted dialogs service of the tests: answers from queues, records what was shown.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/dialogs.h"
#include "model/processing.h"

namespace hyx::testsupport {

// Answers questions from queues and records every box shown: `shown` by kind and title
// ("info:Title", "yesnocancel:Title"), `texts` their texts in the same order, `boxes` both
// together ("error|Title|Text").
// An empty queue answers No, Cancel or nothing chosen; askyesno answers defaultYes then.
class ScriptedDialogs : public Dialogs {
public:
    std::vector<std::string> shown, texts, boxes;
    std::deque<std::optional<bool>> yesNoCancel;
    std::deque<bool> yesNo;
    bool defaultYes = false;
    std::deque<std::string> openPaths, savePaths;
    std::deque<int> saveFilters;  // filter index chosen with each save path (default 0)
    std::deque<std::optional<std::string>> prompts;
    std::deque<std::optional<int>> singles;
    std::deque<std::optional<std::vector<int>>> multis;
    std::string lastSaveDefault, lastOpenPrompt;

    void showinfo(const std::string& t, const std::string& m) override { record("info", t, m); }
    void showwarning(const std::string& t, const std::string& m) override {
        record("warning", t, m);
    }
    void showerror(const std::string& t, const std::string& m) override { record("error", t, m); }
    bool askyesno(const std::string& t, const std::string& m, Icon) override {
        record("yesno", t, m);
        return take(yesNo, defaultYes);
    }
    // Recorded as "yesno-default-no": the question's default button is No.
    bool askyesnoDefaultNo(const std::string& t, const std::string& m, Icon) override {
        record("yesno-default-no", t, m);
        return take(yesNo, defaultYes);
    }
    std::optional<bool> askyesnocancel(const std::string& t, const std::string& m) override {
        record("yesnocancel", t, m);
        return take(yesNoCancel, std::optional<bool>{});
    }
    std::string askopenfilename(const std::string&, const FileTypes&,
                                const std::string& p) override {
        lastOpenPrompt = p;
        return take(openPaths, std::string());
    }
    std::string asksavefilename(const std::string& dir, const FileTypes&, const std::string&,
                                const std::string& def, bool) override {
        lastSaveDefault = (std::filesystem::path(dir) / def).string();
        return take(savePaths, std::string());
    }
    // With saveFilters scripted, the filter chosen is the next of them; otherwise the one the
    // name's extension picks, as a dialog that cannot tell would report.
    SaveChoice asksavefilenameAndFilter(const std::string& dir, const FileTypes& types,
                                        const std::string& p, const std::string& def,
                                        bool ask) override {
        if (saveFilters.empty()) return Dialogs::asksavefilenameAndFilter(dir, types, p, def, ask);
        std::string path = asksavefilename(dir, types, p, def, ask);
        return {path, take(saveFilters, 0)};
    }
    std::vector<std::string> promptDefaults;  // default text of every prompt shown
    std::optional<std::string> promptString(const std::string&, const std::string&,
                                            const std::string& def, int) override {
        promptDefaults.push_back(def);
        return take(prompts, std::optional<std::string>{});
    }
    std::optional<int> singleChoice(const std::string& t, const std::string& m,
                                    const std::vector<std::string>&, int) override {
        shown.push_back("single:" + t);
        texts.push_back(m);
        return take(singles, std::optional<int>{});
    }
    std::optional<std::vector<int>> multiChoice(const std::string& t, const std::string& m,
                                                const std::vector<std::string>&,
                                                const std::vector<int>&) override {
        shown.push_back("multi:" + t);
        texts.push_back(m);
        return take(multis, std::optional<std::vector<int>>{});
    }

private:
    void record(const std::string& kind, const std::string& title, const std::string& text) {
        shown.push_back(kind + ":" + title);
        texts.push_back(text);
        boxes.push_back(kind + "|" + title + "|" + text);
    }
    template <class Q, class T>
    static T take(Q& q, T fallback) {
        if (q.empty()) return fallback;
        T v = q.front();
        q.pop_front();
        return v;
    }
};

}  // namespace hyx::testsupport
