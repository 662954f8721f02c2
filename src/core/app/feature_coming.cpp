#include <initializer_list>

#include "app/features.h"
#include "app/hyx_downloader.h"

namespace hyx::app {

void showNotAvailable(HYXDownloader& dt) {
    dt.dialogs.showinfo(kNotAvailableTitle, kNotAvailableText);
}

void registerComingCommands(CommandRegistry& r, HYXDownloader& dt) {
    auto add = [&](std::initializer_list<const char*> ids) {
        for (const char* id : ids) r.add(id, [&dt] { showNotAvailable(dt); });
    };
    // Export
    add({"maingui.createReport", "maingui.OnExport"});
    // Instrument dialogs and the wizard
    add({"maingui.OnWizard", "maingui.OnStandardsWizard", "maingui.OnSetDateTime", "maingui.OnStop",
         "maingui.OnViewInformation", "controller.viewScreen", "controller.OnViewStages"});
    // Isotherm tools
    add({"maingui.OnImport_HYXData", "maingui.OnImport_File", "maingui.OnImport_Data",
         "maingui.OnViewModels", "maingui.OnCompareIso", "maingui.OnHeatSorption",
         "maingui.OnStandardComparison"});
    // Calculators
    add({"maingui.OnGroverAwPrediction", "maingui.OnGroverRecipe", "maingui.OnGroverAddedSolute",
         "maingui.OnNorrishAwPrediction", "maingui.OnNorrishCalcSolute", "maingui.OnRossRecipe",
         "maingui.OnChiMixing", "maingui.OnDlpMixing", "maingui.OnAwInPackage",
         "maingui.OnPackageConductForShelf", "maingui.OnPackageConduct", "maingui.OnShelfLife",
         "maingui.OnGlassTransition", "maingui.OnChemStability", "maingui.OnSurfaceArea",
         "maingui.OnKinetics"});
    // Online services
    add({"maingui.OnFeedback", "maingui.OnCheckSoftwareUpdates", "maingui.OnCheckFirmwareUpdates"});
}

}  // namespace hyx::app
