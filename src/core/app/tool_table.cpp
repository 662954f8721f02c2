/*
 * Builds the tool rows once and answers lookups by id or by key from them. Small function
 * templates turn a form class into the plain function pointer a row stores, so the table itself
 * holds no form: a caller creates one by calling the pointer, after testing it for null. Callers
 * share the same rows and get views of them, not copies.
 */
#include "app/tool_table.h"

#include <stdexcept>
#include <vector>

#include "app/analysis_rules.h"
#include "app/isotherm_file_forms.h"
#include "app/kinetics_view.h"
#include "app/model_library_view.h"
#include "app/packaging_forms.h"
#include "app/prediction_forms.h"
#include "app/stability_form.h"

namespace hyx::app {

namespace {

// Fills the first "%s" of the text with the name and leaves a text without one as it is. A text
// "%s Mixing" with the name "Chi" would become "Chi Mixing". With no name given, a placeholder is
// simply removed, so rows whose text has one need to pass the name.
std::string titled(const char* key, const std::string& name = {}) {
    std::string t = Words::text(key);
    if (auto at = t.find("%s"); at != std::string::npos) t.replace(at, 2, name);
    return t;
}

// Each instance is an ordinary function with the signature of ToolEntry::form, for forms whose
// constructor takes the isotherm path.
template <typename Form>
std::unique_ptr<ToolForm> make(const std::string& isoPath) {
    return std::make_unique<Form>(isoPath);
}

// For forms built without arguments. The unused path parameter has to stay, or the function would
// no longer match the pointer type in the row.
template <typename Form>
std::unique_ptr<ToolForm> plain(const std::string&) {
    return std::make_unique<Form>();
}

// The method is a template argument because a function pointer cannot carry a value along. Grover
// and Norrish thus get two separate functions that create the same form class with a different
// method.
template <typename Form, PredictionMethod m>
std::unique_ptr<ToolForm> predicting(const std::string&) {
    return std::make_unique<Form>(m);
}

// Values in a row follow the member order of ToolEntry, and a row may stop early to take the
// defaults: the GroverRecipe row ends at its title, so it is a Calculator, is AlwaysEnabled and
// has a null form. A row with a form must spell out the kind and the enable rule, even at their
// defaults, because the form comes after them. Reordering the members of ToolEntry means
// reordering each row.
std::vector<ToolEntry> build() {
    using K = ToolWindowKind;
    using Id = CommandId;
    using T = ToolId;
    const K calc = K::Calculator;
    // The vector copies its rows out of this list, so ToolEntry must remain copyable; a member
    // such as a unique_ptr would stop this from compiling.
    return {
        {T::GenerateFromCurrentFile, Id::FromHYX, "_FromHYX", "From Current File",
         "maingui.OnImport_HYXData", titled("GENERATE_ISO_HYX_TITLE"), K::IsothermSource,
         WhenHasData},
        {T::GenerateFromFile, Id::FromFile, "_FromFile", "From File", "maingui.OnImport_File",
         titled("GENERATE_ISO_FILE_TITLE"), K::IsothermSource},
        {T::GenerateFromData, Id::FromData, "_FromData", "From Data", "maingui.OnImport_Data",
         titled("GENERATE_ISO_TABLE_TITLE"), K::IsothermSource},
        {T::GroverPrediction, Id::GroverPredictAw, "_GroverPredictAw",
         "Grover - Water Activity Prediction", "maingui.OnGroverAwPrediction",
         titled("AW_HUMECTANT_TITLE", "Grover"), calc, AlwaysEnabled,
         predicting<AwPredictionForm, PredictionMethod::Grover>},
        {T::GroverRecipe, Id::GroverRecipe, "_GroverRecipe",
         "Grover - Water Activity Prediction Recipe", "maingui.OnGroverRecipe",
         titled("GROVER_RECIPE_TITLE")},
        {T::GroverAddedSolute, Id::GroverSolute, "_GroverSolute",
         "Grover - Prediction of Added Solute to Lower Water Activity",
         "maingui.OnGroverAddedSolute", titled("CALC_ADD_SOLUTE_TITLE", "Grover"), calc,
         AlwaysEnabled, predicting<AddedSoluteForm, PredictionMethod::Grover>},
        {T::NorrishPrediction, Id::NorrishPredictAw, "_NorrishPredictAw",
         "Norrish - Water Activity Prediction", "maingui.OnNorrishAwPrediction",
         titled("AW_HUMECTANT_TITLE", "Norrish"), calc, AlwaysEnabled,
         predicting<AwPredictionForm, PredictionMethod::Norrish>},
        {T::NorrishAddedSolute, Id::NorrishSolute, "_NorrishSolute",
         "Norrish - Prediction of Added Solute to Lower Water Activity",
         "maingui.OnNorrishCalcSolute", titled("CALC_ADD_SOLUTE_TITLE", "Norrish"), calc,
         AlwaysEnabled, predicting<AddedSoluteForm, PredictionMethod::Norrish>},
        {T::RossRecipe, Id::RossRecipe, "_RossRecipe", "Ross - Water Activity Prediction Recipe",
         "maingui.OnRossRecipe", titled("ROSS_RECIPE_TITLE")},
        {T::ViewModels, Id::ViewModels, "_ViewModels", "View Isotherm Models",
         "maingui.OnViewModels", "View Isotherm Models"},
        {T::CompareIsotherms, Id::Compare, "_Compare", "Compare Isotherms", "maingui.OnCompareIso",
         titled("COMPARE_TITLE")},
        {T::HeatSorption, Id::HeatSorption, "_HeatSorption",
         "Temperature Effect - Predicting Water Activity", "maingui.OnHeatSorption",
         titled("HEAT_TITLE")},
        {T::ChiMixing, Id::ChiMixing, "_ChiMixing", "Chi Method - Dry Ingredient Mixing",
         "maingui.OnChiMixing", titled("MIXING_TITLE", "Chi")},
        {T::DlpMixing, Id::DLPMixing, "_DLPMixing", "DLP Method - Dry Ingredient Mixing",
         "maingui.OnDlpMixing", titled("MIXING_TITLE", "DLP")},
        {T::AwInPackage, Id::AwInPackage, "_AwInPackage", "Calculate Water Activity in a Package",
         "maingui.OnAwInPackage", titled("CALC_AW_PACKAGE_TITLE"), calc, AlwaysEnabled,
         make<AwInPackageForm>},
        {T::PackageConductForShelf, Id::PackageConductToGiveShelf, "_PackageConductToGiveShelf",
         "Calculate WVTR to Give Specific Shelf Life", "maingui.OnPackageConductForShelf",
         titled("CALC_PACK_CONDUCT_SPEC_TITLE"), calc, AlwaysEnabled,
         make<PackageConductNeededForm>},
        {T::PackageConduct, Id::PackageConductUsingIso, "_PackageConductUsingIso",
         "Calculate WVTR Using Environmental Chamber and an Isotherm", "maingui.OnPackageConduct",
         titled("CALC_PACK_CONDUCT_TITLE"), calc, AlwaysEnabled, make<PackageConductForm>},
        {T::ShelfLife, Id::ShelfLife, "_ShelfLife", "Calculate Shelf Life of Product in Package",
         "maingui.OnShelfLife", titled("CALCULATE_SHELF_TITLE"), calc, AlwaysEnabled,
         make<ShelfLifeForm>},
        {T::GlassTransition, Id::GlassTransition, "_GlassTransition", "Glass Transition",
         "maingui.OnGlassTransition", titled("GLASS_TITLE"), calc, AlwaysEnabled,
         make<GlassTransitionForm>},
        {T::ChemicalStability, Id::ChemicalStability, "_ChemicalStability",
         "Chemical Stability - Coming Soon", "maingui.OnChemStability", "Chemical Stability", calc,
         AlwaysEnabled, plain<ChemicalStabilityForm>},
        {T::SurfaceArea, Id::SurfaceArea, "_SurfaceArea", "Surface Area - Coming Soon",
         "maingui.OnSurfaceArea", titled("SURFACE_TITLE"), calc, AlwaysEnabled,
         make<SurfaceAreaForm>},
        {T::ModelLibrary, Id::ModelLibrary, "_ModelLibrary", "Isotherm Model Library...",
         "maingui.OnModelLibrary", kModelLibraryTitle, K::DocumentAnalysis,
         WhenCurrentHasModelPoints},
        {T::Kinetics, Id::Kinetics, "_Kinetics", "Kinetics of Isotherm...", "maingui.OnKinetics",
         titled("KINETICS_TITLE"), K::DocumentAnalysis, WhenCurrentHasDvsReadings},
    };
}

}  // namespace

// The table is built on the first call and not changed afterwards, so the span, and the references
// and pointers the lookups return, stay valid while the program runs. Titles are read from Words
// at that first call too, so a text changed later does not reach them.
std::span<const ToolEntry> toolTable() {
    static const std::vector<ToolEntry> table = build();
    return table;
}

// Returns a reference and so has no way to say "not found". A ToolId added without a row still
// compiles, and shows up only as this exception when it is looked up.
const ToolEntry& tool(ToolId id) {
    // Iterates by reference, since a copied entry would be gone once the function returns.
    for (const auto& e : toolTable())
        if (e.id == id) return e;
    throw std::logic_error("a tool without an entry in the tool table");
}

// Compares the characters of the key, not addresses, so a key from any source matches. The match
// is exact and case-sensitive, and unlike in tool() an unknown key is an ordinary result.
const ToolEntry* toolByKey(std::string_view key) {
    for (const auto& e : toolTable())
        if (key == e.key) return &e;
    return nullptr;
}

}  // namespace hyx::app
