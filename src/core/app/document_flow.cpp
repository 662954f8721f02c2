#include "app/document_flow.h"

#include <filesystem>

#include "app/app_info.h"
#include "app/catalog_service.h"
#include "app/model_curves.h"
#include "comm/connection_controller.h"
#include "model/file_messages.h"
#include "model/series_builder.h"
#include "model/test_document.h"
#include "model/time_base.h"
#include "support/log.h"
#include "support/text.h"
#include "support/write_events.h"

namespace hyx::app {

namespace {

const char* const kSaveChangesTitle = "Save Changes";
const char* const kSaveChangesText = "Do you want to save changes before closing?";

}  // namespace

bool neverSaved(const std::string& key) {
    return !std::filesystem::path(key).has_parent_path() &&
           (key.find("Untitled") != std::string::npos || key.ends_with(kStandardSuffix));
}

DocumentFlow::DocumentFlow(Dialogs& dialogs, DocumentManager& documents, ViewState& viewState,
                           std::shared_ptr<CatalogService>& catalog,
                           std::function<MainView&()> view, std::function<void(bool)> refresh)
    : dialogs(dialogs),
      docs(documents),
      view(viewState),
      catalog(catalog),
      view_(std::move(view)),
      refresh_(std::move(refresh)) {}

std::string DocumentFlow::windowTitle() const {
    std::string t = titleWithVersion();
    if (auto name = docs.getOpenName()) t += " - " + *name;
    return t;
}

// --- Document manager -----------------------------------------------------------------------

void DocumentFlow::afterDocumentChange(bool defaultLayout) {
    refresh_(false);
    updatePlotAndTable(!defaultLayout, !defaultLayout);
    view_().setTitle(windowTitle());
}

void DocumentFlow::open(const std::string& fname, const std::optional<std::string>& override) {
    const std::string key = override ? *override : fname;
    const ValuePtr replaced = docs.document(key);
    const auto previousCurrent = docs.currentOpen();
    const ViewState previousView = view;
    bool preBeta = docs.open(fname, override);
    try {
        if (isIsothermPath(key)) view.principalAxis = "Water Activity";
        afterDocumentChange(true);
    } catch (...) {
        // A document that cannot be shown is not opened: everything returns to how it was.
        if (replaced)
            docs.put(key, replaced);
        else
            docs.remove(key);
        docs.restoreCurrent(previousCurrent);
        view = previousView;
        try {
            afterDocumentChange(false);
        } catch (const std::exception& e) {
            logPrint(std::string("Could not show the documents again: ") + e.what());
        }
        throw;
    }
    if (catalog) catalog->fileFile(fname);
    if (preBeta) {
        dialogs.showinfo("Pre-Beta HYX File",
                         "The file you just opened is from an Beta version.\n"
                         "Its proper behavior cannot be guaranteed.");
    }
}

bool DocumentFlow::openAndReport(const std::string& fname) {
    // A document already open with unsaved changes is read again only when the user agrees.
    if (const ValuePtr open = docs.document(fname); open && isDirty(*open)) {
        const std::string name = std::filesystem::path(fname).filename().string();
        if (!dialogs.askyesno(kReloadTitle,
                              name + " is already open and has unsaved changes.\nReload it "
                                     "from the file and lose the changes?",
                              Icon::Warning)) {
            if (docs.select(fname)) afterDocumentChange(true);
            return true;
        }
    }
    try {
        open(fname);
        return true;
    } catch (const std::exception& e) {
        logFailure("open " + fname, e);
        dialogs.showerror("Open Failed", openFailureText(fname, e));
        return false;
    }
}

bool DocumentFlow::save(const std::string& fname, const WriteOptions& options) {
    const std::string oldKey = docs.currentOpen().value_or("");
    bool refiled = docs.save(fname, options);
    if (refiled) {
        // The grid's marks follow the document to its new name.
        auto marks = view.hiddenRids.find(oldKey);
        if (marks != view.hiddenRids.end()) {
            auto rids = std::move(marks->second);
            view.hiddenRids.erase(marks);
            view.setHidden(fname, std::move(rids));
        }
        afterDocumentChange(false);
    }
    return refiled;
}

std::optional<WriteOptions> DocumentFlow::askHowToWrite(const std::string& path) {
    WriteOptions options;
    if (!isReadOnlyFile(path)) return options;
    const std::string name = std::filesystem::path(path).filename().string();
    if (!dialogs.askyesno(kReadOnlyTitle, name + " is read-only.\nDo you want to replace it?",
                          Icon::Warning))
        return std::nullopt;
    options.replaceReadOnly = true;
    return options;
}

bool DocumentFlow::saveAndReport(const std::string& path) {
    try {
        auto options = askHowToWrite(path);
        if (!options) return false;
        save(path, *options);
        return true;
    } catch (const std::exception& e) {
        logPrint("Failed to save " + path + ": " + e.what());
        dialogs.showerror("Save Failed", saveFailureText(path, e));
        return false;
    }
}

void DocumentFlow::closeCurrent() {
    docs.closeCurrent();
    if (docs.openFiles().empty()) clearDisplay();
    afterDocumentChange(false);
}

void DocumentFlow::closeOthers(const std::string& key) {
    docs.closeOthers(key);
    clearDisplay();
    refresh_(false);
}

void DocumentFlow::closeAll() {
    docs.closeAll();
    clearDisplay();
    refresh_(false);
}

void DocumentFlow::switchFiles() {
    updatePlotAndTable();
    view_().setTitle(windowTitle());
}

std::optional<bool> DocumentFlow::checkForSave() {
    ValuePtr doc = docs.current();
    if (!doc || !isDirty(*doc)) return false;
    auto answer = dialogs.askyesnocancel(kSaveChangesTitle, kSaveChangesText);
    if (!answer) return std::nullopt;
    if (*answer) {
        OnSaveAsFile(false);
        // A cancelled or failed save must not let the caller throw the changes away.
        if (isDirty(*doc)) return std::nullopt;
    }
    return answer;
}

// --- File and Isotherms commands --------------------------------------------------------------

void DocumentFlow::OnOpenFile() {
    FileTypes types;
    types.pattern = "All Compatible Files (*.hyx;*.isotherm)|*.hyx;*.isotherm";
    std::string path = dialogs.askopenfilename("", types, "Choose hyx or isotherm file to restore");
    if (!path.empty()) openAndReport(path);
    refresh_(true);
}

void DocumentFlow::OnCloseFile() {
    if (!checkForSave()) return;
    if (!docs.hasCurrent()) return;
    closeCurrent();
    ViewDefaultLayout();
}

void DocumentFlow::OnSaveFile() {
    if (!docs.hasCurrent()) return;
    const std::string key = *docs.currentOpen();
    if (neverSaved(key)) {
        OnSaveAsFile(true);
        return;
    }
    saveAndReport(key);
}

void DocumentFlow::OnSaveAsFile(bool rename) {
    if (!docs.hasCurrent()) return;
    std::string def = *docs.currentOpen();
    if (rename && def.find("Untitled") != std::string::npos) def = getDefaultFilename(".hyx");
    std::filesystem::path defPath(def);
    FileTypes types;
    types.pattern = "*.hyx";
    std::string path = dialogs.asksavefilename(defPath.parent_path().string(), types,
                                               "Save file as", defPath.filename().string(), true);
    if (path.empty()) return;
    if (!hasTestExtension(path)) path += std::string(kTestExtension);
    WriteCommandScope audited("save as");
    saveAndReport(path);
}

void DocumentFlow::OnPreviousFile() {
    if (docs.step(-1)) afterDocumentChange(true);
}

void DocumentFlow::OnNextFile() {
    if (docs.step(+1)) afterDocumentChange(true);
}

void DocumentFlow::OnCloseAll() {
    closeAll();
    switchFiles();
}

void DocumentFlow::OnSaveAll() {
    for (const auto& key : docs.sortedKeys()) {
        if (neverSaved(key)) {
            if (!docs.select(key)) continue;
            afterDocumentChange(false);
            OnSaveAsFile(true);
            continue;
        }
        try {
            auto options = askHowToWrite(key);
            if (options) docs.writeDocument(key, *options);
        } catch (const std::exception& e) {
            logPrint("Failed to save " + key + ": " + e.what());
            dialogs.showerror("Save Failed", saveFailureText(key, e));
            return;
        }
    }
}

void DocumentFlow::selectDocument(const std::string& key) {
    if (docs.select(key)) afterDocumentChange(true);
}

// --- View state -------------------------------------------------------------------------------

void DocumentFlow::updatePlotAndTable(bool preserveXaxis, bool preserveYaxes) {
    view.forgetHiddenExcept(docs.sortedKeys());  // a closed document's marks go with it
    RefreshData data = buildTableAndSeries(docs.openFiles(), docs.currentOpen().value_or(""), view);
    addModelCurves(data, docs.openFiles(), view);
    if (data.cleared()) {
        clearDisplay();
        return;
    }
    view_().drawPlot(data, preserveXaxis, preserveYaxes);
    view_().updateTable(std::move(*data.table), data.labels);
}

void DocumentFlow::clearDisplay() {
    view.reset();
    view_().clearDisplay();
}

std::string DocumentFlow::getDefaultFilename(const std::string& ext) const {
    // The open name may be the test name the instrument gave: never a folder or "..".
    return safeFileNamePart(docs.getOpenName().value_or("")) + "-" +
           quorToAsciiClean24Filename(getQuorSec()) + ext;
}

}  // namespace hyx::app
