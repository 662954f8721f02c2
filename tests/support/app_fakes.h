// A scripted Dialogs and a fake main window for headless tests of the desktop controller.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/hyx_downloader.h"
#include "app/main_window.h"
#include "model/test_document.h"

namespace hyx::app::testing {

// Answers questions from queues and records every box shown ("info:Title", "yesnocancel:...").
class ScriptedDialogs : public Dialogs {
public:
    std::vector<std::string> shown;
    std::deque<std::optional<bool>> yesNoCancel;
    std::deque<bool> yesNo;
    std::deque<std::string> openPaths, savePaths;
    std::deque<std::optional<std::string>> prompts;
    std::deque<std::optional<int>> singles;
    std::deque<std::optional<std::vector<int>>> multis;
    std::deque<std::optional<ConfigureChoice>> configures;
    std::optional<ConfigureChoice> lastConfigureStart;
    std::string lastSaveDefault, lastOpenPrompt;

    void showinfo(const std::string& t, const std::string&) override {
        shown.push_back("info:" + t);
    }
    void showwarning(const std::string& t, const std::string&) override {
        shown.push_back("warning:" + t);
    }
    void showerror(const std::string& t, const std::string&) override {
        shown.push_back("error:" + t);
    }
    bool askyesno(const std::string& t, const std::string&, Icon) override {
        shown.push_back("yesno:" + t);
        return take(yesNo, false);
    }
    std::optional<bool> askyesnocancel(const std::string& t, const std::string&) override {
        shown.push_back("yesnocancel:" + t);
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
    std::optional<std::string> promptString(const std::string&, const std::string&,
                                            const std::string&, int) override {
        return take(prompts, std::optional<std::string>{});
    }
    std::optional<int> singleChoice(const std::string& t, const std::string&,
                                    const std::vector<std::string>&, int) override {
        shown.push_back("single:" + t);
        return take(singles, std::optional<int>{});
    }
    std::optional<std::vector<int>> multiChoice(const std::string& t, const std::string&,
                                                const std::vector<std::string>&,
                                                const std::vector<int>&) override {
        shown.push_back("multi:" + t);
        return take(multis, std::optional<std::vector<int>>{});
    }
    std::optional<ConfigureChoice> configure(const ConfigureChoice& start) override {
        lastConfigureStart = start;
        return take(configures, std::optional<ConfigureChoice>{});
    }

private:
    template <class Q, class T>
    static T take(Q& q, T fallback) {
        if (q.empty()) return fallback;
        T v = q.front();
        q.pop_front();
        return v;
    }
};

class FakeWindow : public MainWindow {
public:
    using MainWindow::MainWindow;
    std::string title;
    int draws = 0, clears = 0, menuApplies = 0;
    bool lastPreserve = true;
    int tableRows = -1;
    std::vector<std::string> tableLabels;
    std::vector<std::int64_t> marks;
    WindowPlace where{10, 20, 800, 700};
    bool destroyed = false;
    std::vector<std::string> statuses;
    std::string port;
    int portRefreshes = 0;

    void setTitle(const std::string& t) override { title = t; }
    void drawPlot(const RefreshData&, bool px, bool) override {
        ++draws;
        lastPreserve = px;
    }
    void updateTable(TableRows rows, const std::vector<std::string>& labels) override {
        tableRows = static_cast<int>(rows.rowCount());
        tableLabels = labels;
    }
    void clearDisplay() override {
        ++clears;
        tableRows = 0;
    }
    std::vector<std::int64_t> markedRecords() const override { return marks; }
    void showGrid(bool) override {}
    void updateStatus(int, const std::string& m) override { statuses.push_back(m); }
    std::string getSelectedPort() const override { return port; }
    void RefreshCommPortChoice() override { ++portRefreshes; }
    WindowPlace place() const override { return where; }
    void destroyAll() override { destroyed = true; }

protected:
    void applyMenus() override { ++menuApplies; }
    void applyToolbar() override {}
};

// A test document with n records (record ids from 1), written to path.
inline ValuePtr makeTestDocument(int n, bool withFirmware = true) {
    ValuePtr doc = createEmptyData();
    doc->set("name", Value::text("Sample"));
    doc->set("dtype", Value::text("DVS"));
    if (withFirmware) doc->set("firmware", Value::text("HYX 1.2"));
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) {
        lines.push_back(std::to_string(i) + "," + std::to_string(700000000 + 60 * i) + "," +
                        std::to_string(60 * i) +
                        ",0.2500,1600.0,0.00,5.00,25.0000,4,1,1,0,0,0,0,0.0010,0,10,0.001000");
    }
    if (n > 0) appendRecords(*doc, lines);
    return doc;
}

}  // namespace hyx::app::testing
