// The Tools menu's windows in one table: each tool's id, the command that opens it (id, name,
// menu label, enable rule), its window title and, where it has one, its headless form. The
// commands are declared from the table; the desktop binds a window to every tool; the command
// line runs the forms. A new tool window is one row here and one in the desktop's window table.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/command.h"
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
    ModelLibrary,
    Kinetics,
};

// How a tool's window opens: a calculator window of its own, an isotherm-generation source
// window (which reads the current document), or an analysis of the current document (the grid's
// selection or the test's records).
enum class ToolWindowKind { Calculator, IsothermSource, DocumentAnalysis };

struct ToolEntry {
    ToolId id;
    CommandId command;  // the command of its menu entry
    const char* name;   // the command's name ("_AwInPackage")
    const char* label;  // the menu label
    const char* key;    // the tool's key in the desktop ("maingui.OnAwInPackage")
    std::string title;  // the window's title
    ToolWindowKind kind = ToolWindowKind::Calculator;
    EnableRule enabled = AlwaysEnabled;
    // The tool's form, prefilled with isoPath where it has isotherm-file fields; null for a
    // tool whose window keeps its own logic.
    std::unique_ptr<ToolForm> (*form)(const std::string& isoPath) = nullptr;
};

std::span<const ToolEntry> toolTable();
const ToolEntry& tool(ToolId id);
// The entry of a key, or null.
const ToolEntry* toolByKey(std::string_view key);

}  // namespace hyx::app
