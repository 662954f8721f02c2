// hyxtool standard-check TEST.hyx -o REPORT.pdf: the standard check against the carried
// reference test, with its PDF report and the copy of the test in the data folder.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "args.h"
#include "catalog/catalog.h"
#include "catalog/sha256.h"
#include "catalog_cli.h"
#include "command.h"
#include "export/standard_check_report.h"
#include "model/test_document.h"
#include "model/time_base.h"
#include "support/data_dirs.h"
#include "support/resources.h"
#include "tools/standard_check.h"

namespace {

// Files the check and the offset stored into the copy; a catalog that cannot be written is
// said on standard error, the check itself stands.
void fileCheck(const hyx::Value& test, const std::string& file, const std::filesystem::path& copy,
               const std::string& pdf, const hyx::StandardComparison& result) {
    namespace fs = std::filesystem;
    try {
        auto catalog = hyxtool::openChosenCatalog();
        hyx::StandardCheckRow row;
        const std::string serial = hyx::getDocText(test, hyx::key::serial);
        if (!serial.empty()) row.serial = serial;
        row.test = fs::absolute(file).lexically_normal().string();
        row.offset = result.offset;
        row.rms = result.rmsError;
        row.report = fs::absolute(pdf).lexically_normal().string();
        catalog->addCheck(row);
        char detail[64];
        std::snprintf(detail, sizeof detail, "offset %g", hyx::getWetMcPercentOffset(test));
        catalog->appendEvent(hyx::audit::offset, fs::absolute(copy).lexically_normal().string(),
                             hyx::sha256OfFile(copy), detail);
    } catch (const std::exception& e) {
        std::cerr << "hyxtool standard-check: the check was not filed in the catalog: " << e.what()
                  << "\n";
    }
}

int runStandardCheck(const std::vector<std::string>& args) {
    std::vector<std::string> words = args;
    const std::string out = hyxtool::takeOption(words, "-o");
    const std::string file = hyxtool::takeSingle(words, "TEST.hyx");
    if (out.empty()) throw hyxtool::UsageError{"-o REPORT.pdf is required"};

    hyx::ValuePtr test = hyx::readTestFile(file);
    const std::filesystem::path refPath = hyx::findResourceFile(hyx::kStandardCheckFile);
    hyx::ValuePtr reference = hyx::readTestFile(refPath);

    std::vector<std::string> warnings;
    hyx::StandardComparison result;
    try {
        result = hyx::compareIsotherms(*reference, *test, &warnings);
    } catch (const hyx::ControlPointMismatch&) {
        std::cerr << hyx::kControlPointMismatchTitle << ": " << hyx::kControlPointMismatchText
                  << "\n";
        return 1;
    } catch (const hyx::MissingMoistureSettings&) {
        std::cerr << hyx::kMissingMoistureSettingsTitle << ": " << hyx::kMissingMoistureSettingsText
                  << "\n";
        return 1;
    }
    for (const auto& w : warnings) std::cerr << w << "\n";
    hyx::storeOffset(*test, result);

    // The copy of the test, with its offset, in the data folder.
    const auto unixSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    const std::filesystem::path copy =
        hyx::ensureDataDir(hyx::APP_NAME) / hyx::standardCopyName(unixSeconds, file);
    hyx::writeTestFile(copy, test);

    const std::string pdf = hyx::reportFileName(out);
    hyx::StandardReport report;
    report.testName = std::filesystem::path(file).filename().string();
    report.dateTime = hyx::formatQuorTime(hyx::getQuorSec(), "%Y-%b-%d %H:%M:%S");
    report.rmsError = result.rmsError;
    report.serial = hyx::getDocText(*test, hyx::key::serial);
    report.testFile = std::filesystem::absolute(file).string();
    report.offsetStored = hyx::getWetMcPercentOffset(*test);
    report.referenceName = hyx::kStandardCheckName;
    report.documents = {{std::filesystem::absolute(file).string(), test},
                        {refPath.string(), reference}};
    report.currentKey = refPath.string();
    hyx::writeStandardCheckReport(pdf, report);

    std::printf("Offset: %f\nRMS Error: %f\nCopy: %s\nReport: %s\n", result.offset, result.rmsError,
                copy.string().c_str(), pdf.c_str());
    fileCheck(*test, file, copy, pdf, result);
    return 0;
}

hyxtool::Register reg{
    {"standard-check", "check a standard test against the reference and write the PDF report",
     "usage: hyxtool standard-check TEST.hyx -o REPORT.pdf\n"
     "  Compares the moisture contents at the test's control points (equilibration points)\n"
     "  with those of the reference test of microcrystalline cellulose, prints the offset and\n"
     "  the RMS error, keeps a copy of the test with the offset in the data folder and writes\n"
     "  the one-page report (\".pdf\" appended unless the name ends in it). TEST.hyx is not\n"
     "  changed. The check is filed in the catalog (--catalog LOCATION or $HYX_CATALOG).\n"
     "  Exit 1 when the control points differ in number, or when the test has no moisture\n"
     "  settings (neither a dry weight nor an initial moisture content); nothing is written then.",
     runStandardCheck}};

}  // namespace
