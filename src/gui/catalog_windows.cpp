#include "catalog_windows.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <cstdlib>

#include "app/catalog_service.h"
#include "catalog/catalog_error.h"
#include "catalog/catalog_location.h"
#include "main_frame.h"
#include "model/file_messages.h"
#include "model/test_document.h"
#include "support/log.h"
#include "support/settings.h"
#include "window_placement.h"
#include "wx_hooks.h"

namespace hyx::gui {

namespace {

wxString wx(const std::string& s) {
    return wxString::FromUTF8(s);
}

void setColumns(wxListCtrl* list, const std::vector<std::string>& columns,
                const std::vector<int>& widths) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        list->AppendColumn(wx(columns[i]), wxLIST_FORMAT_LEFT, i < widths.size() ? widths[i] : 120);
}

void addRow(wxListCtrl* list, const std::vector<std::string>& cells) {
    const long row = list->InsertItem(list->GetItemCount(), wx(cells.empty() ? "" : cells[0]));
    for (std::size_t c = 1; c < cells.size(); ++c)
        list->SetItem(row, static_cast<long>(c), wx(cells[c]));
}

// Where the queries go, read on the user-interface thread; the query itself opens its own
// connection on the worker (connections are never shared between threads).
std::string queryLocation(app::HYXDownloader& dt) {
    if (dt.catalog) return dt.catalog->location();
    return app::desktopCatalogLocation(dt.settings);
}

// A query's worker may wait for a server that does not answer: a closed window does not
// wait for it.
template <class Result>
void runsDetached(BackgroundTask<Result>& task) {
    task.setDetachOnDestroy(true);
}

constexpr const char* kSearching = "Searching...";

wxTextCtrl* field(wxWindow* parent, wxSizer* row, const char* label, int width) {
    row->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    auto* t = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(width, -1),
                             wxTE_PROCESS_ENTER);
    row->Add(t, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    return t;
}

}  // namespace

// --- Find Tests ----------------------------------------------------------------------------

FindTestsFrame::FindTestsFrame(wxWindow* owner, app::HYXDownloader& dt)
    : wxFrame(owner, wxID_ANY, "Find Tests", wxDefaultPosition, wxSize(1080, 520),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "FindTests"),
      dt_(dt),
      query_(makeWxJobRunner()) {
    runsDetached(query_);
    auto* panel = new wxPanel(this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* filters = new wxBoxSizer(wxHORIZONTAL);
    sample = field(panel, filters, "Sample:", 170);
    serial = field(panel, filters, "Serial:", 100);
    filters->Add(new wxStaticText(panel, wxID_ANY, "Kind:"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT,
                 8);
    kind = new wxChoice(panel, wxID_ANY);
    for (const auto& k : app::kFindTestsKinds) kind->Append(wx(k));
    kind->SetSelection(0);
    filters->Add(kind, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    since = field(panel, filters, "From:", 120);
    until = field(panel, filters, "To:", 120);
    since->SetHint("YYYY-MM-DD");
    until->SetHint("YYYY-MM-DD");
    findButton = new wxButton(panel, wxID_ANY, "Find");
    filters->Add(findButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    top->Add(filters, 0, wxEXPAND | wxALL, 6);

    list = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    setColumns(list, app::kFindTestsColumns, {170, 90, 70, 70, 140, 140, 400});
    top->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    status = new wxStaticText(panel, wxID_ANY, "");
    bottom->Add(status, 1, wxALIGN_CENTER_VERTICAL);
    pruneButton = new wxButton(panel, wxID_ANY, "Remove Missing Files");
    bottom->Add(pruneButton, 0);
    top->Add(bottom, 0, wxEXPAND | wxALL, 6);
    panel->SetSizer(top);

    findButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { search(); });
    for (auto* t : {sample, serial, since, until})
        t->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { search(); });
    kind->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { search(); });
    list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { sortBy(e.GetColumn()); });
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { openRow(e.GetIndex()); });
    pruneButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { pruneMissing(); });
    search();
}

app::FindTestsQuery FindTestsFrame::typed() const {
    app::FindTestsQuery q;
    q.sample = sample->GetValue().utf8_string();
    q.serial = serial->GetValue().utf8_string();
    q.kind = kind->GetStringSelection().utf8_string();
    q.since = since->GetValue().utf8_string();
    q.until = until->GetValue().utf8_string();
    return q;
}

void FindTestsFrame::search() {
    const app::FindTestsQuery q = typed();
    status->SetLabel(kSearching);
    pruneButton->Enable(false);
    query_.start(
        [location = queryLocation(dt_), q](Progress&) {
            auto catalog = Catalog::open(location);
            return app::findTests(*catalog, q);
        },
        [this](std::vector<app::FoundTest> found) { showRows(std::move(found)); },
        [this](std::exception_ptr failure) {
            rows.clear();
            fill();
            status->SetLabel(wx(failureText(failure)));
        });
}

