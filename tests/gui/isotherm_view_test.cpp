// The temperature-effect window and the model viewer in an X server: lists filled through their
// dialogs, Calculate and Predict, the model choices, clicks on points, both opened from the
// Tools menu of the running program; pictures of them left beside the test.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/calc_form.h"
#include "calc_chart.h"
#include "calc_frame.h"
#include "calc_window_driver.h"
#include "calc_windows.h"
#include "isotherm_view_windows.h"
#include "main_frame.h"
#include "scripted_dialogs.h"
#include "temp_dir.h"
#include "tools/isotherm_file.h"
#include "tools/temperature_effect.h"
#include "wx_test_env.h"

using namespace hyx;
using namespace hyx::gui;
using namespace hyx::guitest;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_isotherm_view_test"));

// The buttons with a label, in the order they were made.
std::vector<wxButton*> buttons(wxWindow* parent, const std::string& label) {
    std::vector<wxButton*> out;
    for (wxWindow* w : parent->GetChildren()) {
        if (auto* b = dynamic_cast<wxButton*>(w); b && b->GetLabel() == wxString::FromUTF8(label))
            out.push_back(b);
        for (wxButton* b : buttons(w, label)) out.push_back(b);
    }
    return out;
}

void press(wxButton* b) {
    ASSERT_NE(b, nullptr);
    wxCommandEvent e(wxEVT_BUTTON, b->GetId());
    e.SetEventObject(b);
    b->ProcessWindowEvent(e);
}

void picture(wxWindow* frame, const std::string& name) {
    wxToolTip::Enable(false);  // a tooltip under the pointer would cover the picture
    frame->Refresh();
    guitest::paintFor(600);
    wxSize size = frame->GetClientSize();
    wxBitmap bmp(size);
    {
        wxClientDC dc(frame);
        wxMemoryDC mem(bmp);
        mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    bmp.SaveFile(wxString::FromUTF8(name), wxBITMAP_TYPE_PNG);
}

// A DDI isotherm at one temperature.
std::string isotherm(const testsupport::TempDir& dir, const std::string& name,
                     std::vector<double> aw, double celsius) {
    const std::vector<double> mc{3.1, 4.6, 5.6, 6.7, 7.9, 9.8, 12.1, 15.6};
    const auto rows = ImportManualData(aw, std::vector<double>(mc.begin(), mc.begin() + aw.size()),
                                       celsius, true, true, {}, {});
    const std::string path = dir.file(name);
    CreateIsoFileNoAdd(path, rows, fitIsothermRows(rows->items()));
    return path;
}

const std::vector<double> kAw{0.11, 0.23, 0.33, 0.43, 0.53, 0.65, 0.75, 0.84};

}  // namespace

