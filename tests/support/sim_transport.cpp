#include "sim_transport.h"

namespace hyx::testsupport {

SimTransport::SimTransport(const hyxsim::Options& options) : instrument_(options) {
    setResponder([this](const std::string& bytes) { return answer(bytes); });
}

// The same framing as the simulator on its terminal: a command ends at CR, a lone digit is
// a key of the keypad, and bytes sent at a rate the instrument is not at are lost.
std::string SimTransport::answer(const std::string& bytes) {
    if (baudRate() != instrument_.rate()) {
        pending_.clear();
        return {};
    }
    std::string out;
    auto reply = [&](const hyxsim::Reply& r) {
        out += r.text;
        if (r.prompt) out += r.text.empty() ? ">" : "\r>";
        if (r.newRate > 0) instrument_.setRate(r.newRate);
    };
    for (char c : bytes) {
        if (c == '\r') {
            std::string command = pending_;
            pending_.clear();
            if (!command.empty() && command[0] == '\n') command.erase(0, 1);
            reply(instrument_.handle(command));
        } else if (c == '\n' && pending_.empty()) {
            continue;
        } else if (pending_.empty() && c >= '0' && c <= '9') {
            reply(instrument_.key(c));
        } else if (pending_.size() < 4096) {
            pending_ += c;
        }
    }
    instrument_.tick();
    return out;
}

}  // namespace hyx::testsupport
