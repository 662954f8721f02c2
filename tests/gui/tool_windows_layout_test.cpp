// Every tool window as a user first sees it: opened from the running program over the
// reference test, it shows all its content at the default font, is no larger than the display
// and lies fully on it, centred on the main window; at its smallest size its content still
// shows (or scrolls); its title fits its title bar. Pictures at both sizes are left in
// screenshots/ of the build folder: tool-<name>-default.png and tool-<name>-smallest.png.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/scrolwin.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <filesystem>

#include "app/tool_table.h"
#include "calc_windows.h"
#include "isotherm_generation_windows.h"
#include "isotherm_view_windows.h"
#include "main_frame.h"
#include "model/value.h"
#include "scripted_dialogs.h"
#include "temp_dir.h"
#include "tools/isotherm_file.h"
#include "wx_test_env.h"

using namespace hyx;
using namespace hyx::gui;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_tool_windows_layout"));

const std::string kReference =
    std::string(HYX_SOURCE_DIR) + "/resources/HYX MCC Standard Check.hyx";

// A DDI isotherm of a food with its models fitted.
std::string foodIsotherm(const testsupport::TempDir& dir) {
    const std::vector<std::pair<double, double>> points{{0.11, 2.51},  {0.23, 3.87}, {0.33, 4.98},
                                                        {0.43, 6.02},  {0.53, 7.40}, {0.64, 9.31},
                                                        {0.75, 12.54}, {0.85, 18.02}};
    Value::List rows;
    for (auto [aw, mc] : points) {
        Value::List cells(isorow::size);
        for (auto& c : cells) c = Value::none();
        cells[isorow::aw] = Value::real(aw);
        cells[isorow::temperature] = Value::real(25);
        cells[isorow::dataType] = Value::integer(3);
        cells[isorow::method] = Value::real(0);
        cells[isorow::sorption] = Value::real(1);
        cells[isorow::moisture] = Value::real(mc);
        rows.push_back(Value::list(std::move(cells)));
    }
    const std::string path = dir.file("food.isotherm");
    CreateIsoFileNoAdd(path, Value::list(rows), fitIsothermRows(rows));
    return path;
}

