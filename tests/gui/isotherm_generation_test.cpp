// Generate Isotherm in the running program: from the open test through the selection and
// results windows to the exported file (the same bytes hyxtool writes), and the "From File"
// and "From Data" windows. Pictures of each window are left in the build folder.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/wx.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "chart_panel.h"
#include "isotherm_generation_windows.h"
#include "main_frame.h"
#include "scripted_dialogs.h"
#include "sim_process.h"
#include "wx_test_env.h"

using namespace hyx;
using namespace hyx::gui;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_isotherm_generation"));

const std::string kReference =
    std::string(HYX_SOURCE_DIR) + "/resources/HYX MCC Standard Check.hyx";

template <typename T>
T* findWindow(const std::string& name) {
    for (wxWindow* w : wxTopLevelWindows)
        if (w->GetName() == wxString::FromUTF8(name) && w->IsShown() && !w->IsBeingDeleted())
            if (auto* t = dynamic_cast<T*>(w)) return t;
    return nullptr;
}

template <typename T = wxTextCtrl>
T* child(wxWindow* parent, const std::string& name) {
    return dynamic_cast<T*>(wxWindow::FindWindowByName(wxString::FromUTF8(name), parent));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void screenshot(wxWindow* w, const std::string& name) {
    guitest::paintFor(200);
    const wxSize size = w->GetClientSize();
    wxBitmap bmp(size);
    {
        wxClientDC dc(w);
        wxMemoryDC mem(bmp);
        mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(bmp.SaveFile(std::string(HYX_BINARY_DIR) + "/gui-isogen-" + name + ".png",
                             wxBITMAP_TYPE_PNG));
}

// Answers the export dialog with a file name and OK; every other box is recorded and answered
// Yes.
class ExportAnswers : public wxModalDialogHook {
public:
    std::string path;
    std::vector<std::string> titles;

protected:
    int Enter(wxDialog* dialog) override {
        titles.push_back(dialog->GetTitle().utf8_string());
        if (auto* e = dynamic_cast<ExportDialog*>(dialog)) {
            suggested = e->file->GetValue().utf8_string();
            e->file->ChangeValue(wxString::FromUTF8(path));
            return wxID_OK;
        }
        return wxID_YES;
    }
    void Exit(wxDialog*) override {}

public:
    std::string suggested;
};

}  // namespace

TEST(GenerateIsothermWindows, FromTheOpenTestThroughResultsToTheExportedFile) {
    e2e::ScratchDir dir("isogen-gui");
    const std::string test = dir.file("standard.hyx");
    std::filesystem::copy_file(kReference, test);
    ExportAnswers answers;
    answers.Register();
    auto shell = guitest::startShell({test});
    HYXDownloaderGUI* main = shell->frame;
    guitest::settle();

    main->dt.commands.run(hyx::app::CommandId::FromHYX);
    auto* source = findWindow<ImportFromHYXDataFrame>("ImportFromHYXDataFrame");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetTitle(), "Generate Isotherm From HYX");
    EXPECT_TRUE(source->dvs->GetValue());  // the test's type
    EXPECT_EQ(source->value->GetValue(), "4");
    EXPECT_EQ(source->kind->GetStringSelection(), "Initial Moisture Content");
    EXPECT_TRUE(main->IsEnabled());
    screenshot(source, "source");
    source->onContinue();
    guitest::paintFor(300);

    auto* selection = findWindow<SelectDataFrame>("SelectDataFrame");
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->model.sourceName(), "Standard Comparison.hyx");
    EXPECT_EQ(selection->grid->GetNumberRows(), static_cast<int>(selection->model.size()));
    selection->checkAdsorption();
    std::size_t ticked = 0;
    for (int r = 0; r < selection->grid->GetNumberRows(); ++r)
        ticked += selection->grid->GetCellValue(r, 0) == "1";
    EXPECT_GT(ticked, 3u);
    ASSERT_NE(selection->chart->plotter.layout(), std::nullopt);
    EXPECT_EQ(selection->chart->plotter.layout()->x, (chart::Range{0, 1}));
    // A box over the low half of the chart ticks only what lies inside it.
    const auto& layout = *selection->chart->plotter.layout();
    const chart::PointD a = selection->chart->plotter.PositionUserToScreen({0.0, 0}, 0);
    const chart::PointD b =
        selection->chart->plotter.PositionUserToScreen({0.5, layout.y[0].hi}, 0);
    // Dragged with the mouse, the box is drawn as a rubber band until the button is released.
    ASSERT_TRUE(selection->boxDrag);
    auto send = [&](wxEventType type, chart::PointD at, bool left) {
        wxMouseEvent e(type);
        e.SetEventObject(selection->chart);
        e.SetPosition(wxPoint(int(at.x), int(at.y)));
        e.SetLeftDown(left);
        selection->chart->GetEventHandler()->ProcessEvent(e);
    };
    send(wxEVT_LEFT_DOWN, a, true);
    send(wxEVT_MOTION, {(a.x + b.x) / 2, (a.y + b.y) / 2}, true);
    ASSERT_TRUE(selection->chart->rubberBand());
    EXPECT_EQ(selection->chart->rubberBand()->from.x, int(a.x));
    {
        wxBitmap shown = selection->chart->bitmap();
        wxMemoryDC dc(shown);
        selection->chart->paintRubberBand(dc);
        dc.SelectObject(wxNullBitmap);
        shown.SaveFile(std::string(HYX_BINARY_DIR) + "/gui-isogen-rubber-band.png",
                       wxBITMAP_TYPE_PNG);
    }
    send(wxEVT_LEFT_UP, b, false);
    EXPECT_FALSE(selection->chart->rubberBand());
    for (const auto& r : selection->model.rows()) EXPECT_EQ(r.use, r.aw <= 0.5) << r.aw;
    // Every tool chart has the chart bar.
    for (const char* button : {"Home", "Zoom In", "Zoom Out", "Save Image"})
        EXPECT_NE(wxWindow::FindWindowByName(button, selection), nullptr) << button;
    selection->checkAdsorption();
    screenshot(selection, "selection");
    selection->chart->bitmap().SaveFile(
        std::string(HYX_BINARY_DIR) + "/gui-isogen-selection-chart.png", wxBITMAP_TYPE_PNG);

    selection->viewModel();
    guitest::settle();
    auto* results = findWindow<ResultsFrame>("ResultsFrame");
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->GetTitle(), "Isotherm Modeling");
    EXPECT_NE(wxWindow::FindWindowByName("Save Image", results), nullptr);
    auto* r2 = child(results, "GAB R-Squared");
    ASSERT_NE(r2, nullptr);
    EXPECT_NE(r2->GetValue(), "N/A");
    auto* se = child<wxStaticText>(results, "GAB k SE");
    ASSERT_NE(se, nullptr);
    EXPECT_NE(se->GetLabel(), "N/A");
    screenshot(results, "results");
    results->curves()->bitmap().SaveFile(
        std::string(HYX_BINARY_DIR) + "/gui-isogen-results-chart.png", wxBITMAP_TYPE_PNG);

    // Save writes what hyxtool writes for the same choices.
    answers.path = dir.file("gui");
    selection->save();
    EXPECT_EQ(answers.titles, std::vector<std::string>{"Select Export Destination"});
    // A full path in the test's folder, never a bare name in the working folder.
    EXPECT_EQ(answers.suggested.rfind(dir.file("Standard Comparison.hyx-"), 0), 0u)
        << answers.suggested;
    const auto cli = e2e::hyxtool({"isotherm", test, "-o", dir.file("cli.isotherm"), "--method",
                                   "dvs", "--rows", "adsorption"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    const std::string written = readFile(dir.file("gui.isotherm"));
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written, readFile(dir.file("cli.isotherm")));

    // Exporting again from the results window asks before replacing it (answered Yes).
    answers.titles.clear();
    results->exportFile();
    EXPECT_EQ(answers.titles,
              (std::vector<std::string>{"Select Export Destination", "File Exists: Overwrite?"}));
    answers.Unregister();
    results->Destroy();
    selection->Destroy();
    guitest::settle();
}

