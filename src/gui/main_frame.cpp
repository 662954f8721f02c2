#include "main_frame.h"

#include <wx/aboutdlg.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/display.h>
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
#include <cmath>

#include "app/app_info.h"
#include "app/caption.h"
#include "app/command_registry.h"
#include "app/features.h"
#include "app/selection_models.h"
#include "art.h"
#include "chart/chart_content.h"
#include "chart_panel.h"
#include "device_dialogs.h"
#include "grid_pane.h"
#include "help_links.h"
#include "model/quantities.h"
#include "report_dialog.h"
#include "support/bus_topics.h"
#include "support/data_dirs.h"
#include "support/log.h"
#include "support/resources.h"
#include "test_wizard_window.h"
#include "window_placement.h"
#include "wx_dialogs.h"

namespace hyx::gui {

namespace {

// The label with its declared shortcut after a tab, which shows the keys and binds them.
wxString nativeLabel(const app::MenuItem& it) {
    wxString label = wxs(it.label);
    if (!it.shortcut.empty()) label += "\t" + wxs(it.shortcut);
    return label;
}

}  // namespace

HYXDownloaderGUI::HYXDownloaderGUI(app::HYXDownloader& controller, const app::WindowPlace& p)
    : wxFrame(nullptr, wxID_ANY, app::kTitle, wxPoint(p.posx, p.posy), wxSize(p.sizex, p.sizey)),
      dt(controller) {
    dt.attachWindow(this);
    SetMinSize(wxSize(640, 480));
    {
        wxIcon icon;
        icon.CopyFromBitmap(appIconBitmap());
        SetIcon(icon);
    }
    createMenus();

    auto* sb = CreateStatusBar(2);
    int widths[] = {-1, -1};
    sb->SetStatusWidths(2, widths);
    gauge_ = new wxGauge(sb, wxID_ANY, 100);
    // The status bar lays its fields out in its own size event, after the frame's: the gauge
    // follows the field then, and once more when the event loop is idle again (maximising and
    // restoring resize the bar after the frame's event has been handled).
    sb->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        placeGauge();
        CallAfter([this] { placeGauge(); });
        e.Skip();
    });

    mainPanel_ = new wxPanel(this);
    auto* v = new wxBoxSizer(wxVERTICAL);
    v->Add(createButtonPanel(mainPanel_), 0, wxEXPAND);
    graphAndMiniGridPane = new wxPanel(mainPanel_);
    // The chart pane: a sunken panel that the chart fills.
    auto* chartPane = new wxPanel(graphAndMiniGridPane, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxBORDER_SUNKEN);
    chartPane->SetBackgroundColour(wxColour("pink"));
    chartPane->SetMinSize(wxSize(-1, 200));
    plotPane = new ChartPanel(chartPane);
    plotPane->plotter.emptyHint = chart::kOpenDocumentHint;
    plotPane->plotter.publishStatus = [this](const Status& s) { dt.setStatus(s); };
    plotPane->onContextMenu = [this] { app::plotContextMenu(dt, *this); };
    plotPane->onDoubleClick = [this](chart::PointD p) { app::plotDoubleClick(dt, *this, p); };
    auto* ps = new wxBoxSizer(wxVERTICAL);
    ps->Add(plotPane, 1, wxEXPAND);
    chartPane->SetSizer(ps);
    auto* cs = new wxBoxSizer(wxVERTICAL);
    cs->Add(chartPane, 1, wxEXPAND);
    graphAndMiniGridPane->SetSizer(cs);
    largeGridPane = new LargeGridPane(mainPanel_, wxColour("sky blue"));
    largeGridPane->Hide();
    v->Add(graphAndMiniGridPane, 1, wxEXPAND);
    v->Add(largeGridPane, 1, wxEXPAND);
    mainPanel_->SetSizer(v);

    Bind(wxEVT_MENU, &HYXDownloaderGUI::onMenu, this);
    Bind(wxEVT_CLOSE_WINDOW, &HYXDownloaderGUI::onClose, this);
    Bind(wxEVT_SIZE, &HYXDownloaderGUI::onSize, this);

    bindAccelerators();

    fillPortChoice();
    dt.refreshCommands(dt.knownTestRunning());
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

HYXDownloaderGUI::~HYXDownloaderGUI() {
    if (&dt.window() == this) dt.attachWindow(nullptr);
}

void HYXDownloaderGUI::createMenus() {
    auto* bar = new wxMenuBar;
    for (const auto& top : dt.commands.menuModel.menus()) {
        auto* menu = new wxMenu;
        fillMenu(menu, top.children);
        bar->Append(menu, wxs(top.label));
    }
    SetMenuBar(bar);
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
            native = menu->Append(it.id, nativeLabel(it), "",
                                  it.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
        }
        nativeItems_[it.id] = native;
    }
}

