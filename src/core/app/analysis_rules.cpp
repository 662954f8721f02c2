#include "app/analysis_rules.h"

#include "app/document_manager.h"
#include "app/kinetics_view.h"
#include "app/model_library_view.h"

namespace hyx::app {

namespace {

// The current document, when there is one with records.
ValuePtr currentDocument(const CommandState& s) {
    if (!s.hasViewableData || !s.docs) return nullptr;
    return s.docs->current();
}

}  // namespace

bool currentHasDvsReadings(const CommandState& s) {
    const ValuePtr doc = currentDocument(s);
    return doc && !s.currentIsIsotherm && hasDvsReadings(*doc);
}

bool currentHasModelPoints(const CommandState& s) {
    const ValuePtr doc = currentDocument(s);
    return doc && hasModelPoints(*doc, s.currentIsIsotherm);
}

}  // namespace hyx::app
