// The main window: menu bar from the declared menu model, tool bar with the caption and port
// choice, the chart page or the grid page, and the status bar with its progress gauge.
#pragma once

#include <wx/font.h>
#include <wx/frame.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/desktop_window.h"
#include "app/hyx_downloader.h"
#include "support/message_bus.h"

class wxButton;
class wxChoice;
class wxComboBox;
class wxGauge;
class wxMenu;
class wxMenuItem;
class wxPanel;
class wxStaticText;
class wxHtmlHelpController;

namespace hyx::gui {

class ChartPanel;
class LargeGridPane;
class WxWizardWindows;

class HYXDownloaderGUI : public wxFrame, public app::DesktopWindow {
public:
    HYXDownloaderGUI(app::HYXDownloader& controller, const app::WindowPlace& place);
    ~HYXDownloaderGUI() override;

    app::HYXDownloader& dt;
    // What the caption and the status bar's remark show.
    std::string connectionText, statusNote;

    LargeGridPane* largeGridPane = nullptr;
    wxPanel* graphAndMiniGridPane = nullptr;
    ChartPanel* plotPane = nullptr;  // the chart pane
    // The port choice: the listed ports, or a device path typed by the user.
    wxComboBox* portCH = nullptr;
    wxButton* portRefresh = nullptr;
    wxStaticText* selectionTxt = nullptr;
    wxStaticText* selectionFirmwareTxt = nullptr;  // the caption's later lines
    std::map<std::string, wxButton*> toolbaritems;

    // MainView
    void showToolbar(const app::ToolbarState& toolbar) override;
    void showMenus(const app::MenuBarModel& menus) override;
    void setConnectionText(const std::string& text) override;
    void setTitle(const std::string& title) override;
    void drawPlot(const RefreshData& data, bool preserveXaxis, bool preserveYaxes) override;
    void updateTable(TableRows rows, const std::vector<std::string>& labels) override;
    void clearDisplay() override;
    std::vector<std::int64_t> markedRecords() const override;
    void showGrid(bool grid) override;
    void showStatus(const Status& status) override;
    // MainWindow
    void setStatusNote(const std::string& note) override;
    app::WindowPlace place() const override;
    void destroyAll() override;
    std::string getSelectedPort() const override;
    void RefreshCommPortChoice() override;
    void showInformationDialog(const app::DeviceInfoRows& rows,
                               std::function<std::string()> updateTime) override;
    void showScreenDialog(app::DeviceScreenSource& source) override;

    // Requests the user's attention; restores the window when minimised, else focuses it.
    // Also run for the bus message "BringToFront".
    void BringToFront();
    void requestClose() override;
    void copySelection() override;
    void selectAllCells() override;
    void selectVisibleRows() override;
    void viewModels() override;
    chart::PlotCanvas* plotter() override;
    chart::CairoPainter* plotPicture() override;
    void copyPlotToClipboard() override;
    void showHelp() override;
    void showAbout() override;
    bool openCalculator(const std::string& id) override;      // in calc_windows.cpp
    bool openAnalysis(const std::string& key) override;       // in analysis_open.cpp
    bool openIsothermSource(const std::string& id) override;  // in isotherm_generation_windows.cpp
    bool openCatalogWindow(app::CatalogWindow which) override;  // in catalog_windows.cpp
    void showConsole() override;
    bool openWithDefaultApplication(const std::string& path) override;
    app::WizardWindows* wizardWindows() override;
    // The models report of the selected rows; nullopt when the selection gives no time
    // range. A failed fit throws.
    std::optional<std::string> selectedModelsReport();

private:
    std::unique_ptr<WxWizardWindows> wizardWindows_;
    // First filling of the port choice: the remembered port when listed, else the first.
    void fillPortChoice();
    // Shows the ports as the controller lists them now, keeping what the choice shows.
    void applyPortChoice(const std::string& current);
    void bindAccelerators();
    void createMenus();
    void fillMenu(wxMenu* menu, const std::vector<app::MenuItem>& items);
    void syncItems(const std::vector<app::MenuItem>& items);
    void rebuildIsothermsMenu(const app::MenuItem& menu);
    wxPanel* createButtonPanel(wxWindow* parent);
    void placeGauge();
    void redrawToolButtons();
    void fitToolbar();  // the caption and the port choice sized for their texts
    void onMenu(wxCommandEvent& e);
    void onClose(wxCloseEvent& e);
    void onSize(wxSizeEvent& e);

    std::map<int, wxMenuItem*> nativeItems_;
    std::map<std::string, std::string> toolImages_;  // current image of each tool button
    wxMenu* isothermsMenu_ = nullptr;
    std::vector<app::MenuItem> shownIsotherms_;
    wxGauge* gauge_ = nullptr;
    wxPanel* mainPanel_ = nullptr;
    bool busy_ = false;
    std::unique_ptr<wxHtmlHelpController> help_;
    wxFont captionFont_, smallFont_;
    Subscription bringToFront_;
};

}  // namespace hyx::gui