void HYXDownloaderGUI::syncItems(const std::vector<app::MenuItem>& items) {
    for (const auto& it : items) {
        auto n = nativeItems_.find(it.id);
        if (n != nativeItems_.end() && n->second) {
            wxMenuItem* w = n->second;
            if (w->GetItemLabel() != nativeLabel(it)) w->SetItemLabel(nativeLabel(it));
            if (w->IsEnabled() != it.enabled) w->Enable(it.enabled);
            if (w->IsCheckable() && w->IsChecked() != it.checked) w->Check(it.checked);
        }
        syncItems(it.children);
    }
}

void HYXDownloaderGUI::rebuildIsothermsMenu(const app::MenuItem& menu) {
    const app::MenuItem* model = &menu;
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

void HYXDownloaderGUI::showMenus(const app::MenuBarModel& menus) {
    auto* iso = menus.isothermsMenu();
    bool changed = !isothermsMenu_ || !iso || iso->children.size() != shownIsotherms_.size();
    for (std::size_t i = 0; !changed && i < iso->children.size(); ++i)
        changed = iso->children[i].id != shownIsotherms_[i].id ||
                  iso->children[i].document != shownIsotherms_[i].document ||
                  iso->children[i].checked != shownIsotherms_[i].checked;
    if (changed && iso) rebuildIsothermsMenu(*iso);
    for (const auto& top : menus.menus()) syncItems(top.children);
}

void HYXDownloaderGUI::onMenu(wxCommandEvent& e) {
    if (!dt.commands.onMenuItem(e.GetId())) {
        e.Skip();
        return;
    }
    CallAfter([this] { redrawToolButtons(); });
}

wxPanel* HYXDownloaderGUI::createButtonPanel(wxWindow* parent) {
    auto* panel = new wxPanel(parent);
    auto* h = new wxBoxSizer(wxHORIZONTAL);
    // The caption: the instrument or test on the first line, details below in a smaller font.
    // It takes the room the buttons leave, so that every button fits at the default window
    // size; a long status is cut with an ellipsis.
    auto* caption = new wxBoxSizer(wxVERTICAL);
    selectionTxt =
        new wxStaticText(panel, wxID_ANY, "New Devices" + wxString(' ', 24), wxDefaultPosition,
                         wxDefaultSize, wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    selectionTxt->SetMinSize(wxSize(90, -1));
    captionFont_ = selectionTxt->GetFont();
    smallFont_ = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    smallFont_.SetPointSize(std::max(1, smallFont_.GetPointSize() - 1));
    selectionFirmwareTxt = new wxStaticText(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                            wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    selectionFirmwareTxt->SetFont(smallFont_);
    selectionFirmwareTxt->SetMinSize(wxSize(90, -1));
    caption->Add(selectionTxt, 0, wxEXPAND);
    caption->Add(selectionFirmwareTxt, 0, wxEXPAND | wxTOP, 2);
    h->Add(caption, 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    h->Add(new wxStaticLine(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
           wxEXPAND | wxTOP | wxBOTTOM, 4);
    auto* portBox = new wxBoxSizer(wxVERTICAL);
    portBox->Add(new wxStaticText(panel, wxID_ANY, "Connect Via"), 0, wxBOTTOM, 2);
    portCH = new wxComboBox(panel, wxID_ANY, "", wxDefaultPosition, wxSize(250, -1), 0, nullptr,
                            wxCB_DROPDOWN);
    portCH->SetToolTip("The serial port of the instrument; a device path may be typed in");
    // The list is read again whenever it opens or the choice gets the focus, and with the
    // refresh button: ports that came are offered, ports that went are dropped.
    portCH->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& e) {
        RefreshCommPortChoice();
        e.Skip();
    });
    portCH->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        RefreshCommPortChoice();
        e.Skip();
    });
    portCH->Bind(wxEVT_COMBOBOX,
                 [this](wxCommandEvent&) { dt.refreshCommands(dt.knownTestRunning()); });
    portCH->Bind(wxEVT_TEXT,
                 [this](wxCommandEvent&) { dt.refreshCommands(dt.knownTestRunning()); });
    auto* portRow = new wxBoxSizer(wxHORIZONTAL);
    portRow->Add(portCH, 0, wxALIGN_CENTER_VERTICAL);
    portRefresh = new wxButton(panel, wxID_ANY, wxString::FromUTF8("\u21bb"), wxDefaultPosition,
                               wxDefaultSize, wxBU_EXACTFIT);
    portRefresh->SetToolTip("Read the list of serial ports again");
    portRefresh->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        RefreshCommPortChoice();
        dt.refreshCommands(dt.knownTestRunning());
    });
    portRow->Add(portRefresh, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 2);
    portBox->Add(portRow, 0);
    h->Add(portBox, 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    for (const auto& button : dt.commands.toolbar.buttons) {
        const std::string key = button.key;
        h->Add(new wxStaticLine(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL),
               0, wxEXPAND | wxTOP | wxBOTTOM, 4);
        auto* b = new wxButton(panel, wxID_ANY, wxs(button.label), wxDefaultPosition, wxDefaultSize,
                               wxBORDER_NONE);
        b->SetBitmap(toolBitmap(button.image), wxTOP);
        b->Bind(wxEVT_BUTTON, [this, key](wxCommandEvent&) {
            dt.commands.OnToolClick(key);
            CallAfter([this] { redrawToolButtons(); });
        });
        toolbaritems[key] = b;
        toolImages_[key] = button.image;
        h->Add(b, 0, wxTOP | wxBOTTOM, 2);
    }
    h->AddStretchSpacer();
    panel->SetSizer(h);
    return panel;
}

