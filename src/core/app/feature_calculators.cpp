#include "app/features.h"
#include "app/hyx_downloader.h"
#include "app/main_window.h"

namespace hyx::app {

void registerCalculatorCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win) {
    for (const char* id :
         {"maingui.OnGroverAwPrediction", "maingui.OnGroverRecipe", "maingui.OnGroverAddedSolute",
          "maingui.OnNorrishAwPrediction", "maingui.OnNorrishCalcSolute", "maingui.OnRossRecipe",
          "maingui.OnChiMixing", "maingui.OnDlpMixing", "maingui.OnAwInPackage",
          "maingui.OnPackageConductForShelf", "maingui.OnPackageConduct", "maingui.OnShelfLife",
          "maingui.OnGlassTransition", "maingui.OnChemStability", "maingui.OnSurfaceArea",
          "maingui.OnKinetics"}) {
        // A window not built yet (or no window at all, headless) says so.
        r.add(id, [&dt, &win, id] {
            if (!win.openCalculator(id)) showNotAvailable(dt);
        });
    }
}

}  // namespace hyx::app
