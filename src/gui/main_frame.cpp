#include "main_frame.h"

#include <wx/aboutdlg.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/fs_arc.h>
#include <wx/gauge.h>
#include <wx/html/helpctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <algorithm>

#include "app/app_info.h"
#include "app/caption.h"
#include "art.h"
#include "grid_pane.h"
#include "help_links.h"
#include "model/quantities.h"
#include "support/bus_topics.h"
#include "support/log.h"
#include "support/resources.h"
#include "tools/isotherm_models.h"
#include "wx_dialogs.h"

namespace hyx::gui {

namespace {

const char* const kToolKeys[] = {"connect", "download",  "export", "table",
                                 "wizard",  "configure", "Stop"};
const char* const kToolImages[] = {"connect.png", "download.png",   "report.png", "table.png",
                                   "wand.png",    "calculator.png", "stop.png"};

wxString capitalised(const std::string& key) {
    wxString s = wxs(key);
    return s.Left(1).Upper() + s.Mid(1);
}

}  // namespace

HYXDownloaderGUI::HYXDownloaderGUI(app::HYXDownloader& controller, const app::WindowPlace& p)
    : wxFrame(nullptr, wxID_ANY, app::kTitle, wxPoint(p.posx, p.posy), wxSize(p.sizex, p.sizey)),
      app::MainWindow(controller) {
    SetMinSize(wxSize(640, 480));
    {
        wxIcon icon;
        icon.CopyFromBitmap(appIconBitmap());
        SetIcon(icon);
    }
    createCommands();
    createMenus();

    auto* sb = CreateStatusBar(2);
    int widths[] = {-1, -1};
    sb->SetStatusWidths(2, widths);
    gauge_ = new wxGauge(sb, wxID_ANY, 100);

    mainPanel_ = new wxPanel(this);
    auto* v = new wxBoxSizer(wxVERTICAL);
    v->Add(createButtonPanel(mainPanel_), 0, wxEXPAND);
    graphAndMiniGridPane = new wxPanel(mainPanel_);
    chartPane_ = new wxPanel(graphAndMiniGridPane, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxBORDER_SUNKEN);
    chartPane_->SetBackgroundColour(wxColour("pink"));
    chartPane_->SetMinSize(wxSize(-1, 200));
    chartPane_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(chartPane_);
        dc.SetTextForeground(*wxBLACK);
        if (!chartText_.empty()) dc.DrawText(wxs(chartText_), 12, 12);
    });
    chartPane_->Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});  // no scrolling of the chart
    auto* cs = new wxBoxSizer(wxVERTICAL);
    cs->Add(chartPane_, 1, wxEXPAND);
    graphAndMiniGridPane->SetSizer(cs);
    largeGridPane = new LargeGridPane(mainPanel_, wxColour("sky blue"));
    largeGridPane->Hide();
    v->Add(graphAndMiniGridPane, 1, wxEXPAND);
    v->Add(largeGridPane, 1, wxEXPAND);
    mainPanel_->SetSizer(v);

    Bind(wxEVT_MENU, &HYXDownloaderGUI::onMenu, this);
    Bind(wxEVT_CLOSE_WINDOW, &HYXDownloaderGUI::onClose, this);
    Bind(wxEVT_SIZE, &HYXDownloaderGUI::onSize, this);

    wxAcceleratorEntry acc[] = {{wxACCEL_CTRL, 'L', wxID_HIGHEST + 1}};
    SetAcceleratorTable(wxAcceleratorTable(1, acc));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            flushLog();  // what was printed so far is in the file the viewer shows
            if (!logPath.empty()) wxLaunchDefaultApplication(wxs(logPath));
        },
        wxID_HIGHEST + 1);

    fillPortChoice();
    UpdateDynamicMenus();
    updateToolbar();
    setConnectionText("");

    bringToFront_ = Subscription(topics::bringToFront, [this](const NoData&) { BringToFront(); });
    CallAfter([this] { BringToFront(); });
}