void FindTestsFrame::showRows(std::vector<app::FoundTest> found) {
    rows = std::move(found);
    app::sortFoundTests(rows, static_cast<std::size_t>(sortColumn_), ascending_);
    fill();
}

void FindTestsFrame::fill() {
    list->Freeze();
    list->DeleteAllItems();
    std::size_t missing = 0;
    for (const auto& r : rows) {
        addRow(list, r.cells());
        if (r.missing) {
            ++missing;
            list->SetItemTextColour(list->GetItemCount() - 1, *wxLIGHT_GREY);
        }
    }
    list->Thaw();
    std::string text = std::to_string(rows.size()) + (rows.size() == 1 ? " file" : " files");
    if (missing) text += ", " + std::to_string(missing) + " missing";
    status->SetLabel(wx(text + ". Double-click a file to open it."));
    pruneButton->Enable(missing > 0);
}

void FindTestsFrame::sortBy(int column) {
    if (column < 0) return;
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    app::sortFoundTests(rows, static_cast<std::size_t>(column), ascending_);
    fill();
}

void FindTestsFrame::openRow(long row) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return;
    const auto& r = rows[static_cast<std::size_t>(row)];
    if (r.missing) {
        dt_.dialogs.showerror("Error", "The file " + r.entry.path +
                                           " is no longer there. Remove Missing Files takes it "
                                           "out of the catalog.");
        return;
    }
    try {
        dt_.open(r.entry.path);
    } catch (const std::exception& e) {
        logFailure("open " + r.entry.path, e);
        dt_.dialogs.showerror("Error", openFailureText(r.entry.path, e));
    }
}

void FindTestsFrame::pruneMissing() {
    std::vector<std::string> missing;
    for (const auto& r : rows)
        if (r.missing) missing.push_back(r.entry.path);
    const app::FindTestsQuery q = typed();
    status->SetLabel(kSearching);
    pruneButton->Enable(false);
    // Removed, then searched again on the same connection.
    query_.start(
        [location = queryLocation(dt_), q, missing](Progress&) {
            auto catalog = Catalog::open(location);
            for (const auto& path : missing) catalog->removeEntry(path);
            return app::findTests(*catalog, q);
        },
        [this](std::vector<app::FoundTest> found) { showRows(std::move(found)); },
        [this](std::exception_ptr failure) {
            fill();
            status->SetLabel(wx(failureText(failure)));
        });
}

// --- Standard Check History ----------------------------------------------------------------

CheckHistoryFrame::CheckHistoryFrame(wxWindow* owner, app::HYXDownloader& dt)
    : wxFrame(owner, wxID_ANY, "Standard Check History", wxDefaultPosition, wxSize(980, 760),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "StandardCheckHistory"),
      dt_(dt),
      query_(makeWxJobRunner()) {
    runsDetached(query_);
    auto* panel = new wxPanel(this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(panel, wxID_ANY, "Instrument:"), 0, wxALIGN_CENTER_VERTICAL);
    instrument = new wxChoice(panel, wxID_ANY, wxDefaultPosition, wxSize(160, -1));
    row->Add(instrument, 0, wxLEFT, 6);
    summary = new wxStaticText(panel, wxID_ANY, "");
    row->Add(summary, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
    top->Add(row, 0, wxEXPAND | wxALL, 6);

    list = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(-1, 180), wxLC_REPORT);
    setColumns(list, app::kCheckColumns, {130, 90, 90, 80, 300, 260});
    top->Add(list, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    chart = new CalcChart(panel, "Individuals control chart of the offsets", wxSize(900, 420),
                          "controlChart");
    chart->setLabel([](chart::PointD p) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Check %.0f\nOffset: %.4f %%", p.x, p.y);
        return std::string(buf);
    });
    top->Add(chart, 1, wxEXPAND | wxALL, 6);
    navigation = new ChartNavigation(panel, dt.dialogs, {chart});
    top->Add(navigation, 0, wxLEFT | wxBOTTOM, 6);
    panel->SetSizer(top);

    instrument->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        showInstrument(instrument->GetStringSelection().utf8_string());
    });
    // The connected or current test's instrument first, else the first one.
    std::string preferred;
    if (auto doc = dt.docs.current()) preferred = getDocText(*doc, key::serial);
    summary->SetLabel(kSearching);
    query_.start(
        [location = queryLocation(dt_), preferred](Progress&) {
            auto catalog = Catalog::open(location);
            Found found;
            found.serials = catalog->checkSerials();
            if (found.serials->empty()) return found;
            found.serial = found.serials->front();
            for (const auto& s : *found.serials)
                if (s == preferred) found.serial = s;
            found.history = app::checkHistory(*catalog, found.serial);
            return found;
        },
        [this](Found found) { show(std::move(found)); },
        [this](std::exception_ptr failure) { summary->SetLabel(wx(failureText(failure))); });
}