TEST(GenerateIsothermWindows, FromFileAndFromData) {
    e2e::ScratchDir dir("isogen-gui2");
    testsupport::ScriptedDialogs dialogs;
    const std::string iso = dir.file("in.isotherm");
    ASSERT_EQ(e2e::hyxtool({"isotherm", kReference, "-o", iso, "--method", "dvs"}).exitCode, 0);

    auto* file = new ImportFileFrame(nullptr, dialogs);
    file->Show();
    file->onContinue();
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|Missing file to open!"});
    dialogs.openPaths = {iso};
    file->onBrowse();
    EXPECT_EQ(dialogs.lastOpenPrompt, "Choose hyx or isotherm file to load");
    EXPECT_FALSE(file->value->IsShown());  // no moisture settings for an isotherm file
    file->dvs->SetValue(true);
    screenshot(file, "from-file");
    file->onContinue();
    guitest::paintFor(300);
    auto* selection = findWindow<SelectDataFrame>("SelectDataFrame");
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->model.sourceName(), iso);
    selection->Destroy();

    dialogs.boxes.clear();
    auto* table = new ImportTableFrame(nullptr, dialogs);
    table->Show();
    EXPECT_EQ(table->grid->GetNumberRows(), 12);
    table->grid->SetGridCursor(0, 0);
    table->paste("0.11\t3.1\n0.33\t6.2\n1.2\t9\n0.75\t14.8\n");
    table->temperature->ChangeValue("25");
    table->onContinue();
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|Invalid entry!"});
    EXPECT_EQ(table->grid->GetCellBackgroundColour(2, 0), wxColour("pink"));
    screenshot(table, "from-data");
    table->grid->SetCellValue(2, 0, "0.55");
    dialogs.boxes.clear();
    table->onContinue();
    guitest::paintFor(300);
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    selection = findWindow<SelectDataFrame>("SelectDataFrame");
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->model.size(), 4u);
    EXPECT_EQ(selection->model.cell(2, 6), "DDI");
    selection->Destroy();
    guitest::settle();
}
