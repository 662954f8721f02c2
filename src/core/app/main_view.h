// The main window as the controller sees it: a narrow, one-way view. The controller pushes
// what is to be shown (tool bar, menus, caption, title, chart, table, status) and reads back
// the few things the window holds for it (the chosen port, its place). A refresh never asks
// the instrument: the caller passes what it knows. NullView serves headless use.
#pragma once

#include <string>
#include <vector>

#include "model/series_builder.h"
#include "support/status.h"

namespace hyx::app {

class MenuBarModel;
struct ToolbarState;

struct WindowPlace {
    int posx = -1, posy = -1, sizex = 1024, sizey = 600;
};

class MainView {
public:
    virtual ~MainView() = default;

    // The tool bar's buttons and the port choice as the last refresh left them.
    virtual void showToolbar(const ToolbarState& toolbar) = 0;
    // The menus (labels, enabled states, check marks, the Isotherms menu's entries).
    virtual void showMenus(const MenuBarModel& menus) = 0;
    // The instrument caption at the left of the tool bar (instrument and test state).
    virtual void setConnectionText(const std::string& text) = 0;
    virtual void setTitle(const std::string& title) = 0;
    // Draws the chart series of the documents the refresh built.
    virtual void drawPlot(const RefreshData& data, bool preserveXaxis, bool preserveYaxes) = 0;
    // Hands the current document's rows to the grid.
    virtual void updateTable(TableRows rows, const std::vector<std::string>& labels) = 0;
    // Empty chart and empty table.
    virtual void clearDisplay() = 0;
    // "Status:  <text>" and the gauge; the window is disabled while the status is busy.
    virtual void showStatus(const Status& status) = 0;

    // The display name chosen in the port choice; empty when nothing is chosen.
    virtual std::string getSelectedPort() const = 0;
    // Lists the ports again, keeping the choice when it is still there.
    virtual void RefreshCommPortChoice() = 0;
    virtual WindowPlace place() const = 0;
    // Destroys the window (and every other top-level window); the event loop then ends.
    virtual void destroyAll() = 0;
};

// The view of a controller without a window: shows nothing, chooses no port.
class NullView : public MainView {
public:
    void showToolbar(const ToolbarState&) override {}
    void showMenus(const MenuBarModel&) override {}
    void setConnectionText(const std::string&) override {}
    void setTitle(const std::string&) override {}
    void drawPlot(const RefreshData&, bool, bool) override {}
    void updateTable(TableRows, const std::vector<std::string>&) override {}
    void clearDisplay() override {}
    void showStatus(const Status&) override {}
    std::string getSelectedPort() const override { return {}; }
    void RefreshCommPortChoice() override {}
    WindowPlace place() const override { return {}; }
    void destroyAll() override {}
};

}  // namespace hyx::app
