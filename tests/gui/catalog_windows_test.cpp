// The catalog's windows in the real program under an X server: files opened are filed in the
// background, Find Tests finds, sorts, opens and prunes, the Standard Check History draws its
// control chart, the Audit Trail verifies, and the Catalog dialog refuses a password and
// tests a location. Screenshots go to build/screenshots/.
#include "catalog_windows.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/wx.h>

#include <cstdlib>
#include <filesystem>

#include "app/catalog_service.h"
#include "catalog/catalog.h"
#include "main_frame.h"
#include "shell.h"
#include "wx_test_env.h"

namespace fs = std::filesystem;
using namespace hyx;
using namespace hyx::gui;

namespace {

guitest::WxEnvironment* env = static_cast<guitest::WxEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_catalog_test")));

const fs::path kSamples = fs::path(HYX_SOURCE_DIR) / "resources" / "samples";

fs::path shots() {
    const fs::path p = fs::path(HYX_BINARY_DIR) / "screenshots";
    fs::create_directories(p);
    return p;
}

}  // namespace

// GTK draws a window into a picture of its own, whatever lies above it on the screen (there
// is no window manager to keep the windows apart).
extern "C" {
typedef struct _GtkWidget GtkWidget;
void gtk_widget_draw(GtkWidget* widget, cairo_t* cr);
}

namespace {

bool drawWindowImage(wxWindow* w, const std::string& path) {
    guitest::paintFor(300);
    const wxSize size = w->GetSize();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.x, size.y);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    gtk_widget_draw(reinterpret_cast<GtkWidget*>(w->GetHandle()), cr);
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

template <class W>
W* openWindow(HYXDownloaderGUI* frame, app::CommandId id, const char* name) {
    frame->dt.commands.run(id);
    guitest::settle();
    return dynamic_cast<W*>(wxWindow::FindWindowByName(name, frame));
}

// The windows query in the background and say "Searching..." meanwhile: waits for the answer.
bool answered(wxStaticText* status) {
    return guitest::pumpUntil([status] { return status->GetLabel() != "Searching..."; });
}

// A message box: records its text and presses OK.
class SeenText : public wxExpectModalBase<wxMessageDialog> {
public:
    explicit SeenText(std::string& text) : text_(text) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        text_ = dlg->GetMessage().utf8_string();
        return wxID_OK;
    }

private:
    std::string& text_;
};

}  // namespace

