// The Tools menu's calculator windows (opened through MainWindow::openCalculator).
#include "app/command_registry.h"
#include "app/features.h"
#include "app/hyx_downloader.h"
#include "app/main_window.h"

namespace hyx::app {

namespace {

// A command that opens a tool window by its tool id; a window not built yet (or no window
// at all, headless) says so.
Command tool(CommandId id, const char* name, const char* label, const char* toolId,
             EnableRule enabled = AlwaysEnabled) {
    return {.id = id,
            .name = name,
            .label = label,
            .enabled = enabled,
            .handler = [toolId](CommandContext& c) {
                if (!c.win.openCalculator(toolId)) showNotAvailable(c.dt);
            }};
}

}  // namespace

Command toolWindowCommand(CommandId id, const char* name, const char* label, const char* toolId) {
    return tool(id, name, label, toolId);
}

const std::vector<Command>& calculatorCommands() {
    using Id = CommandId;
    static const std::vector<Command> commands = {
        tool(Id::GroverPredictAw, "_GroverPredictAw", "Grover - Water Activity Prediction",
             "maingui.OnGroverAwPrediction"),
        tool(Id::GroverRecipe, "_GroverRecipe", "Grover - Water Activity Prediction Recipe",
             "maingui.OnGroverRecipe"),
        tool(Id::GroverSolute, "_GroverSolute",
             "Grover - Prediction of Added Solute to Lower Water Activity",
             "maingui.OnGroverAddedSolute"),
        tool(Id::NorrishPredictAw, "_NorrishPredictAw", "Norrish - Water Activity Prediction",
             "maingui.OnNorrishAwPrediction"),
        tool(Id::NorrishSolute, "_NorrishSolute",
             "Norrish - Prediction of Added Solute to Lower Water Activity",
             "maingui.OnNorrishCalcSolute"),
        tool(Id::RossRecipe, "_RossRecipe", "Ross - Water Activity Prediction Recipe",
             "maingui.OnRossRecipe"),
        tool(Id::ChiMixing, "_ChiMixing", "Chi Method - Dry Ingredient Mixing",
             "maingui.OnChiMixing"),
        tool(Id::DLPMixing, "_DLPMixing", "DLP Method - Dry Ingredient Mixing",
             "maingui.OnDlpMixing"),
        tool(Id::AwInPackage, "_AwInPackage", "Calculate Water Activity in a Package",
             "maingui.OnAwInPackage"),
        tool(Id::PackageConductToGiveShelf, "_PackageConductToGiveShelf",
             "Calculate WVTR to Give Specific Shelf Life", "maingui.OnPackageConductForShelf"),
        tool(Id::PackageConductUsingIso, "_PackageConductUsingIso",
             "Calculate WVTR Using Environmental Chamber and an Isotherm",
             "maingui.OnPackageConduct"),
        tool(Id::ShelfLife, "_ShelfLife", "Calculate Shelf Life of Product in Package",
             "maingui.OnShelfLife"),
        tool(Id::GlassTransition, "_GlassTransition", "Glass Transition",
             "maingui.OnGlassTransition"),
        tool(Id::ChemicalStability, "_ChemicalStability", "Chemical Stability - Coming Soon",
             "maingui.OnChemStability"),
        tool(Id::SurfaceArea, "_SurfaceArea", "Surface Area - Coming Soon",
             "maingui.OnSurfaceArea"),
    };
    return commands;
}

}  // namespace hyx::app