TEST(IsothermViewWindows, TemperatureEffectFromFilesAndPairs) {
    testsupport::TempDir dir("heat-window");
    std::vector<std::string> files;
    for (double t : {25.0, 35.0, 45.0}) {
        std::vector<double> aw;
        for (double a : kAw) aw.push_back(std::min(0.95, a * (1 + (t - 25) / 100)));
        files.push_back(isotherm(dir, "iso" + std::to_string(int(t)) + ".isotherm", aw, t));
    }
    testsupport::ScriptedDialogs dialogs;
    FillDialogs answers;
    answers.Register();
    CalcFrame* f = openCalculator(nullptr, dialogs, "maingui.OnHeatSorption", "");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetTitle(), "Temperature Effect - Predicting Water Activity");
    EXPECT_TRUE(f->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(readLog().rfind("\n\nTemperature Heat Sorption[") != std::string::npos, true);

    press(widget<wxButton>(f, "Predict Water Activity button"));
    EXPECT_EQ(dialogs.boxes,
              std::vector<std::string>{"error|Error|Please Calculate a Heat Sorption value!"});
    dialogs.boxes.clear();
    // File mode: the moisture field first, then the lists.
    f->calculate();
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|Please enter a value!"});
    fill(f, {{"Moisture Content", "6.5"}});
    dialogs.boxes.clear();
    f->calculate();
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|Please enter a file!"});
    EXPECT_EQ(text(f, "Moisture Content"), "6.5000");
    dialogs.boxes.clear();
    press(buttons(f, "Add File").at(0));  // cancelled
    EXPECT_EQ(dialogs.boxes,
              std::vector<std::string>{"error|Error|Invalid file: File not selected!"});
    for (const auto& file : files) {
        dialogs.openPaths.push_back(file);
        press(buttons(f, "Add File").at(0));
    }
    auto* fileList = widget<wxListCtrl>(f, "Files");
    ASSERT_EQ(fileList->GetItemCount(), 3);
    dialogs.boxes.clear();
    f->calculate();
    EXPECT_EQ(dialogs.boxes,
              std::vector<std::string>{"error|Error|Please enter temperatures for file analysis!"});
    // The temperature list's buttons come first (right column), then the pairs'.
    const auto addEntry = buttons(f, "Add Entry");
    ASSERT_EQ(addEntry.size(), 2u);
    answers.answers = {{{"Temperature (C)", "25"}}};
    press(addEntry[0]);
    dialogs.boxes.clear();
    f->calculate();  // one temperature: points at one x only
    EXPECT_EQ(dialogs.boxes,
              std::vector<std::string>{
                  "error|Error|Invalid Data: Not enough data to find linear regression!"});
    EXPECT_EQ(text(f, "Heat Sorption (J/mol k)"), "");
    answers.answers = {{{"Temperature (C)", "35"}}, {{"Temperature (C)", "45"}}};
    press(addEntry[0]);
    press(addEntry[0]);
    dialogs.boxes.clear();
    f->calculate();
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    const std::string heat = text(f, "Heat Sorption (J/mol k)");
    ASSERT_FALSE(heat.empty());
    EXPECT_LT(std::stod(heat), 0);  // aw rises with temperature here
    auto* chart = widget<CalcChart>(f, "Chart");
    ASSERT_TRUE(chart->canvas().hasDrawing());
    EXPECT_EQ(chart->canvas().last_draw->list.axes[0].objects.size(), 2u);
    picture(f, "gui-heat-files.png");
    // Home undoes a pan; Save Image writes the chart as shown.
    const chart::Range shownX = chart->canvas().layout()->x;
    chart->canvas().pan({100, 100}, {160, 100}, {chart::ClickArea::All});
    EXPECT_NE(chart->canvas().layout()->x, shownX);
    press(buttons(f, "Home").at(0));
    EXPECT_EQ(chart->canvas().layout()->x, shownX);
    dialogs.savePaths = {dir.file("heat"), dir.file("heat.svg")};
    press(buttons(f, "Save Image").at(0));
    press(buttons(f, "Save Image").at(0));
    EXPECT_GT(std::filesystem::file_size(dir.file("heat.png")), 1000u);
    EXPECT_NE(testsupport::readWholeFile(dir.file("heat.svg")).find("<svg"), std::string::npos);
    std::string log = readLog();
    EXPECT_NE(log.find("Use data: False\nUse file: True\nMoisture Content: 6.5\n"),
              std::string::npos);
    EXPECT_NE(log.find("Specified Temps:\n25.0000\n35.0000\n45.0000\n"), std::string::npos);
    EXPECT_NE(log.find("Heat Sorption: " + heat + "\n"), std::string::npos);

    // A click on a point shows its values at once.
    const auto& dot = chart->canvas().last_draw->list.axes[0].objects[0];
    const chart::PointD first = dot->line_groups[0][0];
    const std::string label = chart->click(dot->toScreen(first)).value_or("");
    char expected[96];
    std::snprintf(expected, sizeof expected, "X: %f\nY: %f", first.x, first.y);
    EXPECT_EQ(label, expected);

    // Data mode with typed pairs; edit needs a selected row.
    choose(f, "mode row 1");
    EXPECT_FALSE(buttons(f, "Add File").at(0)->IsEnabled());
    dialogs.boxes.clear();
    press(buttons(f, "Edit").back());
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|Select an entry to edit"});
    answers.answers = {{{"Temperature (C)", "25"}, {"Aw", "0.5"}},
                       {{"Temperature (C)", "35"}, {"Aw", "0.55"}},
                       {{"Temperature (C)", "45"}, {"Aw", "x"}},
                       {{"Temperature (C)", "45"}, {"Aw", "0.6"}}};
    dialogs.boxes.clear();
    for (int i = 0; i < 3; ++i) press(addEntry[1]);
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|Invalid entry!"});
    auto* pairs = widget<wxListCtrl>(f, "Temperature and aw values");
    ASSERT_EQ(pairs->GetItemCount(), 3);
    EXPECT_EQ(pairs->GetItemText(1, 1), "0.5500");
    dialogs.boxes.clear();
    f->calculate();
    EXPECT_TRUE(dialogs.boxes.empty());
    const HeatOfSorption h = heatOfSorption({{0.5, 25}, {0.55, 35}, {0.6, 45}});
    EXPECT_EQ(text(f, "Heat Sorption (J/mol k)"), app::fixed(h.heat, 4));

    // Predict from the second pair.
    fill(f, {{"Temperature (C)", "30"}});
    press(widget<wxButton>(f, "Predict Water Activity button"));
    EXPECT_EQ(text(f, "Temperature (C)"), "30.000");
    EXPECT_EQ(text(f, "Predict Water Activity"),
              app::fixed(predictWaterActivity(h.hOverR, {0.55, 35}, 30), 3));
    picture(f, "gui-heat-data.png");
    log = readLog();
    EXPECT_NE(log.find("Temperature\tAw\n25.0000\t0.5000\n35.0000\t0.5500\n45.0000\t0.6000\n"),
              std::string::npos);
    EXPECT_NE(log.find("Prediction Temperature: 30.000\nPredicted Aw: " +
                       text(f, "Predict Water Activity") + "\n\n"),
              std::string::npos);
    answers.Unregister();
    f->Destroy();
}