void HYXDownloaderGUI::BringToFront() {
    // (The toolkit's attention request needs a running event loop.)
    if (wxEventLoopBase::GetActive()) RequestUserAttention();
    if (IsIconized())
        Restore();
    else
        SetFocus();
    Raise();
}

HYXDownloaderGUI::~HYXDownloaderGUI() = default;

void HYXDownloaderGUI::createCommands() {
    auto& c = commands_;
    auto na = [this] { notAvailable(); };
    c["maingui.OnOpenFile"] = [this] { dt.OnOpenFile(); };
    c["maingui.OnCloseFile"] = [this] { dt.OnCloseFile(); };
    c["maingui.OnSaveFile"] = [this] { dt.OnSaveFile(); };
    c["maingui.OnSaveAsFile"] = [this] { dt.OnSaveAsFile(); };
    c["maingui.OnPreviousFile"] = [this] { dt.OnPreviousFile(); };
    c["maingui.OnNextFile"] = [this] { dt.OnNextFile(); };
    c["maingui.OnCloseAll"] = [this] { dt.OnCloseAll(); };
    c["maingui.OnSaveAll"] = [this] { dt.OnSaveAll(); };
    c["maingui.OnQuit"] = [this] { Close(); };
    c["maingui.OnCopy"] = [this] { OnCopy(); };
    c["maingui.OnSelectVisible"] = [this] { largeGridPane->SelectVisible(); };
    c["maingui.OnSelectAll"] = [this] { largeGridPane->SelectAllCells(); };
    c["maingui.toggleTable"] = [this] { toggleTable(); };
    c["maingui.OnSetupConfigure"] = [this] { dt.calculateMoistureContent(); };
    c["maingui.OnHelp"] = [this] { OnHelp(); };
    c["maingui.OnAbout"] = [this] { OnAbout(); };
    c["maingui.OnStandardComparison"] = [this] {
        dt.OnOpenFile();
        notAvailable();
    };
    c["controller.principalaxis"] = [this] { dt.principalaxis(); };
    c["controller.axisselection"] = [this] { dt.axisselection(); };
    c["controller.ViewDefaultLayout"] = [this] { dt.ViewDefaultLayout(); };
    c["controller.OnToggleMultipleIsotherms"] = [this] { dt.OnToggleMultipleIsotherms(); };
    c["controller.OnToggleOverlapAxes"] = [this] { dt.OnToggleOverlapAxes(); };
    c["controller.viewModels"] = [this] { viewModels(); };
    c["controller.ToggleConnection"] = [this] { dt.ToggleConnection(); };
    c["maingui.OnDownload"] = [this] { OnDownload(); };
    c["NoOperation"] = [] { logPrint("No Operation Defined For Menu Item!"); };
    // Commands whose windows and instrument work are not part of this program yet.
    for (const char* name : {"maingui.createReport",
                             "maingui.exportPlot",
                             "maingui.copyPlotToClipboard",
                             "maingui.OnSetDateTime",
                             "maingui.OnStop",
                             "maingui.OnEraseData",
                             "maingui.OnWizard",
                             "maingui.OnStandardsWizard",
                             "maingui.OnViewInformation",
                             "controller.viewScreen",
                             "controller.OnViewStages",
                             "maingui.OnImport_HYXData",
                             "maingui.OnImport_File",
                             "maingui.OnImport_Data",
                             "maingui.OnGroverAwPrediction",
                             "maingui.OnGroverRecipe",
                             "maingui.OnGroverAddedSolute",
                             "maingui.OnNorrishAwPrediction",
                             "maingui.OnNorrishCalcSolute",
                             "maingui.OnRossRecipe",
                             "maingui.OnViewModels",
                             "maingui.OnCompareIso",
                             "maingui.OnHeatSorption",
                             "maingui.OnChiMixing",
                             "maingui.OnDlpMixing",
                             "maingui.OnAwInPackage",
                             "maingui.OnPackageConductForShelf",
                             "maingui.OnPackageConduct",
                             "maingui.OnShelfLife",
                             "maingui.OnGlassTransition",
                             "maingui.OnChemStability",
                             "maingui.OnSurfaceArea",
                             "maingui.OnKinetics",
                             "maingui.OnFeedback",
                             "maingui.OnCheckSoftwareUpdates",
                             "maingui.OnCheckFirmwareUpdates"})
        c[name] = na;
}

