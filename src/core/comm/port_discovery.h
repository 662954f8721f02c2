// Which serial ports exist and what answers on them: the port list shown to the user
// (USB and ACM ttys from udev, extra ports from the settings or HYX_EXTRA_PORTS),
// identification of the attached device and creation of the matching communicator.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comm/serial_comm_hyx.h"

namespace hyx {

struct PortInfo {
    std::string path;          // the device node, e.g. /dev/ttyUSB0
    std::string stablePath;    // /dev/serial/by-id/... when one exists
    std::string friendlyName;  // from the USB parent's product and manufacturer strings
    std::string vendorId;      // 4 hex digits, lower case, or empty
    std::string productId;
    bool busy = false;  // exists but another program holds it

    // The HYX cable: a CP210x bridge (10C4:EA60).
    bool isHyxCable() const;
};

// Enumerates the "tty" subsystem's USB and ACM devices, then the extra ports (settings
// first, then HYX_EXTRA_PORTS, colon-separated), skipping duplicates and paths that do not
// exist. Each port is try-opened to set `busy`, except `connectedPath`.
std::vector<PortInfo> enumeratePorts(const std::vector<std::string>& extraPorts = {},
                                     const std::string& connectedPath = {});

// "PORT friendly name", "PORT Unknown Serial Port", plus " (busy)" when held elsewhere.
std::string displayName(const PortInfo& port);
std::vector<std::string> portList(const std::vector<std::string>& extraPorts = {},
                                  const std::string& connectedPath = {});
// The port named by a display name: its first word (the device path).
std::string portFromDisplayName(const std::string& displayName);

// What the port choice shows: the display names, the HYX cable marked " [HYX cable]", and
// the entry to select (-1: none). The selection keeps the port chosen before while it is
// still listed, then the last port connected to, then the first HYX cable, then the first
// port. Ports are compared by their device path, so a port keeps its place when its busy
// mark changes. A path typed by the user that is not listed stays as typed (`typed`).
struct PortChoice {
    std::vector<std::string> items;
    int selection = -1;
    std::string typed;  // the text to show when it is no listed port
};
inline constexpr const char* kHyxCableMark = " [HYX cable]";
PortChoice portChoice(const std::vector<PortInfo>& ports, const std::string& current,
                      const std::string& defaultPort);

// Opens a port for a short-lived communicator; tests replace it to hand out scripted peers.
using PortOpener = std::function<TransportPtr(const std::string& path,
                                              const std::string& prettyName, double readTimeout)>;
PortOpener defaultPortOpener();

struct IdentifyOptions {
    int numRetries = 3;
    double timeout = 1.0;
    std::string prettyName;
    double settleSeconds = 0;  // pause after opening, before the probe
    PortOpener opener;         // defaultPortOpener() when empty
};

// The device type (first word of the version answer, "Unknown" when unreadable), or absent
// when nothing answered. A basic-test message becomes a CommError. The port is closed again.
std::optional<std::string> identify(const std::string& path, const IdentifyOptions& options = {});

struct CommunicatorResult {
    std::unique_ptr<SerialCommHYX> comm;
    std::optional<std::string> deviceType;
};

// Identifies, then for an HYX opens the real communicator (which probes and reads the
// firmware again). Other types come back without a communicator.
CommunicatorResult createCommunicator(const std::string& path, SerialCommOptions commOptions,
                                      const IdentifyOptions& identifyOptions = {});

}  // namespace hyx