void picture(wxWindow* w, const std::string& name) {
    w->Raise();
    w->Refresh();
    guitest::paintFor(200);
    const wxSize size = w->GetClientSize();
    wxBitmap bmp(size);
    {
        wxClientDC dc(w);
        wxMemoryDC mem(bmp);
        mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const auto dir = std::filesystem::path(HYX_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(bmp.SaveFile((dir / ("tool-" + name + ".png")).string(), wxBITMAP_TYPE_PNG));
}

// The content's own minimum fits in the window's client area; with mayScroll, content that
// scrolls counts as shown.
bool contentShows(wxTopLevelWindow* w, bool mayScroll) {
    wxWindow* content = w;
    for (wxWindow* c : w->GetChildren())
        if (!c->IsTopLevel() && c->GetSizer()) content = c;
    if (mayScroll && dynamic_cast<wxScrolledWindow*>(content)) return true;
    wxSizer* sizer = content->GetSizer() ? content->GetSizer() : w->GetSizer();
    if (!sizer) return true;
    const wxSize need = sizer->GetMinSize();
    const wxSize have = content->GetClientSize();
    if (need.x <= have.x && need.y <= have.y) return true;
    ADD_FAILURE() << "content needs " << need.x << "x" << need.y << ", has " << have.x << "x"
                  << have.y;
    return false;
}

// Every list column is at least as wide as its header.
void expectColumnsFitHeaders(wxWindow* w, const std::string& name) {
    for (wxWindow* c : w->GetChildren()) {
        if (auto* list = dynamic_cast<wxListCtrl*>(c)) {
            for (int i = 0; i < list->GetColumnCount(); ++i) {
                wxListItem item;
                item.SetMask(wxLIST_MASK_TEXT);
                list->GetColumn(i, item);
                const int header = list->GetTextExtent(item.GetText()).x;
                EXPECT_GE(list->GetColumnWidth(i), header + 8)
                    << name << ": column \"" << item.GetText() << "\"";
            }
        }
        expectColumnsFitHeaders(c, name);
    }
}

void expectLaidOut(wxTopLevelWindow* w, wxWindow* owner, const std::string& name) {
    SCOPED_TRACE(name);
    guitest::settle();
    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxRect r = w->GetRect();
    EXPECT_TRUE(area.Contains(r)) << "on screen: " << r.x << "," << r.y << " " << r.width << "x"
                                  << r.height;
    EXPECT_TRUE(contentShows(w, false)) << "content shown at the default size";
    // The title's text fits the window's width, with room for the title bar's buttons.
    const int title = w->GetTextExtent(w->GetTitle()).x;
    EXPECT_LE(title + 120, r.width) << "title \"" << w->GetTitle() << "\" fits";
    if (owner) {
        // Centred on its owner, as far as the display allows.
        const wxPoint mid = owner->GetScreenRect().GetPosition() +
                            wxPoint(owner->GetSize().x / 2, owner->GetSize().y / 2);
        const wxPoint centre = r.GetPosition() + wxPoint(r.width / 2, r.height / 2);
        if (area.Contains(wxRect(mid - wxPoint(r.width / 2, r.height / 2), r.GetSize()))) {
            EXPECT_LE(std::abs(centre.x - mid.x), 2) << "centred on its owner";
            EXPECT_LE(std::abs(centre.y - mid.y), 2) << "centred on its owner";
        }
    }
    expectColumnsFitHeaders(w, name);
    picture(w, name + "-default");
    const wxSize smallest = w->GetMinSize();
    if (smallest.x > 0 && smallest.y > 0) {
        w->SetSize(smallest);
        guitest::settle();
        EXPECT_TRUE(contentShows(w, true)) << "content shown at the smallest size";
        picture(w, name + "-smallest");
    }
}

std::string fileName(std::string title) {
    for (char& c : title)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    return title;
}

wxTopLevelWindow* newestTool(const std::vector<wxWindow*>& before) {
    wxTopLevelWindow* found = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (std::find(before.begin(), before.end(), w) == before.end() && w->IsShown() &&
            !w->IsBeingDeleted())
            found = dynamic_cast<wxTopLevelWindow*>(w);
    return found;
}

}  // namespace

TEST(ToolWindowsLayout, EveryToolWindowShowsItsContentOnScreen) {
    testsupport::TempDir dir;
    const std::string food = foodIsotherm(dir);
    guitest::RecordDialogs boxes;
    boxes.Register();
    auto shell = guitest::startShell({kReference});
    HYXDownloaderGUI* main = shell->frame;
    main->SetSize(wxRect(100, 80, 1000, 760));
    guitest::settle();
    for (const app::ToolEntry& t : app::toolTable()) {
        std::vector<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        if (t.id == app::ToolId::ViewModels) {
            // The viewer asks for its file first; here it is given.
            openModelViewerFor(main, shell->dialogs, food);
        } else {
            main->dt.commands.run(t.command);
        }
        guitest::settle();
        wxWeakRef<wxTopLevelWindow> w = newestTool(before);
        ASSERT_NE(w.get(), nullptr) << t.key;
        expectLaidOut(w, main, fileName(t.title));
        if (t.id == app::ToolId::GenerateFromCurrentFile) {
            // The selection and results windows of the same flow.
            auto* source = dynamic_cast<ImportFromHYXDataFrame*>(w.get());
            ASSERT_NE(source, nullptr);
            std::vector<wxWindow*> open(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
            source->onContinue();
            guitest::settle();
            auto* selection = dynamic_cast<SelectDataFrame*>(newestTool(open));
            ASSERT_NE(selection, nullptr);
            expectLaidOut(selection, nullptr, "Select-Data-to-Model");
            selection->checkAdsorption();
            open.assign(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
            selection->viewModel();
            guitest::settle();
            auto* results = dynamic_cast<ResultsFrame*>(newestTool(open));
            ASSERT_NE(results, nullptr);
            expectLaidOut(results, nullptr, "Isotherm-Modeling");
            results->Destroy();
            selection->Destroy();
        }
        if (w) w->Destroy();  // the source window closes itself on Continue
        guitest::settle();
        EXPECT_EQ(boxes.titles, std::vector<std::string>{}) << t.key;
        boxes.titles.clear();
    }
    boxes.Unregister();
}
