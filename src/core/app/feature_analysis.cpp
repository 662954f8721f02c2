// The Tools menu's analyses of the current document: the sorption kinetics of a DVS test and
// the isotherm model library.
#include "app/command_registry.h"
#include "app/document_manager.h"
#include "app/features.h"
#include "app/hyx_downloader.h"
#include "app/kinetics_view.h"
#include "app/main_window.h"
#include "app/model_library_view.h"

namespace hyx::app {

namespace {

// The current document, when there is one with records.
const Value* currentDocument(const CommandState& s) {
    // Either test failing gives null, which both rules below read as "disabled".
    if (!s.hasViewableData || !s.docs) return nullptr;
    ValuePtr doc = s.docs->current();
    // The caller borrows this pointer: each rule uses it within one evaluation and does not keep
    // it.
    return doc.get();
}

constexpr EnableRule WhenCurrentHasDvsReadings{
    "WhenCurrentHasDvsReadings", [](const CommandState& s) {
        const Value* doc = currentDocument(s);
        // The null test has to come first, since hasDvsReadings takes the document by reference;
        // an isotherm is refused before its readings are looked at.
        return doc && !s.currentIsIsotherm && hasDvsReadings(*doc);
    }};

// Isotherms are accepted here, unlike in the kinetics rule; the flag tells hasModelPoints which
// kind of document it is given.
constexpr EnableRule WhenCurrentHasModelPoints{
    "WhenCurrentHasModelPoints", [](const CommandState& s) {
        const Value* doc = currentDocument(s);
        return doc && hasModelPoints(*doc, s.currentIsIsotherm);
    }};

}  // namespace

// Both handlers only ask the main window to open a view; a false answer turns into the "not
// available" notice.
const std::vector<Command>& analysisCommands() {
    static const std::vector<Command> commands = {
        {.id = CommandId::Kinetics,
         .name = "_Kinetics",
         .label = "Kinetics of Isotherm...",
         .enabled = WhenCurrentHasDvsReadings,
         .handler =
             [](CommandContext& c) {
                 if (!c.win.openKinetics()) showNotAvailable(c.dt);
             }},
        {.id = CommandId::ModelLibrary,
         .name = "_ModelLibrary",
         .label = "Isotherm Model Library...",
         .enabled = WhenCurrentHasModelPoints,
         .handler =
             [](CommandContext& c) {
                 if (!c.win.openModelLibrary()) showNotAvailable(c.dt);
             }},
    };
    return commands;
}

}  // namespace hyx::app
