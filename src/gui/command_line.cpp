/*
 * Holds the help text and looks through the arguments for a request for it or for the version. The
 * scan runs left to right and the first such option decides; its status 0 tells the caller to
 * exit, while an empty result lets the program start. Other words are passed over without
 * complaint.
 */
#include "command_line.h"

#include <string_view>

#include "support/version_text.h"

namespace hyx::gui {

std::string commandLineHelp() {
    // A raw string: line breaks and indentation are printed as they stand here, so columns must be
    // aligned by hand.
    return R"(usage: hygrana [FILE...]
       hygrana --help | --version

The desktop program of Hygrana Suite, for the HYX vapour-sorption instrument.

Arguments:
  FILE               a test (.hyx) or an isotherm file (.isotherm) to open at start;
                     other files are named in a warning and not opened

Options:
  --help, -h         this text
  --version          the program's version

Options of unattended runs (tests and benchmarks):
  --screenshot PNG   open, save a picture of the main window to PNG and exit; every
                     message box is answered with OK
  --no-splash        start without the splash screen
  --bench-open       print the seconds from opening the files to a painted grid, then exit
  --bench-fit        the same for Select All and Calculate Models

Environment:
  HYX_EXTRA_PORTS    colon-separated ports offered besides the USB serial devices found,
                     for example the terminal of hyx-sim
  HYX_RESOURCE_DIR   an absolute folder searched for the program's resources before the
                     installed ones
  HYX_CATALOG        the lab catalog of this session (a .sqlite file or a postgresql://
                     address) instead of the one chosen in Catalog...
  XDG_DATA_HOME      the base of the data folder (run logs, settings, the catalog);
                     ~/.local/share when unset
  HOME               the home folder
  XDG_CONFIG_HOME    where the desktop's user-dirs.dirs names the documents folder, where
                     isotherm exports of typed-in data go (~/.config when unset)
  TMPDIR             where the program's private temporary folder is made (/tmp when unset)
  XDG_RUNTIME_DIR    where the backup of a download is kept (else TMPDIR or /tmp)
  LC_ALL, LC_TIME, LANG
                     the date and time format of exported workbooks
  USER               the user named in the audit trail when the system does not name one
  DISPLAY, WAYLAND_DISPLAY
                     the display the window opens on (read by the toolkit)

The help book (Help > Contents, F1) describes the program in full.
)";
}

std::optional<int> answerInfoOption(int argc, char** argv, std::ostream& out) {
    // Starts at 1, past the program's own name.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--") break;
        if (a == "--screenshot") {
            // Skipping the value means that "--screenshot --help" takes --help as the file name
            // and prints no help. As the last word, --screenshot moves i to argc and the loop ends
            // without reading past the arguments.
            ++i;  // its value is a file name
        } else if (a == "--help" || a == "-h") {
            out << commandLineHelp();
            return 0;
        } else if (a == "--version") {
            out << versionText("hygrana");
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace hyx::gui