void HYXDownloaderGUI::notAvailable() {
    dt.dialogs.showinfo("Not Available", "This feature is not available yet.");
}

void HYXDownloaderGUI::runCommand(const std::string& handler) {
    auto it = commands_.find(handler);
    if (it == commands_.end()) return;
    try {
        it->second();
    } catch (const std::exception& e) {
        logPrint(std::string("Error in menu command ") + handler + ": " + e.what());
        dt.dialogs.showerror("Error", std::string("The following error has occurred: ") + e.what());
    }
}

void HYXDownloaderGUI::createMenus() {
    auto* bar = new wxMenuBar;
    for (const auto& top : menuModel.menus()) {
        auto* menu = new wxMenu;
        fillMenu(menu, top.children);
        bar->Append(menu, wxs(top.label));
    }
    SetMenuBar(bar);
    // A handler name that no command answers to leaves the item doing nothing.
    std::function<void(const std::vector<app::MenuItem>&)> check = [&](const auto& items) {
        for (const auto& it : items) {
            if (!it.separator && !it.isSubMenu && !commands_.count(it.handler))
                logPrint("Menu Error: " + it.label + " can't find " + it.handler);
            check(it.children);
        }
    };
    for (const auto& top : menuModel.menus()) check(top.children);
}

void HYXDownloaderGUI::fillMenu(wxMenu* menu, const std::vector<app::MenuItem>& items) {
    for (const auto& it : items) {
        wxMenuItem* native = nullptr;
        if (it.separator) {
            menu->AppendSeparator();
            continue;
        }
        if (it.isSubMenu) {
            auto* sub = new wxMenu;
            fillMenu(sub, it.children);
            native = menu->AppendSubMenu(sub, wxs(it.label));
        } else {
            native =
                menu->Append(it.id, wxs(it.label), "", it.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
        }
        nativeItems_[it.id] = native;
    }
}

void HYXDownloaderGUI::syncItems(const std::vector<app::MenuItem>& items) {
    for (const auto& it : items) {
        auto n = nativeItems_.find(it.id);
        if (n != nativeItems_.end() && n->second) {
            wxMenuItem* w = n->second;
            if (str(w->GetItemLabel()) != it.label) w->SetItemLabel(wxs(it.label));
            if (w->IsEnabled() != it.enabled) w->Enable(it.enabled);
            if (w->IsCheckable() && w->IsChecked() != it.checked) w->Check(it.checked);
        }
        syncItems(it.children);
    }
}

void HYXDownloaderGUI::rebuildIsothermsMenu() {
    auto* model = menuModel.isothermsMenu();
    if (!model) return;
    wxMenuBar* bar = GetMenuBar();
    if (!isothermsMenu_) {
        isothermsMenu_ = new wxMenu;
        bar->Insert(bar->GetMenuCount() - 1, isothermsMenu_, app::kIsothermsMenu);
    }
    while (isothermsMenu_->GetMenuItemCount() > 0)
        isothermsMenu_->Destroy(isothermsMenu_->FindItemByPosition(0));
    for (const auto& old : shownIsotherms_) nativeItems_.erase(old.id);
    fillMenu(isothermsMenu_, model->children);
    shownIsotherms_ = model->children;
}

void HYXDownloaderGUI::applyMenus() {
    auto* iso = menuModel.isothermsMenu();
    bool changed = !isothermsMenu_ || !iso || iso->children.size() != shownIsotherms_.size();
    for (std::size_t i = 0; !changed && i < iso->children.size(); ++i)
        changed = iso->children[i].id != shownIsotherms_[i].id ||
                  iso->children[i].document != shownIsotherms_[i].document ||
                  iso->children[i].checked != shownIsotherms_[i].checked;
    if (changed) rebuildIsothermsMenu();
    for (const auto& top : menuModel.menus()) syncItems(top.children);
}

void HYXDownloaderGUI::onMenu(wxCommandEvent& e) {
    app::MenuItem* item = menuModel.findById(e.GetId());
    if (!item) {
        e.Skip();
        return;
    }
    if (!item->document.empty()) {
        std::string doc = item->document;
        try {
            dt.selectDocument(doc);
        } catch (const std::exception& ex) {
            logPrint(std::string("Error switching documents: ") + ex.what());
            dt.dialogs.showerror("Error",
                                 std::string("The following error has occurred: ") + ex.what());
        }
        return;
    }
    runCommand(item->handler);
}

wxPanel* HYXDownloaderGUI::createButtonPanel(wxWindow* parent) {
    auto* panel = new wxPanel(parent);
    auto* h = new wxBoxSizer(wxHORIZONTAL);
    // The caption: the instrument or test on the first line, details below in a smaller font.
    auto* caption = new wxBoxSizer(wxVERTICAL);
    selectionTxt = new wxStaticText(panel, wxID_ANY, "New Devices" + wxString(' ', 24));
    selectionTxt->SetMinSize(wxSize(200, -1));
    captionFont_ = selectionTxt->GetFont();
    smallFont_ = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    smallFont_.SetPointSize(std::max(1, smallFont_.GetPointSize() - 1));
    selectionFirmwareTxt = new wxStaticText(panel, wxID_ANY, "");
    selectionFirmwareTxt->SetFont(smallFont_);
    caption->Add(selectionTxt, 0);
    caption->Add(selectionFirmwareTxt, 0, wxTOP, 2);
    h->Add(caption, 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    h->Add(new wxStaticLine(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
           wxEXPAND | wxTOP | wxBOTTOM, 4);
    auto* portBox = new wxBoxSizer(wxVERTICAL);
    portBox->Add(new wxStaticText(panel, wxID_ANY, "Connect Via"), 0, wxBOTTOM, 2);
    portCH = new wxChoice(panel, wxID_ANY, wxDefaultPosition, wxSize(250, -1));
    // The list is read again each time the choice is pressed, before it opens.
    portCH->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        RefreshCommPortChoice();
        updateToolbar();
        e.Skip();
    });
    portCH->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { updateToolbar(); });
    portBox->Add(portCH, 0);
    h->Add(portBox, 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    for (std::size_t i = 0; i < std::size(kToolKeys); ++i) {
        std::string key = kToolKeys[i];
        h->Add(new wxStaticLine(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL),
               0, wxEXPAND | wxTOP | wxBOTTOM, 4);
        auto* b = new wxButton(panel, wxID_ANY, capitalised(key), wxDefaultPosition, wxDefaultSize,
                               wxBORDER_NONE);
        b->SetBitmap(toolBitmap(kToolImages[i]), wxTOP);
        b->Bind(wxEVT_BUTTON, [this, key](wxCommandEvent&) { OnToolClick(key); });
        std::string lower = key;
        lower[0] = static_cast<char>(std::tolower(lower[0]));
        toolbaritems[lower] = b;
        h->Add(b, 0, wxALL, 2);
    }
    panel->SetSizer(h);
    return panel;
}

void HYXDownloaderGUI::OnToolClick(const std::string& key) {
    if (buttonLock_) {
        logPrint("Sorry, locked!");
        return;
    }
    buttonLock_ = true;
    try {
        if (key == "table")
            toggleTable();
        else if (key == "configure")
            dt.calculateMoistureContent();
        else if (key == "connect")
            dt.ToggleConnection();
        else if (key == "download")
            OnDownload();
        else
            notAvailable();
        if (key != "configure" && key != "connect") updateToolbar();
    } catch (const std::exception& e) {
        logPrint(std::string("Tool command failed: ") + e.what());
        dt.dialogs.showerror("Error", std::string("The following error has occurred: ") + e.what());
    }
    buttonLock_ = false;
    updateStatus(0, "Ready");
}

void HYXDownloaderGUI::applyToolbar() {
    auto set = [&](const char* key, const std::string& label, const std::string& image,
                   bool enabled) {
        auto* b = toolbaritems[key];
        if (!b) return;
        if (str(b->GetLabel()) != label) b->SetLabel(wxs(label));
        if (!image.empty()) b->SetBitmap(toolBitmap(image), wxTOP);
        b->Enable(enabled);
    };
    set("connect", toolbar.connectLabel, toolbar.connectImage, true);
    set("download", "Download", "", toolbar.downloadEnabled);
    set("export", "Export", "", toolbar.exportEnabled);
    set("table", toolbar.tableLabel, toolbar.tableImage, true);
    set("wizard", toolbar.wizardLabel, "", toolbar.wizardEnabled);
    set("configure", "Configure", "", toolbar.configureEnabled);
    set("stop", "Stop", "", toolbar.stopEnabled);
    portCH->Enable(toolbar.portEnabled);
    if (mainPanel_) mainPanel_->Layout();
}

void HYXDownloaderGUI::applyConnectionText() {
    if (!selectionTxt) return;
    const app::CaptionLines lines = app::layoutCaption(connectionText);
    selectionTxt->SetFont(lines.smallFirstLine ? smallFont_ : captionFont_);
    selectionTxt->SetLabel(wxs(lines.first));
    selectionFirmwareTxt->SetLabel(wxs(lines.rest));
    if (mainPanel_) mainPanel_->Layout();
}

std::string HYXDownloaderGUI::getSelectedPort() const {
    return portCH ? str(portCH->GetStringSelection()) : std::string();
}

namespace {

std::vector<std::string> listPorts(app::HYXDownloader& dt) {
    try {
        return dt.getPortOptions();
    } catch (const std::exception& e) {
        logPrint(std::string("Could not list the serial ports: ") + e.what());
        return {};
    }
}

}  // namespace

void HYXDownloaderGUI::fillPortChoice() {
    auto options = listPorts(dt);
    portCH->Clear();
    for (const auto& o : options) portCH->Append(wxs(o));
    auto it = dt.settings.find("defaultPort");
    int sel = wxNOT_FOUND;
    if (it != dt.settings.end() && it->is_string())
        sel = portCH->FindString(wxs(it->get<std::string>()), true);
    if (sel == wxNOT_FOUND && !options.empty()) sel = 0;
    if (sel != wxNOT_FOUND) portCH->SetSelection(sel);
}

void HYXDownloaderGUI::RefreshCommPortChoice() {
    std::string remembered = getSelectedPort();
    auto options = listPorts(dt);
    portCH->Clear();
    for (const auto& o : options) portCH->Append(wxs(o));
    int sel = remembered.empty() ? wxNOT_FOUND : portCH->FindString(wxs(remembered), true);
    if (sel == wxNOT_FOUND && options.size() == 1) sel = 0;
    if (sel != wxNOT_FOUND) portCH->SetSelection(sel);
}

void HYXDownloaderGUI::setTitle(const std::string& title) {
    SetTitle(wxs(title));
}

void HYXDownloaderGUI::drawPlot(const RefreshData& data, bool, bool) {
    updateStatus(0, "Drawing...");
    std::string text;
    for (const auto& d : data.plots) {
        wxFileName fn(wxs(d.key));
        text += (text.empty() ? "" : ", ") + str(fn.GetName());
    }
    chartText_ =
        text.empty() ? std::string() : "Chart of " + text + " against " + dt.view.principalAxis;
    chartPane_->Refresh();
    updateStatus(0, "Ready");
}

void HYXDownloaderGUI::updateTable(TableRows rows, const std::vector<std::string>& labels) {
    largeGridPane->updateTable(std::move(rows), labels);
    updateStatus(0, "Ready");
}

void HYXDownloaderGUI::clearDisplay() {
    chartText_.clear();
    chartPane_->Refresh();
    largeGridPane->updateTable({}, {});
}

std::vector<std::int64_t> HYXDownloaderGUI::markedRecords() const {
    return largeGridPane->data.markedRecords();
}

void HYXDownloaderGUI::showGrid(bool grid) {
    if (grid) largeGridPane->grid->SetFocus();
    graphAndMiniGridPane->Show(!grid);
    largeGridPane->Show(grid);
    mainPanel_->Layout();
}

void HYXDownloaderGUI::updateStatus(int percent, const std::string& message) {
    wxStatusBar* sb = GetStatusBar();
    if (!sb) return;
    sb->SetStatusText("Status:  " + wxs(message), 0);
    gauge_->SetValue(std::clamp(percent, 0, 100));
    bool busy = message != "Ready";
    if (busy == busy_) return;
    busy_ = busy;
    if (wxMenuBar* bar = GetMenuBar())
        for (size_t i = 0; i < bar->GetMenuCount(); ++i) bar->EnableTop(i, !busy);
    mainPanel_->Enable(!busy);
}

app::WindowPlace HYXDownloaderGUI::place() const {
    wxPoint p = GetPosition();
    wxSize s = GetSize();
    return {p.x, p.y, s.x, s.y};
}

void HYXDownloaderGUI::destroyAll() {
    for (wxWindow* w : wxTopLevelWindows)
        if (w != this) w->Destroy();
    Destroy();
}

void HYXDownloaderGUI::onClose(wxCloseEvent& e) {
    if (!dt.handleQuit() && e.CanVeto()) e.Veto();
}

void HYXDownloaderGUI::onSize(wxSizeEvent& e) {
    if (gauge_) {
        wxRect r;
        if (GetStatusBar()->GetFieldRect(1, r)) {
            r.Deflate(2);
            gauge_->SetSize(r);
        }
    }
    e.Skip();
}

void HYXDownloaderGUI::OnCopy() {
    if (!largeGridPane->copyToClipboard())
        dt.dialogs.showinfo(std::string(TableData::kCopyTitle),
                            std::string(TableData::kNothingToCopy));
}

std::optional<std::string> HYXDownloaderGUI::selectedModelsReport() {
    auto times = largeGridPane->data.getSelectedTimes(largeGridPane->selection());
    if (!times) return std::nullopt;
    bool iso = dt.getOpenFullName() && isIsothermPath(*dt.getOpenFullName());
    auto rows = gridModelRows(largeGridPane->data, times->firstRow, times->lastRow, iso);
    return viewModelsReport(calculateModels(rows), times->firstTime, times->lastTime);
}

void HYXDownloaderGUI::viewModels() {
    std::optional<std::string> report;
    try {
        report = selectedModelsReport();
    } catch (const std::exception& e) {
        logPrint(std::string("Model calculation failed: ") + e.what());
        dt.dialogs.showerror(kModelCalculationFailedTitle, modelCalculationFailedText(e));
        return;
    }
    if (!report) {
        dt.dialogs.showinfo(std::string(TableData::kTimeSelectionTitle),
                            std::string(TableData::kTimeSelectionText));
        return;
    }
    dt.dialogs.showinfo("Isotherm Models", *report);
}

void HYXDownloaderGUI::OnHelp() {
    static bool handlerAdded = false;
    if (!handlerAdded) {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        handlerAdded = true;
    }
    const std::filesystem::path book = findInResourceFolders(app::kHelpFile);
    if (book.empty()) {
        dt.dialogs.showerror("Help", std::string("The help book ") + app::kHelpFile +
                                         " is missing; reinstalling the program restores it.");
        return;
    }
    if (!help_) {
        help_ = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, this);
        help_->AddBook(wxFileName(wxs(book.string())));
    }
    help_->DisplayContents();
    routeHelpLinks(*help_);
}

void HYXDownloaderGUI::OnAbout() {
    wxAboutDialogInfo info;
    info.SetName(app::kTitle);
    info.SetVersion(wxs(app::versionStr()));
    info.SetDescription(app::kTitle);
    wxAboutBox(info, this);
}

}  // namespace hyx::gui