TEST(IsothermViewWindows, ModelViewerChoicesAndMessages) {
    testsupport::TempDir dir("viewer-window");
    const std::string full = isotherm(dir, "full.isotherm", kAw, 25);
    const std::string noBet = isotherm(dir, "nobet.isotherm", {0.33, 0.43, 0.53, 0.65, 0.75}, 25);
    testsupport::ScriptedDialogs dialogs;
    FillDialogs answers;
    answers.Register();
    // Cancel closes the viewer before it opens; a bad name keeps the dialog open.
    EXPECT_EQ(openModelViewer(nullptr, dialogs, full), nullptr);
    answers.answers = {{{"Isotherm File", dir.file("a.ISOTHERM")}}, {{"Isotherm File", full}}};
    CalcFrame* v = openModelViewer(nullptr, dialogs, "");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|Invalid File Type!"});
    ASSERT_EQ(answers.seen.size(), 3u);                    // cancelled, refused, accepted
    EXPECT_EQ(answers.seen[0].at("Isotherm File"), full);  // starts with the path given
    EXPECT_EQ(v->GetTitle(), "View Isotherm Models");
    EXPECT_EQ(text(v, "Model 1 text"), "");
    pick(v, "Model 1", "DLP");
    pick(v, "Model 2", "GAB");
    pick(v, "Model 3", "BET");
    EXPECT_EQ(text(v, "Model 1 text").rfind("b0: ", 0), 0u);
    EXPECT_NE(text(v, "Model 2 text").find("\nAICc: "), std::string::npos);
    EXPECT_EQ(text(v, "Model 3 text").rfind("c: ", 0), 0u);
    auto* chart = widget<CalcChart>(v, "Chart");
    EXPECT_EQ(chart->canvas().last_draw->list.axes[0].objects.size(), 4u);
    picture(v, "gui-models-all.png");
    // The same model twice: one pane, one curve.
    pick(v, "Model 2", "DLP");
    EXPECT_EQ(text(v, "Model 2 text"), "");
    EXPECT_EQ(chart->canvas().last_draw->list.axes[0].objects.size(), 3u);
    // Clicking the isotherm's first point.
    const auto& dots = chart->canvas().last_draw->list.axes[0].objects[0];
    const chart::PointD p = dots->line_groups[0][0];
    char expected[96];
    std::snprintf(expected, sizeof expected, "X: %f aw\nY: %f wc", p.x, p.y);
    EXPECT_EQ(chart->click(dots->toScreen(p)), expected);
    v->Destroy();

    // A file without BET says so on opening.
    dialogs.boxes.clear();
    CalcFrame* w = openModelViewerFor(nullptr, dialogs, noBet);
    EXPECT_EQ(dialogs.boxes,
              std::vector<std::string>{"error|Error|Unable to calculate BET with provided data, "
                                       "you must have at least 3 points below 0.50 aw."});
    pick(w, "Model 1", "BET");
    EXPECT_EQ(text(w, "Model 1 text"), "BET Unavailable");
    picture(w, "gui-models-nobet.png");
    w->Destroy();
    answers.Unregister();
}

TEST(IsothermViewWindows, ToolsMenuOpensBoth) {
    testsupport::TempDir dir("viewer-menu");
    const std::string full = isotherm(dir, "full.isotherm", kAw, 25);
    FillDialogs answers;
    answers.Register();
    auto shell = guitest::startShell({full});
    HYXDownloaderGUI* frame = shell->frame;
    guitest::settle();
    auto opened = [frame](const std::string& title) {
        for (wxWindow* w : frame->GetChildren())
            if (dynamic_cast<CalcFrame*>(w) && w->GetLabel() == wxString::FromUTF8(title))
                return static_cast<CalcFrame*>(w);
        return static_cast<CalcFrame*>(nullptr);
    };
    frame->dt.commands.run(hyx::app::CommandId::HeatSorption);
    EXPECT_NE(opened("Temperature Effect - Predicting Water Activity"), nullptr);
    // The viewer's file field starts with the open isotherm document.
    answers.answers = {{}};
    frame->dt.commands.run(hyx::app::CommandId::ViewModels);
    CalcFrame* viewer = opened("View Isotherm Models");
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0].at("Isotherm File"), full);
    EXPECT_TRUE(frame->IsEnabled());
    answers.Unregister();
}