TEST(CatalogWindows, FindTestsHistoryAuditAndSettings) {
    testsupport::TempDir tmp("hyx-gui-catalog");
    const std::string location = tmp.file("lab.sqlite");
    ::setenv("HYX_CATALOG", location.c_str(), 1);
    fs::copy_file(kSamples / "sample.hyx", tmp.path() / "sample.hyx");
    fs::copy_file(kSamples / "sample-ddi.hyx", tmp.path() / "ddi.hyx");
    fs::copy_file(kSamples / "sample-ddi.hyx", tmp.path() / "gone.hyx");
    {
        auto catalog = Catalog::open(location);
        addToCatalog(*catalog, {tmp.path() / "ddi.hyx", tmp.path() / "gone.hyx"});
        StandardCheckRow c;
        c.serial = "HYX1067";
        c.test = tmp.file("std.hyx");
        c.report = tmp.file("std.pdf");
        for (double offset : {0.10, 0.12, 0.08, 0.11, 0.09, 0.13, 0.10, 0.45, 0.11}) {
            c.offset = offset;
            c.rms = 0.05;
            catalog->addCheck(c);
        }
    }
    fs::remove(tmp.path() / "gone.hyx");

    // Opening a file files it in the background.
    auto shell = guitest::startShell({tmp.file("sample.hyx")});
    HYXDownloaderGUI* frame = shell->frame;
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(shell->controller.catalog);
    EXPECT_EQ(shell->controller.catalog->location(), location);
    ASSERT_TRUE(shell->controller.catalog->flush());

    auto* find = openWindow<FindTestsFrame>(frame, app::CommandId::FindTests, "FindTests");
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(answered(find->status));
    ASSERT_EQ(find->list->GetItemCount(), 3);
    EXPECT_EQ(find->list->GetItemText(0, 0), "Sample DVS");  // first-record time order
    EXPECT_EQ(find->list->GetItemText(2, 6), "(missing) " + tmp.file("gone.hyx"));
    EXPECT_TRUE(find->pruneButton->IsEnabled());
    find->sortBy(3);  // records, ascending
    EXPECT_EQ(find->list->GetItemText(0, 3), "60");
    guitest::paintFor(300);
    EXPECT_TRUE(drawWindowImage(find, (shots() / "gui-catalog-find-tests.png").string()));

    find->sample->SetValue("ddi");
    find->search();
    EXPECT_EQ(find->status->GetLabel(), "Searching...");
    ASSERT_TRUE(answered(find->status));
    ASSERT_EQ(find->list->GetItemCount(), 2);
    find->openRow(0);  // double-click: the file opens in the main window
    EXPECT_EQ(shell->controller.docs.currentOpen(), tmp.file("ddi.hyx"));
    find->pruneMissing();
    ASSERT_TRUE(answered(find->status));
    EXPECT_EQ(find->list->GetItemCount(), 1);
    EXPECT_FALSE(find->pruneButton->IsEnabled());
    find->Hide();

    auto* history = openWindow<CheckHistoryFrame>(frame, app::CommandId::StandardCheckHistory,
                                                  "StandardCheckHistory");
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(answered(history->summary));
    EXPECT_EQ(history->instrument->GetStringSelection(), "HYX1067");
    EXPECT_EQ(history->list->GetItemCount(), 9);
    ASSERT_TRUE(history->history.chart);
    EXPECT_TRUE(history->history.chart->outside[7]);  // 0.45 lies beyond the upper limit
    EXPECT_NE(history->summary->GetLabel().Find("1 outside"), wxNOT_FOUND);
    guitest::paintFor(400);
    EXPECT_TRUE(drawWindowImage(history, (shots() / "gui-catalog-check-history.png").string()));
    EXPECT_TRUE(history->navigation->save(tmp.file("chart.svg")));
    EXPECT_GT(fs::file_size(tmp.file("chart.svg")), 1000u);
    history->Hide();

    auto* audit = openWindow<AuditTrailFrame>(frame, app::CommandId::AuditTrail, "AuditTrail");
    ASSERT_NE(audit, nullptr);
    ASSERT_TRUE(answered(audit->verdict));
    EXPECT_GE(audit->list->GetItemCount(), 13);
    EXPECT_TRUE(audit->verdict->GetLabel().StartsWith("Audit trail intact: "))
        << audit->verdict->GetLabel();
    guitest::paintFor(300);
    EXPECT_TRUE(drawWindowImage(audit, (shots() / "gui-catalog-audit-trail.png").string()));
    audit->Hide();

    // The Catalog dialog: a password in the address is refused, a location tested, OK moves
    // the filing there.
    {
        CatalogSettingsDialog dialog(frame, shell->controller);
        dialog.server->SetValue(true);
        dialog.address->Enable(true);
        dialog.address->SetValue("postgresql://anna:secret@127.0.0.1:1/lab");
        std::string seen;
        wxTEST_DIALOG(EXPECT_FALSE(dialog.apply()), SeenText(seen));
        EXPECT_NE(seen.find("~/.pgpass"), std::string::npos) << seen;
        EXPECT_FALSE(shell->controller.settings.contains(app::kCatalogSettingKey));
        dialog.address->SetValue("postgresql://anna@127.0.0.1:1/lab");
        dialog.test();
        EXPECT_EQ(dialog.result->GetLabel(), "Testing...");
        ASSERT_TRUE(guitest::pumpUntil([&] { return dialog.result->GetLabel() != "Testing..."; }));
        wxString result = dialog.result->GetLabel();
        result.Replace("\n", " ");
        EXPECT_TRUE(
            result.StartsWith("Cannot open the catalog postgresql://anna@127.0.0.1:1/lab: "))
            << result;
        dialog.Show();
        guitest::paintFor(300);
        EXPECT_TRUE(drawWindowImage(&dialog, (shots() / "gui-catalog-settings.png").string()));
        dialog.Hide();
        EXPECT_TRUE(dialog.apply());
        EXPECT_EQ(shell->controller.settings[app::kCatalogSettingKey],
                  "postgresql://anna@127.0.0.1:1/lab");
        dialog.local->SetValue(true);
        EXPECT_TRUE(dialog.apply());
        EXPECT_FALSE(shell->controller.settings.contains(app::kCatalogSettingKey));
    }

    // A catalog that cannot be reached: Find Tests says why in its status line; a window
    // closed while its query runs gets nothing and takes nothing down with it.
    shell->controller.catalog->setLocation("postgresql://anna@127.0.0.1:1/lab");
    find->Show();
    find->search();
    ASSERT_TRUE(answered(find->status));
    EXPECT_TRUE(find->status->GetLabel().StartsWith(
        "Cannot open the catalog postgresql://anna@127.0.0.1:1/lab"))
        << find->status->GetLabel();
    EXPECT_EQ(find->list->GetItemCount(), 0);
    delete new AuditTrailFrame(frame, shell->controller);
    delete new CheckHistoryFrame(frame, shell->controller);
    guitest::paintFor(100);
    shell->controller.catalog->setLocation(location);

    ::unsetenv("HYX_CATALOG");
    for (wxWindow* w : {static_cast<wxWindow*>(find), static_cast<wxWindow*>(history),
                        static_cast<wxWindow*>(audit)})
        w->Destroy();
    guitest::settle();
    wxTEST_DIALOG(frame->Close(), wxExpectModal<wxMessageDialog>(wxID_NO).Optional());
    guitest::settle();
}
