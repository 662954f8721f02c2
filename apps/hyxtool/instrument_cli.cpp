#include "instrument_cli.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "comm/port_discovery.h"
#include "command.h"

namespace hyxtool {

void ProgressBar::show(const hyx::Status& status) {
    std::lock_guard<std::mutex> g(mutex_);
    if (!checked_) {
        tty_ = ::isatty(2) != 0;
        checked_ = true;
    }
    if (!status.busy) {
        if (open_ && tty_) std::fputs("\n", stderr);
        open_ = false;
        lastTenth_ = -1;
        lastWord_.clear();
        return;
    }
    const std::string& text = status.text;
    int p = static_cast<int>(std::clamp(status.percent, 0.0, 100.0));
    if (tty_) {
        std::string bar(20, ' ');
        std::fill(bar.begin(), bar.begin() + p / 5, '#');
        std::fprintf(stderr, "\r[%s] %3d%%  %-60s", bar.c_str(), p, text.c_str());
        open_ = true;
    } else {
        // Logs and pipes get a line per tenth or per new kind of step, not one per packet.
        std::string word = text.substr(0, text.find(' '));
        if (p / 10 == lastTenth_ && word == lastWord_) return;
        lastTenth_ = p / 10;
        lastWord_ = word;
        std::fprintf(stderr, "%3d%%  %s\n", p, text.c_str());
    }
    std::fflush(stderr);
}

void TerminalDialogs::showinfo(const std::string& title, const std::string& text) {
    std::cout << text << "\n";
}

void TerminalDialogs::showerror(const std::string& title, const std::string& text) {
    errorShown_ = true;
    std::cerr << title << ": " << text << "\n";
}

void TerminalDialogs::showwarning(const std::string& title, const std::string& text) {
    std::cerr << title << ": " << text << "\n";
}

bool TerminalDialogs::askyesno(const std::string&, const std::string&, hyx::Icon) {
    return yes_;
}

std::unique_ptr<hyx::SerialCommHYX> openInstrument(const std::string& port) {
    hyx::SerialCommOptions options;
    options.timeout = 1.0;
    options.pingRate = 20;
    auto result = hyx::createCommunicator(port, options, {});
    if (!result.comm) {
        if (result.deviceType)
            throw std::runtime_error("Could not find HYX on specified port!  Found '" +
                                     *result.deviceType + "' instead.");
        throw std::runtime_error("Could not find HYX on specified port!");
    }
    result.comm->port().setReadTimeout(5.0);
    return std::move(result.comm);
}

std::string takePort(std::vector<std::string>& args) {
    return takeSingle(args, "the serial port");
}

}  // namespace hyxtool
