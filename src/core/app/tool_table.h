// The Tools menu's windows in one table: each tool's id, the command that opens it, its window
// title and, where it has one, its headless form. The desktop binds a window to every id; the
// command line runs the forms.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/tool_form.h"

namespace hyx::app {

enum class ToolId {
    GenerateFromCurrentFile,
    GenerateFromFile,
    GenerateFromData,
    GroverPrediction,
    GroverRecipe,
    GroverAddedSolute,
    NorrishPrediction,
    NorrishAddedSolute,
    RossRecipe,
    ViewModels,
    CompareIsotherms,
    HeatSorption,
    ChiMixing,
    DlpMixing,
    AwInPackage,
    PackageConductForShelf,
    PackageConduct,
    ShelfLife,
    GlassTransition,
    ChemicalStability,
    SurfaceArea,
};

// How a tool's window opens: a calculator window of its own, or an isotherm-generation source
// window (which reads the current document).
enum class ToolWindowKind { Calculator, IsothermSource };

struct ToolEntry {
    ToolId id;
    const char* command;  // the command id its menu entry runs
    std::string title;    // the window's title
    ToolWindowKind kind = ToolWindowKind::Calculator;
    // The tool's form, prefilled with isoPath where it has isotherm-file fields; null for a
    // tool whose window keeps its own logic.
    std::unique_ptr<ToolForm> (*form)(const std::string& isoPath) = nullptr;
};

std::span<const ToolEntry> toolTable();
const ToolEntry& tool(ToolId id);
// The entry whose command is id, or null.
const ToolEntry* toolByCommand(std::string_view command);

}  // namespace hyx::app
