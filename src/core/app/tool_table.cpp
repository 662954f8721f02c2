#include "app/tool_table.h"

#include <stdexcept>
#include <vector>

#include "app/packaging_forms.h"
#include "app/prediction_forms.h"

namespace hyx::app {

namespace {

std::string titled(const char* key, const std::string& name = {}) {
    std::string t = Words::text(key);
    if (auto at = t.find("%s"); at != std::string::npos) t.replace(at, 2, name);
    return t;
}

template <typename Form>
std::unique_ptr<ToolForm> make(const std::string& isoPath) {
    return std::make_unique<Form>(isoPath);
}

template <typename Form, PredictionMethod m>
std::unique_ptr<ToolForm> predicting(const std::string&) {
    return std::make_unique<Form>(m);
}

std::vector<ToolEntry> build() {
    using K = ToolWindowKind;
    std::vector<ToolEntry> t;
    t.push_back({ToolId::GenerateFromCurrentFile, "maingui.OnImport_HYXData",
                 titled("GENERATE_ISO_HYX_TITLE"), K::IsothermSource});
    t.push_back({ToolId::GenerateFromFile, "maingui.OnImport_File",
                 titled("GENERATE_ISO_FILE_TITLE"), K::IsothermSource});
    t.push_back({ToolId::GenerateFromData, "maingui.OnImport_Data",
                 titled("GENERATE_ISO_TABLE_TITLE"), K::IsothermSource});
    t.push_back({ToolId::GroverPrediction, "maingui.OnGroverAwPrediction",
                 titled("AW_HUMECTANT_TITLE", "Grover"), K::Calculator,
                 predicting<AwPredictionForm, PredictionMethod::Grover>});
    t.push_back({ToolId::GroverRecipe, "maingui.OnGroverRecipe", titled("GROVER_RECIPE_TITLE")});
    t.push_back({ToolId::GroverAddedSolute, "maingui.OnGroverAddedSolute",
                 titled("CALC_ADD_SOLUTE_TITLE", "Grover"), K::Calculator,
                 predicting<AddedSoluteForm, PredictionMethod::Grover>});
    t.push_back({ToolId::NorrishPrediction, "maingui.OnNorrishAwPrediction",
                 titled("AW_HUMECTANT_TITLE", "Norrish"), K::Calculator,
                 predicting<AwPredictionForm, PredictionMethod::Norrish>});
    t.push_back({ToolId::NorrishAddedSolute, "maingui.OnNorrishCalcSolute",
                 titled("CALC_ADD_SOLUTE_TITLE", "Norrish"), K::Calculator,
                 predicting<AddedSoluteForm, PredictionMethod::Norrish>});
    t.push_back({ToolId::RossRecipe, "maingui.OnRossRecipe", titled("ROSS_RECIPE_TITLE")});
    t.push_back({ToolId::ViewModels, "maingui.OnViewModels", "View Isotherm Models"});
    t.push_back({ToolId::CompareIsotherms, "maingui.OnCompareIso", titled("COMPARE_TITLE")});
    t.push_back({ToolId::HeatSorption, "maingui.OnHeatSorption", titled("HEAT_TITLE")});
    t.push_back({ToolId::ChiMixing, "maingui.OnChiMixing", titled("MIXING_TITLE", "Chi")});
    t.push_back({ToolId::DlpMixing, "maingui.OnDlpMixing", titled("MIXING_TITLE", "DLP")});
    t.push_back({ToolId::AwInPackage, "maingui.OnAwInPackage", titled("CALC_AW_PACKAGE_TITLE"),
                 K::Calculator, make<AwInPackageForm>});
    t.push_back({ToolId::PackageConductForShelf, "maingui.OnPackageConductForShelf",
                 titled("CALC_PACK_CONDUCT_SPEC_TITLE"), K::Calculator,
                 make<PackageConductNeededForm>});
    t.push_back({ToolId::PackageConduct, "maingui.OnPackageConduct",
                 titled("CALC_PACK_CONDUCT_TITLE"), K::Calculator, make<PackageConductForm>});
    t.push_back({ToolId::ShelfLife, "maingui.OnShelfLife", titled("CALCULATE_SHELF_TITLE"),
                 K::Calculator, make<ShelfLifeForm>});
    t.push_back({ToolId::GlassTransition, "maingui.OnGlassTransition", titled("GLASS_TITLE")});
    t.push_back({ToolId::ChemicalStability, "maingui.OnChemStability", "Chemical Stability"});
    t.push_back({ToolId::SurfaceArea, "maingui.OnSurfaceArea", titled("SURFACE_TITLE")});
    return t;
}

}  // namespace

std::span<const ToolEntry> toolTable() {
    static const std::vector<ToolEntry> table = build();
    return table;
}

const ToolEntry& tool(ToolId id) {
    for (const auto& e : toolTable())
        if (e.id == id) return e;
    throw std::logic_error("a tool without an entry in the tool table");
}

const ToolEntry* toolByCommand(std::string_view command) {
    for (const auto& e : toolTable())
        if (command == e.command) return &e;
    return nullptr;
}

}  // namespace hyx::app