void CheckHistoryFrame::showInstrument(const std::string& serial) {
    list->DeleteAllItems();
    history = {};
    summary->SetLabel(kSearching);
    query_.start(
        [location = queryLocation(dt_), serial](Progress&) {
            auto catalog = Catalog::open(location);
            Found found;
            found.serial = serial;
            found.history = app::checkHistory(*catalog, serial);
            return found;
        },
        [this](Found found) { show(std::move(found)); },
        [this](std::exception_ptr failure) { summary->SetLabel(wx(failureText(failure))); });
}

void CheckHistoryFrame::show(Found found) {
    if (found.serials) {
        instrument->Clear();
        for (const auto& s : *found.serials) instrument->Append(wx(s));
        if (found.serials->empty()) {
            summary->SetLabel("No standard checks are filed yet.");
            return;
        }
        instrument->SetStringSelection(wx(found.serial));
    }
    list->DeleteAllItems();
    history = std::move(*found.history);
    for (const auto& c : history.checks) addRow(list, app::checkCells(c));
    summary->SetLabel(wx(history.summary));
    if (history.chart)
        chart->show(app::checkHistoryGraphics(history), app::checkHistoryXRange(history));
    else
        chart->clear();
}

// --- Audit Trail ---------------------------------------------------------------------------

AuditTrailFrame::AuditTrailFrame(wxWindow* owner, app::HYXDownloader& dt)
    : wxFrame(owner, wxID_ANY, "Audit Trail", wxDefaultPosition, wxSize(1100, 560),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "AuditTrail"),
      dt_(dt),
      query_(makeWxJobRunner()) {
    runsDetached(query_);
    auto* panel = new wxPanel(this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    list = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    setColumns(list, app::kAuditColumns, {50, 130, 80, 100, 60, 460, 200});
    top->Add(list, 1, wxEXPAND | wxALL, 6);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    verdict = new wxStaticText(panel, wxID_ANY, "");
    bottom->Add(verdict, 1, wxALIGN_CENTER_VERTICAL);
    verifyButton = new wxButton(panel, wxID_ANY, "Refresh and Verify");
    bottom->Add(verifyButton, 0);
    top->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    panel->SetSizer(top);
    verifyButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { refresh(); });
    refresh();
}

void AuditTrailFrame::refresh() {
    list->DeleteAllItems();
    verdict->SetForegroundColour(GetForegroundColour());
    verdict->SetLabel(kSearching);
    query_.start(
        [location = queryLocation(dt_)](Progress&) {
            auto catalog = Catalog::open(location);
            Found found;
            found.events = catalog->events();
            found.verdict = app::auditVerdict(*catalog);
            return found;
        },
        [this](Found found) { show(found); },
        [this](std::exception_ptr failure) { verdict->SetLabel(wx(failureText(failure))); });
}

void AuditTrailFrame::show(const Found& found) {
    list->Freeze();
    list->DeleteAllItems();
    for (const auto& e : found.events) addRow(list, app::auditCells(e));
    list->Thaw();
    if (!found.events.empty()) list->EnsureVisible(list->GetItemCount() - 1);
    verdict->SetLabel(wx(found.verdict));
    verdict->SetForegroundColour(
        found.verdict.rfind("Audit trail intact", 0) == 0 ? wxColour(0, 110, 0) : *wxRED);
}

// --- Catalog settings ----------------------------------------------------------------------

