// Shared pieces of hyxtool's instrument commands: the progress bar on standard error, the
// message boxes of the connection logic as terminal output, and opening a communicator.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "args.h"
#include "comm/connection_controller.h"
#include "comm/serial_comm_hyx.h"
#include "support/status.h"

namespace hyxtool {

// Draws "[####      ]  40%  text" on standard error for a busy status; the ready state ends
// the line. Thread-safe.
class ProgressBar {
public:
    void show(const hyx::Status& status);

private:
    std::mutex mutex_;
    bool tty_ = false;
    bool checked_ = false;
    bool open_ = false;
    int lastTenth_ = -1;
    std::string lastWord_;
};

// Message boxes printed to standard error; questions answered by a fixed answer.
class TerminalDialogs : public hyx::Dialogs {
public:
    explicit TerminalDialogs(bool yes = false) : yes_(yes) {}
    void showinfo(const std::string& title, const std::string& text) override;
    void showwarning(const std::string& title, const std::string& text) override;
    void showerror(const std::string& title, const std::string& text) override;
    bool askyesno(const std::string& title, const std::string& text, hyx::Icon icon) override;
    // The command line asks nothing else: every other question counts as cancelled.
    std::optional<bool> askyesnocancel(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::string askopenfilename(const std::string&, const hyx::FileTypes&,
                                const std::string&) override {
        return {};
    }
    std::string asksavefilename(const std::string&, const hyx::FileTypes&, const std::string&,
                                const std::string&, bool) override {
        return {};
    }
    std::optional<std::string> promptString(const std::string&, const std::string&,
                                            const std::string&, int) override {
        return std::nullopt;
    }
    std::optional<int> singleChoice(const std::string&, const std::string&,
                                    const std::vector<std::string>&, int) override {
        return std::nullopt;
    }
    std::optional<std::vector<int>> multiChoice(const std::string&, const std::string&,
                                                const std::vector<std::string>&,
                                                const std::vector<int>&) override {
        return std::nullopt;
    }
    bool errorShown() const { return errorShown_; }

private:
    bool yes_;
    bool errorShown_ = false;
};

// Identifies the device on a port and opens the HYX communicator (read time-out 5 s).
// Throws std::runtime_error with the message to show when there is no HYX.
std::unique_ptr<hyx::SerialCommHYX> openInstrument(const std::string& port);

// The single remaining positional argument (the port). Throws UsageError otherwise.
std::string takePort(std::vector<std::string>& args);

}  // namespace hyxtool
