// The real desktop program under an X server: the sample test opened from the command line,
// grid, hidden marks, clipboard, the axis dialog and quitting with unsaved changes.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/choicdlg.h>
#include <wx/clipbrd.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/wx.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "grid_pane.h"
#include "main_frame.h"
#include "model/table_data.h"
#include "model/test_document.h"
#include "shell.h"
#include "support/data_dirs.h"
#include "support/settings.h"
#include "tools/isotherm_models.h"
#include "wx_test_env.h"

namespace fs = std::filesystem;
using namespace hyx;
using namespace hyx::gui;

// Ticks "Water Activity" and "Weight" in the "Dependent Axes" dialog and presses OK.
template <>
class wxExpectModal<wxMultiChoiceDialog> : public wxExpectModalBase<wxMultiChoiceDialog> {
protected:
    int OnInvoked(wxMultiChoiceDialog* dlg) const override {
        EXPECT_EQ(dlg->GetTitle(), "Dependent Axes");
        wxArrayInt sel;
        sel.Add(0);
        sel.Add(2);
        dlg->SetSelections(sel);
        dlg->TransferDataFromWindow();  // what pressing OK does
        return wxID_OK;
    }
};

// A message box: records its title and text and where it belongs, then presses OK.
class SeenMessage : public wxExpectModalBase<wxMessageDialog> {
public:
    SeenMessage(std::string& title, std::string& text, wxWindow*& parent)
        : title_(title), text_(text), parent_(parent) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        title_ = dlg->GetTitle().utf8_string();
        text_ = dlg->GetMessage().utf8_string();
        parent_ = dlg->GetParent();
        return wxID_OK;
    }

private:
    std::string& title_;
    std::string& text_;
    wxWindow*& parent_;
};

namespace {

guitest::WxEnvironment* env = static_cast<guitest::WxEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_desktop_test")));

void click(wxGrid* grid, int row, int col, bool ctrl = false) {
    wxKeyboardState keys(ctrl);
    wxGridEvent e(grid->GetId(), wxEVT_GRID_CELL_LEFT_CLICK, grid, row, col, -1, -1, true, keys);
    grid->ProcessWindowEvent(e);
}

}  // namespace

