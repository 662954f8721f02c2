// The lab catalog's windows: Find Tests, Standard Check History and Audit Trail (tool windows
// of their own) and the modal Catalog settings dialog. What they show is decided in
// app/catalog_views.h; these bind it to widgets. Each query runs in the background on a
// connection of its own (a server that does not answer may take seconds): the window says it
// is searching meanwhile, a newer query replaces a running one, and a window closed early
// drops its result.
#pragma once

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <optional>
#include <string>
#include <vector>

#include "app/catalog_views.h"
#include "app/hyx_downloader.h"
#include "calc_chart.h"
#include "support/background_task.h"

namespace hyx::gui {

class FindTestsFrame : public wxFrame {
public:
    FindTestsFrame(wxWindow* owner, app::HYXDownloader& dt);
    void search();
    void sortBy(int column);
    void openRow(long row);
    void pruneMissing();

    wxTextCtrl *sample, *serial, *since, *until;
    wxChoice* kind;
    wxListCtrl* list;
    wxButton *findButton, *pruneButton;
    wxStaticText* status;
    std::vector<app::FoundTest> rows;

private:
    app::FindTestsQuery typed() const;
    void fill();
    void showRows(std::vector<app::FoundTest> found);
    app::HYXDownloader& dt_;
    int sortColumn_ = 4;
    bool ascending_ = true;
    BackgroundTask<std::vector<app::FoundTest>> query_;
};

class CheckHistoryFrame : public wxFrame {
public:
    CheckHistoryFrame(wxWindow* owner, app::HYXDownloader& dt);
    void showInstrument(const std::string& serial);

    wxChoice* instrument;
    wxListCtrl* list;
    CalcChart* chart;
    ChartNavigation* navigation;
    wxStaticText* summary;
    app::CheckHistory history;

private:
    struct Found {
        std::optional<std::vector<std::string>> serials;  // when the instruments were asked for
        std::string serial;
        std::optional<app::CheckHistory> history;
    };
    void show(Found found);
    app::HYXDownloader& dt_;
    BackgroundTask<Found> query_;
};

class AuditTrailFrame : public wxFrame {
public:
    AuditTrailFrame(wxWindow* owner, app::HYXDownloader& dt);
    void refresh();

    wxListCtrl* list;
    wxStaticText* verdict;
    wxButton* verifyButton;

private:
    struct Found {
        std::vector<AuditEvent> events;
        std::string verdict;
    };
    void show(const Found& found);
    app::HYXDownloader& dt_;
    BackgroundTask<Found> query_;
};

// Local catalog, or a shared one on a server (its address, tested with Test); OK stores the
// choice in the settings and moves the filing there.
class CatalogSettingsDialog : public wxDialog {
public:
    CatalogSettingsDialog(wxWindow* owner, app::HYXDownloader& dt);
    // The location as chosen (empty: the local default); throws CatalogError for one that may
    // not be stored.
    std::string chosenLocation() const;
    // Tests the chosen location in the background ("Testing..." until it answers).
    void test();
    // Stores the choice; false (with the reason shown) when it may not be stored.
    bool apply();

    wxRadioButton *local, *server;
    wxTextCtrl* address;
    wxButton* testButton;
    wxStaticText* result;

private:
    void showResult(const std::string& text);
    app::HYXDownloader& dt_;
    BackgroundTask<std::string> tester_;
};

}  // namespace hyx::gui
