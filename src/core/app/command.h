// The commands of the desktop program: one declaration per command.
//
// How a feature declares a command:
//   1. Give it an id in `CommandId` below, in the group of its menu. The menu tree, the tool
//      bar and the tests name it by this id; a misspelt id does not compile.
//   2. Declare it once, in the feature's own file (feature_kinetics.cpp, say), in that
//      feature's list, with the rule beside it when the main menu's rules do not fit:
//
//        constexpr EnableRule WhenCurrentIsTest{"WhenCurrentIsTest", [](const CommandState& s) {
//            return s.hasViewableData && !s.currentIsIsotherm;
//        }};
//        const std::vector<Command>& kineticsCommands() {
//            static const std::vector<Command> commands = {
//                {.id = CommandId::Kinetics,
//                 .name = "_Kinetics",                  // for the run log; unique
//                 .label = "Kinetics of Isotherm...",   // '&' marks a mnemonic
//                 .enabled = WhenCurrentIsTest,
//                 .handler = [](CommandContext& c) { c.win.openKinetics(); }},
//            };
//            return commands;
//        }
//
//      Fields after .label may be left out, but the order above is the order of Command:
//      .shortcut ("Ctrl+K": shown and bound by the menu; bound by the window when no menu
//      shows the command), .enabled (default AlwaysEnabled), .handler, .tool (a tool-bar
//      button), .checked (a check mark) and .relabel (a menu label that follows the state).
//      A rule reads only CommandState (add a field there when it needs one, filled in
//      HYXDownloader::commandState); CommandState::docs gives the open documents.
//   3. A new list is declared in command_registry.h and added to allCommandLists() in
//      command_registry.cpp.
//   4. Place it: `cmd(Id::Kinetics)` in menu_tree.cpp where the menu shows it; the tree holds
//      nothing but order, submenus and separators.
// The registry refuses an id declared twice or not at all; the commands test checks that
// every menu, tool-bar and key entry reaches a declaration.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace hyx::app {

class DocumentManager;
class HYXDownloader;
class MainWindow;

enum class CommandId {
    // File
    OpenFile,
    CloseFile,
    SaveFile,
    SaveAsFile,
    FindTests,
    CatalogSettings,
    ExportTable,
    ExportChart,
    ExportTestReport,
    ExitProgram,
    // Isotherms
    PreviousFile,
    NextFile,
    CloseAll,
    SaveAll,
    // Edit
    Copy,
    CopyChart,
    SelectVisible,
    SelectAll,
    PrincipalAxis,
    DependentAxes,
    // Action
    SetDateTime,
    Connect,
    Download,
    Stop,
    EraseData,
    TestWizard,
    StandardsWizard,
    CalculateModels,
    StandardComparison,
    // View
    ViewDeviceInformation,
    ViewDeviceScreen,
    ViewStages,
    DefaultLayout,
    ToggleMultipleIsotherms,
    ToggleOverlapAxes,
    ToggleModelCurves,
    ToggleTableChart,
    HYXSettings,
    // Tools
    FromHYX,
    FromFile,
    FromData,
    GroverPredictAw,
    GroverRecipe,
    GroverSolute,
    NorrishPredictAw,
    NorrishSolute,
    RossRecipe,
    ViewModels,
    Compare,
    HeatSorption,
    ChiMixing,
    DLPMixing,
    AwInPackage,
    PackageConductToGiveShelf,
    PackageConductUsingIso,
    ShelfLife,
    GlassTransition,
    ChemicalStability,
    SurfaceArea,
    Kinetics,
    ModelLibrary,
    StandardCheckHistory,
    // Help
    SuiteHelp,
    Feedback,
    SoftwareUpdates,
    FirmwareUpdates,
    AuditTrail,
    About,
    // Keys of the window that no menu shows
    ShowConsole,
    ViewLog,
    F3Press,

    Count  // keep last
};

// What the enable rules, check marks and labels read: the program's state as the caller of a
// refresh knows it. Rules never ask the instrument.
struct CommandState {
    bool connected = false;  // an instrument link is open
    bool testRunning = false;
    bool hasOpenFiles = false;
    bool hasViewableData = false;  // the current document has at least one record
    bool hasStages = false;
    bool currentIsIsotherm = false;  // the current key names an isotherm file
    bool viewMultipleIsotherms = false;
    bool overlapAxes = false;
    bool modelCurves = false;
    bool gridShown = false;  // the grid page is shown instead of the chart
    // The open documents, for rules that look at the current document; may be null.
    const DocumentManager* docs = nullptr;
};

// When a command (or a submenu) is enabled. The rules of the main menu are below; a feature
// declares a rule of its own beside its command.
struct EnableRule {
    const char* name;
    bool (*holds)(const CommandState&);
    bool operator()(const CommandState& s) const { return holds(s); }
};

inline constexpr EnableRule AlwaysEnabled{"AlwaysEnabled",
                                          [](const CommandState&) { return true; }};
inline constexpr EnableRule AlwaysDisabled{"AlwaysDisabled",
                                           [](const CommandState&) { return false; }};
inline constexpr EnableRule WhenDeviceConnected{"WhenDeviceConnected",
                                                [](const CommandState& s) { return s.connected; }};
// A running test is only seen over a link.
inline constexpr EnableRule WhenTestRunning{
    "WhenTestRunning", [](const CommandState& s) { return s.connected && s.testRunning; }};
inline constexpr EnableRule WhenTestNotRunningAndConnected{
    "WhenTestNotRunningAndConnected",
    [](const CommandState& s) { return !s.testRunning && s.connected; }};
inline constexpr EnableRule WhenHasData{"WhenHasData",
                                        [](const CommandState& s) { return s.hasViewableData; }};
inline constexpr EnableRule WhenHasDataNotIsotherm{
    "WhenHasDataNotIsotherm",
    [](const CommandState& s) { return s.hasViewableData && !s.currentIsIsotherm; }};
inline constexpr EnableRule WhenHasStages{"WhenHasStages",
                                          [](const CommandState& s) { return s.hasStages; }};

// What a command works on when it runs.
struct CommandContext {
    HYXDownloader& dt;
    MainWindow& win;
};

// How a tool-bar button looks in a state.
struct ToolLook {
    std::string label;
    std::string image;
};

// A command's button on the main tool bar.
struct ToolSlot {
    const char* key;    // "connect"; found without regard to case
    const char* image;  // resource image
    // Label and image by state; without it the label is the key with its first letter
    // capitalised and the image stays.
    ToolLook (*look)(const CommandState&) = nullptr;
};

struct Command {
    CommandId id;
    const char* name;   // the menu item's class name ("_OpenFile"), for the run log
    const char* label;  // menu label; '&' marks the mnemonic
    const char* shortcut = "";
    EnableRule enabled = AlwaysEnabled;
    std::function<void(CommandContext&)> handler = nullptr;
    std::optional<ToolSlot> tool = std::nullopt;
    // Set for a checkable item: its check mark.
    bool (*checked)(const CommandState&) = nullptr;
    // Set where the menu label follows the state.
    const char* (*relabel)(const CommandState&) = nullptr;

    std::string menuLabel(const CommandState& s) const { return relabel ? relabel(s) : label; }
    ToolLook toolLook(const CommandState& s) const;
};

}  // namespace hyx::app