TEST(Desktop, SampleFileThroughGridClipboardAxesAndQuit) {
    auto shell = guitest::startShell({HYX_SOURCE_DIR "/resources/samples/sample.hyx"});
    HYXDownloaderGUI* frame = shell->frame;
    guitest::settle();

    EXPECT_EQ(frame->GetTitle(), "Hygrana Suite 1.0.1391 - " + *shell->controller.getOpenName());
    EXPECT_TRUE(shell->dialogs.parent == frame);

    // The declared shortcuts are on the menu items, and every tool button fits in the window.
    wxMenuBar* bar = frame->GetMenuBar();
    for (const auto& [menu, item, keys] :
         {std::tuple{"File", "Open", "Ctrl+O"}, std::tuple{"File", "Save As...", "Ctrl+Shift+S"},
          std::tuple{"Edit", "Copy", "Ctrl+C"}, std::tuple{"Help", "Hygrana Suite Help", "F1"}}) {
        int id = bar->FindMenuItem(menu, item);
        ASSERT_NE(id, wxNOT_FOUND) << item;
        std::unique_ptr<wxAcceleratorEntry> accel(bar->FindItem(id)->GetAccel());
        ASSERT_TRUE(accel) << item;
        EXPECT_EQ(accel->ToRawString(), wxString(keys)) << item;
    }
    if (frame->GetSize() == wxSize(1024, 600)) {
        wxButton* stop = frame->toolbaritems["stop"];
        wxPoint right = stop->GetScreenRect().GetTopRight();
        EXPECT_LE(frame->ScreenToClient(right).x, frame->GetClientSize().x);
    }

    // Chart to grid.
    frame->dt.commands.run(hyx::app::CommandId::ToggleTableChart);
    guitest::settle();
    LargeGridPane* pane = frame->largeGridPane;
    ASSERT_TRUE(pane->IsShown());
    EXPECT_EQ(frame->toolbaritems["table"]->GetLabel(), "Chart");
    wxGrid* grid = pane->grid;
    ASSERT_GT(grid->GetNumberRows(), 10);
    EXPECT_EQ(grid->GetColLabelValue(1), "Record");
    EXPECT_FALSE(grid->IsEditable());

    // A plain click in column 0 toggles the mark; a Ctrl click only selects.
    std::string shown(TableData::emptyBox), hidden(TableData::heavyX);
    EXPECT_EQ(grid->GetCellValue(3, 0).utf8_string(), shown);
    click(grid, 3, 0);
    EXPECT_EQ(grid->GetCellValue(3, 0).utf8_string(), hidden);
    click(grid, 3, 0, true);
    EXPECT_EQ(grid->GetCellValue(3, 0).utf8_string(), hidden);

    // Copy a block and read it back from the clipboard.
    grid->ClearSelection();
    grid->SelectBlock(0, 1, 1, 4);
    frame->dt.commands.run(hyx::app::CommandId::Copy);
    std::string expected;
    for (int r = 0; r <= 1; ++r) {
        for (int c = 1; c <= 4; ++c)
            expected +=
                asciiClipboardText(grid->GetCellValue(r, c).utf8_string()) + (c < 4 ? "\t" : "");
        if (r < 1) expected += "\n";
    }
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject text;
    EXPECT_TRUE(wxTheClipboard->GetData(text));
    wxTheClipboard->Close();
    EXPECT_EQ(text.GetText().utf8_string(), expected);

    guitest::paintFor(400);
    EXPECT_TRUE(saveWindowImage(frame, HYX_BINARY_DIR "/gui-main-window.png"));

    // Calculate Models on two rows: the box over the main window gives the core's reason.
    grid->ClearSelection();
    grid->SelectBlock(1, 1, 2, 4);
    std::string expectedText = "no failure";
    try {
        calculateModels(gridModelRows(pane->data, 1, 2, false));
    } catch (const std::exception& e) {
        expectedText = modelCalculationFailedText(e);
    }
    std::string title, boxText;
    wxWindow* boxParent = nullptr;
    wxTEST_DIALOG(frame->dt.commands.run(hyx::app::CommandId::CalculateModels),
                  SeenMessage(title, boxText, boxParent));
    EXPECT_EQ(title, kModelCalculationFailedTitle);
    EXPECT_EQ(boxText, expectedText);
    EXPECT_TRUE(boxParent == frame);

    // Back to the chart: the marked record is taken over.
    frame->dt.commands.run(hyx::app::CommandId::ToggleTableChart);
    EXPECT_FALSE(pane->IsShown());
    ASSERT_EQ(shell->controller.view.hiddenRids.size(), 1u);
    ASSERT_EQ(shell->controller.view.hiddenRids.begin()->second.size(), 1u);

    // The axis dialog stores the ticked axes.
    wxTEST_DIALOG(frame->dt.commands.run(hyx::app::CommandId::DependentAxes),
                  wxExpectModal<wxMultiChoiceDialog>());
    EXPECT_EQ(shell->controller.view.axisSelections, (std::vector<int>{0, 2}));

    // Quitting with unsaved changes: Cancel keeps running, No quits and writes the settings.
    setDirty(*shell->controller.docs.current(), true);
    fs::path settingsFile = getSettingsFile(APP_NAME);
    fs::remove(settingsFile);
    wxTEST_DIALOG(frame->Close(), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
    EXPECT_FALSE(frame->IsBeingDeleted());
    EXPECT_TRUE(isDirty(*shell->controller.docs.current()));
    EXPECT_FALSE(fs::exists(settingsFile));

    wxTEST_DIALOG(frame->Close(), wxExpectModal<wxMessageDialog>(wxID_NO));
    guitest::settle();
    ASSERT_TRUE(fs::exists(settingsFile));
    auto settings = loadSettings(APP_NAME);
    for (const char* k : {"posx", "posy", "sizex", "sizey"}) EXPECT_TRUE(settings.contains(k)) << k;
    EXPECT_GE(settings["sizex"].get<int>(), 640);
}

// The gauge sits in the status bar's second field after every change of the window's size,
// larger and smaller (maximising and restoring resize the bar the same way).
TEST(Desktop, GaugeFollowsItsStatusBarField) {
    auto shell = guitest::startShell({});
    HYXDownloaderGUI* frame = shell->frame;
    guitest::settle();
    wxStatusBar* sb = frame->GetStatusBar();
    wxGauge* gauge = nullptr;
    for (wxWindow* w : sb->GetChildren())
        if (auto* g = dynamic_cast<wxGauge*>(w)) gauge = g;
    ASSERT_NE(gauge, nullptr);
    for (const wxSize size : {wxSize(1200, 800), wxSize(700, 500), wxSize(1024, 600)}) {
        frame->SetSize(size);
        guitest::settle();
        wxRect field;
        ASSERT_TRUE(sb->GetFieldRect(1, field));
        field.Deflate(2);
        EXPECT_EQ(gauge->GetRect(), field) << size.x;
    }
    frame->Close(true);
    guitest::settle();
}
