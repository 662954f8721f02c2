#include <filesystem>
#include <iostream>

#include "comm/connection_controller.h"
#include "comm/record_download.h"
#include "command.h"
#include "instrument_cli.h"
#include "model/test_document.h"
#include "support/file_lock.h"
#include "support/log.h"

using namespace hyxtool;
namespace fs = std::filesystem;

namespace {

// A free name beside the file for the data set a conflict replaces: NAME-saved.hyx,
// NAME-saved-2.hyx...
fs::path savedCopyName(const fs::path& file) {
    fs::path dir = file.parent_path();
    std::string stem = file.stem().string();
    for (int n = 1;; ++n) {
        fs::path candidate =
            dir / (stem + (n == 1 ? "-saved" : "-saved-" + std::to_string(n)) + ".hyx");
        if (!fs::exists(candidate)) return candidate;
    }
}

int runDownload(const std::vector<std::string>& argv) {
    std::vector<std::string> args = argv;
    std::string out = takeOption(args, "-o");
    if (out.empty()) out = takeOption(args, "--output");
    // An existing file is continued the same way with or without --append (below).
    takeFlag(args, "--append");
    std::string onConflict = takeOption(args, "--on-conflict");
    if (onConflict.empty()) onConflict = "cancel";
    if (onConflict != "save" && onConflict != "cancel")
        throw UsageError{"--on-conflict takes cancel or save"};
    std::string port = takePort(args);
    if (out.empty()) throw UsageError{"the output file is missing (-o FILE.hyx)"};
    fs::path file = out;

    // The file stays locked from reading it to writing it back: a second download into it
    // meanwhile is refused rather than one of the two being lost.
    hyx::DocumentLock lock(file);
    // Read the file before touching the instrument: an unreadable file stops here.
    bool existed = !lock.created();
    hyx::ValuePtr doc = existed ? hyx::readTestFile(file) : hyx::createEmptyData();
    hyx::ValuePtr replaced;  // the file's data set a conflict replaces, kept by "save"

    TerminalDialogs dialogs;
    ProgressBar bar;
    hyx::ConnectionController controller(dialogs);
    controller.setStatusSink([&](const hyx::Status& s) { bar.show(s); });
    if (!controller.connect(port)) return 1;
    controller.statusReady();
    hyx::SerialCommHYX& comm = *controller.comm();

    // An existing file receives further records only while the instrument's records continue
    // its test (with or without --append); another test's records are a conflict.
    hyx::logPrint("Checking Device Data against Stored Data...");
    if (existed && hyx::deviceHasOtherData(comm, *doc)) {
        if (onConflict == "cancel") {
            std::cerr << "The device has a different data set than " << file.string()
                      << " (its records do not continue the file's test).\nNothing was "
                         "downloaded and the file is unchanged. Use --on-conflict save to keep "
                         "the file's data set in a copy and download the device's into the "
                         "file.\n";
            hyx::logPrint("User cancelled download...");
            controller.disconnect();
            return 1;
        }
        replaced = doc;
        doc = hyx::createEmptyData();
    }

    comm.stopTimer();
    hyx::DownloadResult result;
    controller.runLineJob("Downloading...",
                          [&](hyx::Progress&) { result = hyx::downloadInto(comm, doc); });
    if (result.added == 0) {
        std::cout << "No new records are available for download.\n";
        return 0;
    }
    try {
        auto copy = doc->clone();
        hyx::writeBackup(copy);
    } catch (const std::exception& e) {
        std::cerr << "Warning: the backup copy could not be written: " << e.what() << "\n";
    }
    // The copy of the replaced data set is made only now that the download has succeeded,
    // and before the file itself is replaced.
    if (replaced) {
        fs::path copy = savedCopyName(file);
        hyx::writeTestFile(copy, replaced);
        std::cout << "The file's previous data set was saved as " << copy.string() << "\n";
    }
    hyx::setDirty(*doc, false);
    hyx::writeTestFile(file, doc);
    // What the instrument could not describe costs no records: they are kept with a warning.
    if (!result.note().empty()) std::cerr << "Warning: " << result.note() << "\n";
    controller.disconnect();
    std::cout << "Downloaded " << result.added << " records into " << file.string() << " ("
              << hyx::recordCount(*doc) << " in all).\n";
    return 0;
}

}  // namespace

static Register reg{{"download", "download the instrument's records into a test file",
                     "usage: hyxtool download PORT -o FILE.hyx [--append]\n"
                     "                         [--on-conflict cancel|save]\n"
                     "Connects to the HYX on PORT (this sets its clock, as connecting does) and\n"
                     "downloads the records after the last one FILE holds (all of them for a new\n"
                     "file), with the test description, stages and calibration values. Values\n"
                     "the instrument cannot give are left out with a warning; the records are\n"
                     "kept.\n"
                     "  --append        add the new records to an existing FILE; they are\n"
                     "                  appended only while the instrument's records continue\n"
                     "                  FILE's test, otherwise it is a conflict.\n"
                     "  --on-conflict   what to do when FILE holds another test than the\n"
                     "                  instrument: cancel (the default: FILE stays as it was,\n"
                     "                  exit 1), or save (FILE's data set is kept as\n"
                     "                  NAME-saved.hyx and the instrument's is downloaded into\n"
                     "                  FILE).\n",
                     runDownload}};