CatalogSettingsDialog::CatalogSettingsDialog(wxWindow* owner, app::HYXDownloader& dt)
    : wxDialog(owner, wxID_ANY, "Catalog"), dt_(dt), tester_(makeWxJobRunner()) {
    runsDetached(tester_);
    auto* top = new wxBoxSizer(wxVERTICAL);
    local = new wxRadioButton(this, wxID_ANY, "Local catalog in the data folder", wxDefaultPosition,
                              wxDefaultSize, wxRB_GROUP);
    server = new wxRadioButton(this, wxID_ANY, "Shared catalog on a server:");
    top->Add(local, 0, wxALL, 8);
    top->Add(new wxStaticText(this, wxID_ANY, wx(defaultCatalogLocation())), 0, wxLEFT | wxRIGHT,
             30);
    top->Add(server, 0, wxALL, 8);
    address = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(460, -1));
    address->SetHint("postgresql://user@host:5432/catalog");
    top->Add(address, 0, wxEXPAND | wxLEFT | wxRIGHT, 30);
    top->Add(new wxStaticText(this, wxID_ANY,
                              "The password is read from the PostgreSQL password file "
                              "(~/.pgpass or PGPASSFILE), never from the address."),
             0, wxALL, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    testButton = new wxButton(this, wxID_ANY, "Test");
    row->Add(testButton, 0);
    result = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxSize(420, -1));
    row->Add(result, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    top->Add(row, 0, wxEXPAND | wxALL, 8);
    if (const char* env = std::getenv("HYX_CATALOG"); env && *env)
        top->Add(new wxStaticText(this, wxID_ANY,
                                  wx("HYX_CATALOG is set: this session uses " +
                                     shownCatalogLocation(env) + ".")),
                 0, wxALL, 8);
    top->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    const std::string stored = settingText(dt.settings, app::kCatalogSettingKey);
    const bool shared = stored.rfind("postgres", 0) == 0;
    (shared ? server : local)->SetValue(true);
    if (shared) address->SetValue(wx(stored));
    address->Enable(shared);
    local->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { address->Enable(false); });
    server->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { address->Enable(true); });
    testButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { test(); });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent& e) {
            if (apply()) e.Skip();
        },
        wxID_OK);
}

std::string CatalogSettingsDialog::chosenLocation() const {
    if (local->GetValue()) return {};
    const std::string typed = address->GetValue().utf8_string();
    if (typed.find_first_not_of(" \t") == std::string::npos)
        throw CatalogError("Give the server's address, postgresql://user@host:port/catalog.");
    if (typed.rfind("postgres", 0) != 0)
        throw CatalogError("A server's address starts with postgresql://.");
    return app::checkedCatalogSetting(typed);
}

void CatalogSettingsDialog::test() {
    std::string location;
    try {
        location = chosenLocation();
    } catch (const std::exception& e) {
        showResult(e.what());
        return;
    }
    showResult("Testing...");
    // The test opens the catalog, which a server that does not answer makes wait.
    tester_.start([location](Progress&) { return app::testCatalogLocation(location); },
                  [this](std::string text) { showResult(text); },
                  [this](std::exception_ptr failure) { showResult(failureText(failure)); });
}

void CatalogSettingsDialog::showResult(const std::string& text) {
    result->SetLabel(wx(text));
    result->Wrap(420);
    Layout();
    Fit();
}

bool CatalogSettingsDialog::apply() {
    std::string location;
    try {
        location = chosenLocation();
    } catch (const std::exception& e) {
        dt_.dialogs.showerror("Catalog", e.what());
        return false;
    }
    if (location.empty())
        dt_.settings.erase(app::kCatalogSettingKey);
    else
        dt_.settings[app::kCatalogSettingKey] = location;
    try {
        if (dt_.saveSettings) dt_.saveSettings(dt_.settings);
    } catch (const std::exception& e) {
        logFailure("Catalog settings", e);
        dt_.dialogs.showerror("Catalog", e.what());
    }
    if (dt_.catalog) dt_.catalog->setLocation(app::desktopCatalogLocation(dt_.settings));
    logPrint("Catalog: " + shownCatalogLocation(app::desktopCatalogLocation(dt_.settings)));
    return true;
}

// --- The main window's side ----------------------------------------------------------------

bool HYXDownloaderGUI::openCatalogWindow(app::CatalogWindow which) {
    const char* names[] = {"FindTests", "StandardCheckHistory", "AuditTrail"};
    try {
        if (which == app::CatalogWindow::Settings) {
            CatalogSettingsDialog dialog(this, dt);
            placeOverParent(&dialog, this);
            dialog.ShowModal();
            return true;
        }
        // One window of each kind: a second request brings it forward, refreshed.
        if (wxWindow* open = wxWindow::FindWindowByName(names[static_cast<int>(which)], this)) {
            if (auto* f = dynamic_cast<FindTestsFrame*>(open)) f->search();
            if (auto* a = dynamic_cast<AuditTrailFrame*>(open)) a->refresh();
            open->Raise();
            return true;
        }
        wxFrame* frame = nullptr;
        switch (which) {
            case app::CatalogWindow::FindTests:
                frame = new FindTestsFrame(this, dt);
                break;
            case app::CatalogWindow::CheckHistory:
                frame = new CheckHistoryFrame(this, dt);
                break;
            case app::CatalogWindow::AuditTrail:
                frame = new AuditTrailFrame(this, dt);
                break;
            case app::CatalogWindow::Settings:
                break;
        }
        if (frame) {
            placeOverParent(frame, this);
            frame->Show();
        }
    } catch (const std::exception& e) {
        logFailure("catalog window", e);
        dt.dialogs.showerror("Error", e.what());
    }
    return true;
}

}  // namespace hyx::gui
