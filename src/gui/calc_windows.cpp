#include "calc_windows.h"

#include <map>

#include "app/hyx_downloader.h"
#include "app/tool_table.h"
#include "calc_frame.h"
#include "compare_iso_frame.h"
#include "isotherm_view_windows.h"
#include "main_frame.h"
#include "support/log.h"

namespace hyx::gui {

namespace {

using Opener = CalcFrame* (*)(wxWindow*, Dialogs&, const std::string&);

// The window of every calculator of the tool table.
const std::map<app::ToolId, Opener>& windows() {
    using T = app::ToolId;
    static const std::map<T, Opener> table{
        {T::AwInPackage, openAwInPackage},
        {T::ShelfLife, openShelfLife},
        {T::PackageConduct, openPackageConduct},
        {T::PackageConductForShelf, openPackageConductForShelf},
        {T::GroverPrediction, openGroverPrediction},
        {T::NorrishPrediction, openNorrishPrediction},
        {T::GroverAddedSolute, openGroverAddedSolute},
        {T::NorrishAddedSolute, openNorrishAddedSolute},
        {T::RossRecipe, openRossRecipe},
        {T::HeatSorption, openHeatSorption},
        {T::ViewModels, openModelViewer},
        {T::GlassTransition, openGlassTransition},
        {T::SurfaceArea, openSurfaceArea},
        {T::ChemicalStability, openChemicalStability},
        {T::GroverRecipe, openGroverRecipe},
        {T::ChiMixing, openChiMixing},
        {T::DlpMixing, openDlpMixing},
        {T::CompareIsotherms, openCompareIsotherms},
    };
    return table;
}

Opener opener(const std::string& command) {
    const app::ToolEntry* t = app::toolByKey(command);
    if (!t || t->kind != app::ToolWindowKind::Calculator) return nullptr;
    auto it = windows().find(t->id);
    return it == windows().end() ? nullptr : it->second;
}

}  // namespace

bool hasCalculator(const std::string& id) {
    return opener(id) != nullptr;
}

CalcFrame* openCalculator(wxWindow* owner, Dialogs& dialogs, const std::string& id,
                          const std::string& isoPath) {
    Opener open = opener(id);
    return open ? open(owner, dialogs, isoPath) : nullptr;
}

// The main window's side: the current document prefills isotherm-file fields when it is an
// isotherm file. A window that cannot open (its log cannot be written) is reported.
bool HYXDownloaderGUI::openCalculator(const std::string& id) {
    if (!hasCalculator(id)) return false;
    std::string isoPath;
    const auto& current = dt.docs.currentOpen();
    static const std::string ending = ".isotherm";
    if (current && current->size() > ending.size() &&
        current->compare(current->size() - ending.size(), ending.size(), ending) == 0)
        isoPath = *current;
    try {
        gui::openCalculator(this, dt.dialogs, id, isoPath);
    } catch (const std::exception& e) {
        logFailure(id, e);
        dt.dialogs.showerror("Error", e.what());
    }
    return true;
}

}  // namespace hyx::gui
