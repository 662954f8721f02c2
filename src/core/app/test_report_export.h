// File > Export > Test Report...: the printable PDF report of the current test, written
// where the user chooses.
#pragma once

namespace hyx::app {

class HYXDownloader;

inline constexpr const char* kTestReportTitle = "Test Report";
inline constexpr const char* kWritingTestReportStatus = "Writing the test report";

// The command: builds the report of the current test ("Test Report" says why when the
// current document gives none), asks for the file (PDF filter, ".pdf" appended when the name
// lacks it), writes it through the file writer under the audit name "test report" and says
// "Export Successful", or "Export Failed" with the reason.
void exportTestReport(HYXDownloader& dt);

}  // namespace hyx::app
