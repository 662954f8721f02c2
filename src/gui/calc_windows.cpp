#include "calc_windows.h"

#include <functional>
#include <map>

#include "app/hyx_downloader.h"
#include "calc_frame.h"
#include "compare_iso_frame.h"
#include "isotherm_view_windows.h"
#include "main_frame.h"
#include "support/log.h"

namespace hyx::gui {

namespace {

using Opener = std::function<CalcFrame*(wxWindow*, Dialogs&, const std::string&)>;

const std::map<std::string, Opener>& openers() {
    static const std::map<std::string, Opener> table{
        {"maingui.OnAwInPackage", openAwInPackage},
        {"maingui.OnShelfLife", openShelfLife},
        {"maingui.OnPackageConduct", openPackageConduct},
        {"maingui.OnPackageConductForShelf", openPackageConductForShelf},
        {"maingui.OnGroverAwPrediction", openGroverPrediction},
        {"maingui.OnNorrishAwPrediction", openNorrishPrediction},
        {"maingui.OnGroverAddedSolute", openGroverAddedSolute},
        {"maingui.OnNorrishCalcSolute", openNorrishAddedSolute},
        {"maingui.OnRossRecipe", openRossRecipe},
        {"maingui.OnHeatSorption", openHeatSorption},
        {"maingui.OnViewModels", openModelViewer},
        {"maingui.OnGlassTransition", openGlassTransition},
        {"maingui.OnSurfaceArea", openSurfaceArea},
        {"maingui.OnChemStability", openChemicalStability},
        {"maingui.OnGroverRecipe", openGroverRecipe},
        {"maingui.OnChiMixing", openChiMixing},
        {"maingui.OnDlpMixing", openDlpMixing},
        {"maingui.OnCompareIso", openCompareIsotherms},
    };
    return table;
}

}  // namespace

bool hasCalculator(const std::string& id) {
    return openers().count(id) != 0;
}

CalcFrame* openCalculator(wxWindow* owner, Dialogs& dialogs, const std::string& id,
                          const std::string& isoPath) {
    auto it = openers().find(id);
    if (it == openers().end()) return nullptr;
    return it->second(owner, dialogs, isoPath);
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
