// The document flow of the controller: opening, saving, closing and switching documents, the
// questions about unsaved changes, and the one view refresh of chart and table. It asks the
// user through Dialogs and shows through the view; the rest of the controller reaches it only
// through HYXDownloader's operations of the same names. On the user-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/dialogs.h"
#include "app/document_manager.h"
#include "app/main_view.h"
#include "model/view_state.h"

namespace hyx::app {

class CatalogService;

inline constexpr const char* kReadOnlyTitle = "Replace Read-Only File";
inline constexpr const char* kReloadTitle = "Reload File";

// A document the instrument filed that has never been saved under a name of the user's: it
// is saved through the save dialog, never into the program's working folder.
bool neverSaved(const std::string& key);

class DocumentFlow {
public:
    // refresh(askInstrument) is the controller's refresh of tool bar and menus; with false
    // it uses the test state the controller knows.
    DocumentFlow(Dialogs& dialogs, DocumentManager& documents, ViewState& viewState,
                 std::shared_ptr<CatalogService>& catalog, std::function<MainView&()> view,
                 std::function<void(bool)> refresh);

    Dialogs& dialogs;
    DocumentManager& docs;
    ViewState& view;
    // The controller's lab catalog the opened files are filed into (empty: none).
    std::shared_ptr<CatalogService>& catalog;

    std::string windowTitle() const;
    // Default file name for the current document: name-23Dec2024-1433 + ext.
    std::string getDefaultFilename(const std::string& ext) const;

    // Reads a file and shows it as the current document. When it cannot be read or shown,
    // throws and leaves the documents and the view as they were.
    void open(const std::string& fname, const std::optional<std::string>& override = {});
    // Opens and shows a failure in the user's words; a document already open with unsaved
    // changes is read again only when the user agrees. False when nothing was opened.
    bool openAndReport(const std::string& fname);
    bool save(const std::string& fname, const WriteOptions& options = {});
    // Saves the current document to path, asking first when path is a read-only file; a
    // failure is logged and shown. False when nothing was saved.
    bool saveAndReport(const std::string& path);
    // How a file may be written: replacing a read-only file only when the user agrees;
    // nullopt when the user said No.
    std::optional<WriteOptions> askHowToWrite(const std::string& path);
    void closeCurrent();
    void closeOthers(const std::string& key);
    void closeAll();
    void switchFiles();
    // false: nothing to save or No; true: saved; nullopt: Cancel (or the save did not happen).
    std::optional<bool> checkForSave();

    // The commands of the File and Isotherms menus.
    void OnOpenFile();
    void OnCloseFile();
    void OnSaveFile();
    void OnSaveAsFile(bool rename = true);
    void OnPreviousFile();
    void OnNextFile();
    void OnCloseAll();
    void OnSaveAll();
    void selectDocument(const std::string& key);

    // The view refresh: chart series and grid rows rebuilt from the documents and shown.
    void updatePlotAndTable(bool preserveXaxis = true, bool preserveYaxes = true);
    void ViewDefaultLayout() { updatePlotAndTable(false, false); }
    void clearDisplay();
    // After the documents or the current one changed: menus, chart, table and title.
    void afterDocumentChange(bool defaultLayout);

private:
    std::function<MainView&()> view_;
    std::function<void(bool)> refresh_;
};

}  // namespace hyx::app
