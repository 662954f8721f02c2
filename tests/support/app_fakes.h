// A fake main window for headless tests of the desktop controller, and test documents.
#pragma once

#include <string>
#include <vector>

#include "app/hyx_downloader.h"
#include "app/main_window.h"
#include "model/test_document.h"
#include "scripted_dialogs.h"
#include "scripted_forms.h"

namespace hyx::app::testing {

using hyx::testsupport::ScriptedDialogs;

class FakeWindow : public MainWindow {
public:
    explicit FakeWindow(HYXDownloader& controller) : dt(controller) { dt.attachWindow(this); }
    ~FakeWindow() override { dt.attachWindow(nullptr); }
    HYXDownloader& dt;
    std::string title;
    // What the view was last shown.
    ToolbarState toolbar;
    std::string connectionText, statusNote;
    int draws = 0, clears = 0, menuApplies = 0;
    bool lastPreserve = true;
    int tableRows = -1;
    std::vector<std::string> tableLabels;
    std::vector<std::int64_t> marks;
    WindowPlace where{10, 20, 800, 700};
    bool destroyed = false;
    std::vector<std::string> statuses;
    std::vector<Status> statusLog;  // the same, whole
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
    void showStatus(const Status& s) override {
        statuses.push_back(s.text);
        statusLog.push_back(s);
        if (s.busy) statusNote.clear();
    }
    void showToolbar(const ToolbarState& t) override { toolbar = t; }
    void showMenus(const MenuBarModel&) override { ++menuApplies; }
    void setConnectionText(const std::string& t) override { connectionText = t; }
    void setStatusNote(const std::string& n) override { statusNote = n; }
    std::string getSelectedPort() const override { return port; }
    void RefreshCommPortChoice() override { ++portRefreshes; }
    // The device dialogs: what they were opened with; the information dialog presses
    // Update Time when pressUpdateTime is set.
    std::vector<DeviceInfo> infos;
    bool pressUpdateTime = false;
    std::string updatedTime;
    int screens = 0;
    int screenBaud = 0;
    void showDeviceInformation(const DeviceInfo& info,
                               std::function<std::string()> updateTime) override {
        infos.push_back(info);
        if (pressUpdateTime) updatedTime = updateTime();
    }
    void showDeviceScreen(SerialCommHYX& comm) override {
        ++screens;
        screenBaud = comm.port().baudRate();
    }
    WindowPlace place() const override { return where; }
    void destroyAll() override { destroyed = true; }
    // The window commands that only the desktop window can carry out, in call order.
    std::vector<std::string> viewCalls;
    void requestClose() override { viewCalls.push_back("close"); }
    void copySelection() override { viewCalls.push_back("copy"); }
    void selectAllCells() override { viewCalls.push_back("selectAll"); }
    void selectVisibleRows() override { viewCalls.push_back("selectVisible"); }
    void viewModels() override { viewCalls.push_back("viewModels"); }
    void showHelp() override { viewCalls.push_back("help"); }
    void showAbout() override { viewCalls.push_back("about"); }
    void showConsole() override { viewCalls.push_back("console"); }
    void copyPlotToClipboard() override { viewCalls.push_back("copyChart"); }
    bool openWithDefaultApplication(const std::string& path) override {
        viewCalls.push_back("open:" + path);
        return viewerOpens;
    }
    bool viewerOpens = true;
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