void HYXDownloaderGUI::showToolbar(const app::ToolbarState& toolbar) {
    for (const auto& button : toolbar.buttons) {
        auto* b = toolbaritems[button.key];
        if (!b) continue;
        if (str(b->GetLabel()) != button.label) b->SetLabel(wxs(button.label));
        toolImages_[button.key] = button.image;
        b->Enable(button.enabled);
    }
    portCH->Enable(toolbar.portEnabled);
    portRefresh->Enable(toolbar.portEnabled);
    redrawToolButtons();
    if (mainPanel_) mainPanel_->Layout();
}

void HYXDownloaderGUI::redrawToolButtons() {
    // A button picks its normal or greyed image when its own state changes; one whose frame
    // was disabled by a modal dialog or the busy state keeps the greyed image until the
    // pointer passes over it. Setting the images again picks the right one now.
    for (const auto& [key, b] : toolbaritems) {
        auto image = toolImages_.find(key);
        if (!b || image == toolImages_.end()) continue;
        b->SetBitmap(toolBitmap(image->second), wxTOP);
        b->Refresh();
    }
}

void HYXDownloaderGUI::setConnectionText(const std::string& text) {
    connectionText = text;
    if (!selectionTxt) return;
    const app::CaptionLines lines = app::layoutCaption(connectionText);
    selectionTxt->SetFont(lines.smallFirstLine ? smallFont_ : captionFont_);
    selectionTxt->SetLabel(wxs(lines.first));
    selectionFirmwareTxt->SetLabel(wxs(lines.rest));
    fitToolbar();
}

void HYXDownloaderGUI::fitToolbar() {
    // The caption is as wide as its longer line (up to a limit; a longer text is cut and shown
    // whole in the tip), and the window grows within the display to keep every button beside
    // the caption and the port choice.
    if (!selectionTxt) return;
    int first = 0, rest = 0, height = 0;
    const wxFont firstFont = selectionTxt->GetFont();
    selectionTxt->GetTextExtent(selectionTxt->GetLabel(), &first, &height, nullptr, nullptr,
                                &firstFont);
    selectionFirmwareTxt->GetTextExtent(selectionFirmwareTxt->GetLabel(), &rest, &height, nullptr,
                                        nullptr, &smallFont_);
    const int width = std::clamp(std::max(first, rest) + FromDIP(4), FromDIP(90), FromDIP(320));
    for (wxStaticText* line : {selectionTxt, selectionFirmwareTxt}) line->SetMinSize({width, -1});
    const wxString whole = selectionTxt->GetLabel() + "\n" + selectionFirmwareTxt->GetLabel();
    selectionTxt->SetToolTip(whole.Strip(wxString::both));
    if (!mainPanel_) return;
    mainPanel_->Layout();
    const int needed = selectionTxt->GetParent()->GetSizer()->GetMinSize().x;
    // The window never gets narrower than the tool bar (within the display).
    const int frameWidth = needed + GetSize().x - GetClientSize().x;
    SetMinSize(
        wxSize(std::max(640, std::min(frameWidth, wxDisplay(this).GetClientArea().width)), 480));
    if (IsShown() && !IsMaximized() && GetClientSize().x < needed) {
        SetClientSize(needed, GetClientSize().y);
        keepOnScreen(this);
    }
}

