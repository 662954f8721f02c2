// hyxtool report TEST.hyx -o REPORT.pdf: the printable test report, as File > Export >
// Test Report... writes it.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "args.h"
#include "command.h"
#include "export/test_report.h"
#include "model/time_base.h"
#include "tools/standard_check.h"

namespace {

// The -o option is taken out before takeSingle, or its value would count as a second positional
// word. An empty result from takeOption is treated as a missing option.
int runReport(const std::vector<std::string>& args) {
    std::vector<std::string> words = args;
    const std::string out = hyxtool::takeOption(words, "-o");
    const std::string file = hyxtool::takeSingle(words, "TEST.hyx");
    if (out.empty()) throw hyxtool::UsageError{"-o REPORT.pdf is required"};
    hyx::TestReport report;
    // A TestReportError gives status 1 before the PDF writer is called; other exceptions pass on
    // to the caller.
    try {
        report = hyx::buildTestReport(file, hyx::getQuorSec());
    } catch (const hyx::TestReportError& e) {
        std::cerr << "hyxtool report: " << e.what() << "\n";
        return 1;
    }
    // The final name is worked out once, so the path printed is the path written: "-o week3" gives
    // week3.pdf.
    const std::string pdf = hyx::reportFileName(out);
    hyx::writeTestReport(pdf, report);
    std::cout << "Report: " << pdf << "\n";
    return 0;
}

// The registration runs during static initialisation and ties the word "report" to runReport.
hyxtool::Register reg{
    {"report", "write the printable PDF report of a test",
     "usage: hyxtool report TEST.hyx -o REPORT.pdf\n"
     "  Writes the A4 report a lab files for one test: the test's facts and moisture\n"
     "  settings, its stages, the chart, the equilibrium points, the DLP, GAB and BET fits\n"
     "  as \"Calculate Models...\" reports them (with AICc), page numbers and lines for\n"
     "  \"Performed by\" and \"Reviewed by\" (\".pdf\" appended unless the name ends in it).\n"
     "  Exit 1, with the reason, for a file that is not a test with records.\n",
     runReport}};

}  // namespace
