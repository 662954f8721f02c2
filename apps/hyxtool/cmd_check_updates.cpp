/*
 * Answers one question, whether a newer version exists: the registered handler settles on an
 * address, hands it to the shared check together with an HTTP client and this program's version,
 * and turns the answer into output and an exit status. The address comes from the command line
 * first and from the preferences only when that gave nothing. Answers go to standard output, while
 * failures and preference messages go to standard error.
 */
#include <filesystem>
#include <iostream>

#include "app/app_info.h"
#include "app/preferences.h"
#include "app/update_check.h"
#include "args.h"
#include "command.h"
#include "support/data_dirs.h"

using namespace hyxtool;

namespace {

// The update address of the preferences file, read only when its folder exists (nothing is
// created for a question).
std::string preferencesUpdateUrl() {
    // The empty text returned here goes on to the check as it is, as "no address".
    if (!std::filesystem::exists(hyx::getDataDir(hyx::APP_TITLE))) return {};
    hyx::ValuePtr prefs = hyx::loadPrefs(hyx::APP_TITLE, hyx::defaultPrefs(),
                                         [](const std::string&, const std::string& text) {
                                             std::cerr << "hyxtool check-updates: " << text << "\n";
                                         });
    return hyx::applicationPref(prefs, "update_url");
}

}  // namespace

static Register reg{
    {"check-updates", "ask the version file whether a newer Hygrana Suite exists",
     "usage: hyxtool check-updates [--url URL]\n"
     "Reads the version file at URL (or at update_url of the preferences file) over HTTP or\n"
     "HTTPS and compares its version with this program's. Prints \"You have the latest\n"
     "version (X)\" or \"Version Y is available\" with the notes and the download page, and\n"
     "exits 0 either way; without an address it says that updates come through the system's\n"
     "package manager. Exits 1 when the check itself fails (no network, an HTTP error, a\n"
     "version file that cannot be read).\n",
     [](const std::vector<std::string>& argv) -> int {
         std::vector<std::string> args = argv;
         std::string url = takeOption(args, "--url");
         if (!args.empty()) throw UsageError{"unexpected argument '" + args[0] + "'"};
         // A --url on the command line keeps the preferences file from being read at all.
         if (url.empty()) url = preferencesUpdateUrl();
         auto http = hyx::makeHttpClient();
         const hyx::app::UpdateAnswer answer =
             hyx::app::checkSoftwareUpdates(*http, url, hyx::app::versionStr());
         // Only a failed check gives 1. A newer version and an up-to-date program both exit 0, so
         // a script has to read the text to tell them apart.
         if (answer.kind == hyx::app::UpdateAnswer::Kind::Failed) {
             std::cerr << "hyxtool check-updates: " << answer.text << "\n";
             return 1;
         }
         std::cout << answer.text << "\n";
         if (!answer.url.empty()) std::cout << "\nDownload: " << answer.url << "\n";
         return 0;
     }}};
