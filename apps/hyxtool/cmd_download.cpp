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
    bool append = takeFlag(args, "--append");
    std::string onConflict = takeOption(args, "--on-conflict");
    if (onConflict.empty()) onConflict = "cancel";
    if (onConflict != "save" && onConflict != "discard" && onConflict != "cancel")
        throw UsageError{"--on-conflict takes save, discard or cancel"};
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

    // Without --append an existing file is treated like the untitled document of a
    // connection: it receives further records only when it holds the instrument's data set.
    hyx::logPrint("Checking Device Data against Stored Data...");
    if (existed && !append && hyx::deviceHasOtherData(comm, *doc)) {
        if (onConflict == "cancel") {
            std::cerr
                << "The device has a different data set than " << file.string()
                << ".\nNothing was downloaded. Use --on-conflict save to keep the file's data "
                   "in a copy, or --on-conflict discard to replace it.\n";
            hyx::logPrint("User cancelled download...");
            return 1;
        }
        if (onConflict == "save") replaced = doc;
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
    if (!result.note().empty()) std::cerr << "Warning: " << result.note() << "\n";
    controller.disconnect();
    std::cout << "Downloaded " << result.added << " records into " << file.string() << " ("
              << hyx::recordCount(*doc) << " in all).\n";
    return 0;
}

}  // namespace

static Register reg{{"download", "download the instrument's records into a test file",
                     "usage: hyxtool download PORT -o FILE.hyx [--append]\n"
                     "                         [--on-conflict save|discard|cancel]\n"
                     "Connects to the HYX on PORT (this sets its clock, as connecting does) and\n"
                     "downloads the records after the last one FILE holds (all of them for a new\n"
                     "file), with the test description, stages and calibration values.\n"
                     "  --append        FILE always receives the new records, whatever test the\n"
                     "                  instrument holds.\n"
                     "  --on-conflict   what to do when FILE holds another data set than the\n"
                     "                  instrument (without --append): save it as FILE-saved.hyx\n"
                     "                  and download everything into FILE, discard it, or cancel\n"
                     "                  (the default; nothing changes).\n",
                     runDownload}};
