// What every calculator window shares: grids that copy their selected block, and the Tools menu
// opening the built windows (owned by the main window, any number of copies, each with its own
// log section). Each family's windows have their
// own test program (calc_*_test.cpp).
#include <gtest/gtest.h>
#include <wx/wx.h>

#include "app/tool_table.h"
#include "calc_frame.h"
#include "calc_window_driver.h"
#include "calc_windows.h"
#include "main_frame.h"
#include "scripted_dialogs.h"

using namespace hyx;
using namespace hyx::gui;
using namespace hyx::guitest;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment("gui_calculators_test"));

}  // namespace

TEST(CalculatorWindows, GridsCopyTheSelectedBlock) {
    testsupport::ScriptedDialogs dialogs;
    auto* frame = new CalcFrame(nullptr, dialogs, "Grid", "Grid");
    CopyGrid* g = frame->grid(frame->box("Rows"), 3, 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) g->SetCellValue(r, c, wxString::Format("%d%d", r, c));
    g->copySelection();
    EXPECT_EQ(dialogs.boxes,
              std::vector<std::string>{"error|Error|Please select a block of data to copy!"});
    g->SelectBlock(1, 0, 2, 1);
    EXPECT_EQ(g->selectedText(), "10\t11\n20\t21\n");
    g->SelectAll();
    EXPECT_EQ(g->selectedText(), "00\t01\n10\t11\n20\t21\n");
    frame->Destroy();
}

TEST(CalculatorWindows, ToolsMenuOpensOwnedWindowsAndTheRestSayNotAvailable) {
    RecordDialogs boxes;
    boxes.Register();
    auto shell = startShell();
    HYXDownloaderGUI* frame = shell->frame;
    settle();
    auto opened = [frame](const std::string& title) {
        for (wxWindow* w : frame->GetChildren())
            if (dynamic_cast<CalcFrame*>(w) && w->GetLabel() == wxString::FromUTF8(title))
                return static_cast<CalcFrame*>(w);
        return static_cast<CalcFrame*>(nullptr);
    };
    frame->dt.commands.run(hyx::app::CommandId::ShelfLife);
    frame->dt.commands.run(hyx::app::CommandId::ShelfLife);  // any number of copies
    CalcFrame* shelf = opened("Calculate Shelf Life of Product in Package");
    ASSERT_NE(shelf, nullptr);
    EXPECT_TRUE(frame->IsEnabled());  // the main window stays usable
    EXPECT_FALSE(shelf->HasFlag(wxRESIZE_BORDER));
    frame->dt.commands.run(hyx::app::CommandId::GroverSolute);
    EXPECT_NE(opened("Grover - Prediction of Added Solute to Lower Water Activity"), nullptr);
    EXPECT_TRUE(boxes.titles.empty());
    frame->dt.commands.run(hyx::app::CommandId::Kinetics);  // without a document: says why
    EXPECT_EQ(boxes.titles, std::vector<std::string>{"Kinetics of Isotherm"});
    // Two windows of one tool write their own sections into the log.
    const std::string log = readLog();
    std::size_t first = log.find("Calculate Shelf Life[");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("Calculate Shelf Life[", first + 1), std::string::npos);
    boxes.Unregister();
}

// The tool table's window column: every calculator of the table opens a window titled as the
// table says.
TEST(CalculatorWindows, EveryToolOfTheTableHasItsWindow) {
    testsupport::ScriptedDialogs dialogs;
    for (const app::ToolEntry& t : app::toolTable()) {
        if (t.kind != app::ToolWindowKind::Calculator) continue;
        EXPECT_TRUE(hasCalculator(t.key)) << t.key;
        if (t.id == app::ToolId::ViewModels) continue;  // asks for its file first
        CalcFrame* f = openCalculator(nullptr, dialogs, t.key, "");
        ASSERT_NE(f, nullptr) << t.key;
        EXPECT_EQ(f->GetTitle().utf8_string(), t.title);
        f->Destroy();
    }
    settle();
}