std::string HYXDownloaderGUI::getSelectedPort() const {
    return portCH ? str(portCH->GetValue()) : std::string();
}

void HYXDownloaderGUI::applyPortChoice(const std::string& current) {
    app::PortChoice choice;
    try {
        choice = dt.getPortChoice(current);
    } catch (const std::exception& e) {
        logPrint(std::string("Could not list the serial ports: ") + e.what());
    }
    std::vector<std::string> shown;
    for (unsigned i = 0; i < portCH->GetCount(); ++i) shown.push_back(str(portCH->GetString(i)));
    // Replacing the items of an open list closes it on some platforms: only when they changed.
    if (shown != choice.items) {
        portCH->Clear();
        int widest = 0;
        for (const auto& o : choice.items) {
            portCH->Append(wxs(o));
            widest = std::max(widest, portCH->GetTextExtent(wxs(o)).x);
        }
        // Wide enough for the longest port name beside the drop-down button.
        portCH->SetMinSize(
            {std::clamp(widest + FromDIP(64), FromDIP(250), FromDIP(420)), portCH->GetSize().y});
        fitToolbar();
    }
    if (!choice.typed.empty())
        portCH->ChangeValue(wxs(choice.typed));
    else if (choice.selection >= 0)
        portCH->SetSelection(choice.selection);
    else
        portCH->ChangeValue("");
}

void HYXDownloaderGUI::fillPortChoice() {
    applyPortChoice("");
}

void HYXDownloaderGUI::RefreshCommPortChoice() {
    applyPortChoice(getSelectedPort());
}

void HYXDownloaderGUI::setTitle(const std::string& title) {
    SetTitle(wxs(title));
}

void HYXDownloaderGUI::drawPlot(const RefreshData& data, bool preserveXaxis, bool preserveYaxes) {
    showStatus(Status::working("Drawing..."));
    auto missing = chart::drawPlot(plotPane->plotter, data, dt.view, preserveXaxis, preserveYaxes);
    if (missing) dt.dialogs.showinfo(chart::kMissingDataTitle, *missing);
    showStatus(Status::ready());
}

chart::PlotCanvas* HYXDownloaderGUI::plotter() {
    return &plotPane->plotter;
}

chart::CairoPainter* HYXDownloaderGUI::plotPicture() {
    return &plotPane->picture();
}

void HYXDownloaderGUI::copyPlotToClipboard() {
    if (!plotPane->copyToClipboard())
        dt.dialogs.showerror("Copy Chart", "The chart could not be put on the clipboard.");
}

void HYXDownloaderGUI::updateTable(TableRows rows, const std::vector<std::string>& labels) {
    largeGridPane->updateTable(std::move(rows), labels);
    showStatus(Status::ready());
}

