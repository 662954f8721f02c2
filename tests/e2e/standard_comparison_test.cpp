// The standard test in the program against the instrument simulator, to its PDF report: the
// standard-test wizard sends and starts the test, the keep-alive reports download the
// readings, and the end of the test runs the standard check, which stores the offset, keeps
// the copy and writes the report (read back with poppler). A sample shifted by one point of
// moisture gives an offset one point larger.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>

#include "app/hyx_downloader.h"
#include "app/test_wizard.h"
#include "app_fakes.h"
#include "model/test_document.h"
#include "sim_process.h"

using namespace hyx;
using namespace hyx::app;
using namespace hyx::app::testing;
namespace fs = std::filesystem;

namespace {

// The wizard's pages as a user walks them: See Device sends and starts the test; the next
// keep-alive report of the running test closes the wizard.
class WalkingWizardWindows : public WizardWindows {
public:
    void RunWizard(TestWizard&) override {}
    void RunStandardsWizard(TestWizard& w) override {
        bool closed = false;
        w.finish = [&closed] { closed = true; };
        ASSERT_TRUE(w.activateComplete());
        for (int i = 0; i < 50 && !closed; ++i) {
            w.dt.comm()->doPing();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(closed);
    }
    void ViewStagesDialog(StageEditor&) override {}
};

struct Outcome {
    double offset = 0, rms = 0;
    std::string report;
};

// Runs the standard test on a simulator with the given sample shift to its report.
Outcome runStandardTest(const std::string& shift) {
    e2e::ScratchDir dir;
    ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    e2e::Sim sim({"--speed", "20000", "--sample-shift", shift}, dir);
    ScriptedDialogs dialogs;
    HYXDownloader dt(dialogs);
    FakeWindow win(dt);
    dt.docs.setBackupFile(dir.path() / "backup.hyx");
    dt.session().commOptions().settleSeconds = 0;
    win.port = sim.path();
    dt.ToggleConnection();
    EXPECT_TRUE(dt.hasLink());
    if (!dt.hasLink()) return {};

    WalkingWizardWindows windows;
    OnStandardsWizard(dt, windows);
    EXPECT_TRUE(dt.standardComparisonArmed());
    const std::string report = dir.file("standard report");
    dialogs.savePaths = {report};

    // The keep-alive's reports until the test has ended and the check has run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (dt.standardComparisonArmed() && std::chrono::steady_clock::now() < deadline) {
        dt.comm()->doPing();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_FALSE(dt.standardComparisonArmed()) << "the test did not end";

    Outcome out;
    std::smatch m;
    const std::string all = dialogs.boxes.empty() ? std::string() : dialogs.boxes.back();
    EXPECT_TRUE(std::regex_search(
        all, m,
        std::regex(R"(info\|Standard Comparison\|Offset: (-?[0-9.]+)\nRMS Error: ([0-9.]+))")))
        << ::testing::PrintToString(dialogs.boxes);
    if (m.size() == 3) {
        out.offset = std::stod(m[1]);
        out.rms = std::stod(m[2]);
    }
    // The downloaded test carries the offset; its copy lies in the data folder.
    const ValuePtr test = dt.docs.document("HYX1067-standard.hyx");
    EXPECT_TRUE(test);
    if (test) {
        EXPECT_NEAR(getWetMcPercentOffset(*test), out.offset, 1e-5);
    }
    EXPECT_TRUE(fs::exists(dt.lastStandardCopy()));
    EXPECT_EQ(dt.lastStandardCopy().filename().string().find("-HYX1067-standard.hyx") !=
                  std::string::npos,
              true);

    const std::string pdf = report + ".pdf";
    EXPECT_TRUE(fs::exists(pdf));
    const std::string info = e2e::run({"/usr/bin/pdfinfo", pdf}).out;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    out.report = e2e::run({"/usr/bin/pdftotext", "-layout", pdf, "-"}).out;
    dt.disconnect();
    return out;
}

}  // namespace

TEST(StandardComparison, SimulatorStandardTestToItsReport) {
    const Outcome plain = runStandardTest("0");
    EXPECT_LT(std::abs(plain.offset), 0.5);
    EXPECT_LT(plain.rms, 0.2);
    EXPECT_NE(plain.report.find("HYX1067-standard.hyx"), std::string::npos) << plain.report;
    char rms[64];
    std::snprintf(rms, sizeof rms, "RMS Error: %f", plain.rms);
    EXPECT_NE(plain.report.find(rms), std::string::npos) << plain.report;
    EXPECT_TRUE(std::regex_search(plain.report,
                                  std::regex(R"(\d{4}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}:\d{2})")));

    const Outcome shifted = runStandardTest("1.0");
    EXPECT_NEAR(shifted.offset - plain.offset, 1.0, 0.1);
    EXPECT_LT(shifted.rms, 0.2);
}