void HYXDownloaderGUI::clearDisplay() {
    plotPane->plotter.reset();
    plotPane->plotter.emptyHint = chart::kOpenDocumentHint;
    plotPane->plotter.clear();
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

void HYXDownloaderGUI::showStatus(const Status& status) {
    wxStatusBar* sb = GetStatusBar();
    if (!sb) return;
    // A remark stays after the ready state until the window is busy again.
    if (status.busy) statusNote.clear();
    std::string shown = status.text;
    if (!status.busy && !statusNote.empty()) shown += " - " + statusNote;
    sb->SetStatusText("Status:  " + wxs(shown), 0);
    gauge_->SetValue(std::clamp(static_cast<int>(std::lround(status.percent)), 0, 100));
    const bool busy = status.busy;
    if (busy == busy_) return;
    busy_ = busy;
    if (wxMenuBar* bar = GetMenuBar())
        for (size_t i = 0; i < bar->GetMenuCount(); ++i) bar->EnableTop(i, !busy);
    mainPanel_->Enable(!busy);
    if (!busy) redrawToolButtons();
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

void HYXDownloaderGUI::placeGauge() {
    wxStatusBar* sb = GetStatusBar();
    if (!gauge_ || !sb) return;
    wxRect r;
    if (sb->GetFieldRect(1, r)) {
        r.Deflate(2);
        if (gauge_->GetRect() != r) gauge_->SetSize(r);
    }
}

void HYXDownloaderGUI::onSize(wxSizeEvent& e) {
    placeGauge();
    CallAfter([this] { placeGauge(); });
    e.Skip();
}

void HYXDownloaderGUI::bindAccelerators() {
    std::vector<wxAcceleratorEntry> entries;
    int id = wxID_HIGHEST + 1;
    for (const app::Command* c : app::commandRegistry().windowKeys()) {
        wxAcceleratorEntry e;
        if (!e.FromString(c->shortcut)) {
            logPrint(std::string("Unknown accelerator keys ") + c->shortcut);
            continue;
        }
        e.Set(e.GetFlags(), e.GetKeyCode(), id);
        entries.push_back(e);
        const app::CommandId command = c->id;
        Bind(
            wxEVT_MENU, [this, command](wxCommandEvent&) { dt.commands.run(command); }, id);
        ++id;
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

void HYXDownloaderGUI::requestClose() {
    Close();
}

void HYXDownloaderGUI::selectAllCells() {
    largeGridPane->SelectAllCells();
}

void HYXDownloaderGUI::selectVisibleRows() {
    largeGridPane->SelectVisible();
}

bool HYXDownloaderGUI::openWithDefaultApplication(const std::string& path) {
    if (wxLaunchDefaultApplication(wxs(path))) return true;
    logPrint("Could not open " + path + " with the default application");
    return false;
}

void HYXDownloaderGUI::showConsole() {
    std::string text = "Open documents: " + std::to_string(dt.docs.openFiles().size()) + "\n";
    for (const auto& key : dt.docs.sortedKeys()) text += "  " + key + "\n";
    text += "Current: " + dt.getOpenFullName().value_or("(none)") + "\n";
    text += "Instrument link: " + (dt.hasLink() ? dt.connectedPort() : std::string("none")) + "\n";
    text += "Status: " + dt.statusText() + "\n";
    text += "Run log: " + currentLogFile().string() + "\n";
    text += "Commands: " + std::to_string(app::commandRegistry().all().size());
    dt.dialogs.showinfo("Developer Console", text);
}

void HYXDownloaderGUI::copySelection() {
    if (!largeGridPane->copyToClipboard())
        dt.dialogs.showinfo(std::string(TableData::kCopyTitle),
                            std::string(TableData::kNothingToCopy));
}

std::optional<std::string> HYXDownloaderGUI::selectedModelsReport() {
    return app::selectionModelsReport(largeGridPane->data, largeGridPane->selection(),
                                      dt.getOpenFullName());
}

void HYXDownloaderGUI::viewModels() {
    const app::SelectionModelsView view = app::viewSelectionModels(
        largeGridPane->data, largeGridPane->selection(), dt.getOpenFullName());
    if (view.report) return showReport(this, app::kSelectionModelsTitle, *view.report);
    if (view.failed) return dt.dialogs.showerror(view.title, view.text);
    dt.dialogs.showinfo(view.title, view.text);
}

void HYXDownloaderGUI::showHelp() {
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
    const bool first = !help_;
    if (first) {
        help_ = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, this);
        help_->AddBook(wxFileName(wxs(book.string())));
    }
    help_->DisplayContents();
    // The help opens over the program the first time, then where the user left it; either way
    // wholly on the display.
    if (first)
        placeOverParent(help_->GetFrame(), this);
    else
        keepOnScreen(help_->GetFrame());
    routeHelpLinks(*help_);
}

void HYXDownloaderGUI::showAbout() {
    wxAboutDialogInfo info;
    info.SetName(app::kTitle);
    info.SetVersion(wxs(app::versionStr()), wxs(app::versionAndBuild()));
    const std::filesystem::path logs =
        currentLogFile().empty() ? getDataDir(APP_NAME) : currentLogFile().parent_path();
    info.SetDescription(wxs(app::aboutDetails(findInResourceFolders(app::kHelpFile), logs)));
    info.SetLicence(wxs(app::kLicence));
    wxAboutBox(info, this);
}

}  // namespace hyx::gui

namespace hyx::gui {

app::WizardWindows* HYXDownloaderGUI::wizardWindows() {
    if (!wizardWindows_) wizardWindows_ = std::make_unique<WxWizardWindows>(this);
    return wizardWindows_.get();
}

void HYXDownloaderGUI::setStatusNote(const std::string& note) {
    statusNote = note;
    if (wxStatusBar* sb = GetStatusBar(); sb && !busy_) {
        std::string shown = "Ready";
        if (!statusNote.empty()) shown += " - " + statusNote;
        sb->SetStatusText("Status:  " + wxs(shown), 0);
    }
}

void HYXDownloaderGUI::showInformationDialog(const app::DeviceInfoRows& rows,
                                             std::function<std::string()> updateTime) {
    HYXInfoGUI dlg(this, rows, std::move(updateTime));
    dlg.ShowModal();
}

void HYXDownloaderGUI::showScreenDialog(app::DeviceScreenSource& source) {
    ViewScreenDialog dlg(this, source);
    dlg.ShowModal();
}

}  // namespace hyx::gui
