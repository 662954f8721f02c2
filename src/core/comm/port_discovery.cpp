#include "comm/port_discovery.h"

#include <libudev.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "comm/serial_port.h"
#include "support/log.h"

namespace hyx {

namespace {

std::string attr(udev_device* dev, const char* name) {
    const char* v = dev ? udev_device_get_sysattr_value(dev, name) : nullptr;
    return v ? trim(v) : std::string();
}

std::string asciiOnly(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if (c >= 32 && c < 127) out += static_cast<char>(c);
    return trim(out);
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The USB and ACM serial devices that udev knows.
std::vector<PortInfo> udevPorts() {
    std::vector<PortInfo> ports;
    udev* u = udev_new();
    if (!u) return ports;
    udev_enumerate* en = udev_enumerate_new(u);
    udev_enumerate_add_match_subsystem(en, "tty");
    udev_enumerate_scan_devices(en);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(en)) {
        udev_device* dev = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
        if (!dev) continue;
        const char* node = udev_device_get_devnode(dev);
        const char* sysname = udev_device_get_sysname(dev);
        std::string name = sysname ? sysname : "";
        if (node && (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0)) {
            PortInfo p;
            p.path = node;
            udev_device* usb =
                udev_device_get_parent_with_subsystem_devtype(dev, "usb", "usb_device");
            p.vendorId = lower(attr(usb, "idVendor"));
            p.productId = lower(attr(usb, "idProduct"));
            std::string manufacturer = asciiOnly(attr(usb, "manufacturer"));
            std::string product = asciiOnly(attr(usb, "product"));
            if (!manufacturer.empty() && product.rfind(manufacturer, 0) != 0)
                p.friendlyName = trim(manufacturer + " " + product);
            else
                p.friendlyName = product;
            udev_list_entry* link;
            udev_list_entry_foreach(link, udev_device_get_devlinks_list_entry(dev)) {
                std::string l = udev_list_entry_get_name(link);
                if (l.rfind("/dev/serial/by-id/", 0) == 0) p.stablePath = l;
            }
            ports.push_back(std::move(p));
        }
        udev_device_unref(dev);
    }
    udev_enumerate_unref(en);
    udev_unref(u);
    std::sort(ports.begin(), ports.end(), [](auto& a, auto& b) { return a.path < b.path; });
    return ports;
}

std::vector<std::string> splitColons(const char* text) {
    std::vector<std::string> out;
    if (!text) return out;
    std::stringstream in(text);
    std::string piece;
    while (std::getline(in, piece, ':'))
        if (!piece.empty()) out.push_back(piece);
    return out;
}

// Identification only: no cache, the version query as the probe, no settling pause.
class Identifier : public SerialComm {
public:
    Identifier(TransportPtr port, SerialCommOptions options)
        : SerialComm(std::move(port), std::move(options), true) {
        cacheEnabled = false;
        probeCommand = "get -ver";
    }
};

}  // namespace

bool PortInfo::isHyxCable() const {
    return vendorId == "10c4" && productId == "ea60";
}

std::vector<PortInfo> enumeratePorts(const std::vector<std::string>& extraPorts,
                                     const std::string& connectedPath) {
    std::vector<PortInfo> found = udevPorts();
    std::vector<std::string> extras = extraPorts;
    for (auto& p : splitColons(std::getenv("HYX_EXTRA_PORTS"))) extras.push_back(p);
    for (const auto& path : extras) {
        bool known = std::any_of(found.begin(), found.end(), [&](const PortInfo& p) {
            return p.path == path || p.stablePath == path;
        });
        std::error_code ec;
        if (known || !std::filesystem::exists(path, ec)) continue;
        PortInfo p;
        p.path = path;
        found.push_back(std::move(p));
    }
    std::vector<PortInfo> ports;
    for (auto& p : found) {
        bool connected =
            !connectedPath.empty() && (p.path == connectedPath || p.stablePath == connectedPath);
        if (!connected) {
            SerialPort probe(p.path);
            try {
                probe.open();
            } catch (const PortError& e) {
                int err = e.errorCode();
                if (err == ENOENT || err == ENODEV || err == ENXIO) continue;  // gone meanwhile
                p.busy = err == EBUSY;
                if (!p.busy) logPrint(std::string("Port ") + p.path + ": " + e.what());
            }
        }
        ports.push_back(std::move(p));
    }
    return ports;
}

std::string displayName(const PortInfo& port) {
    std::string name =
        port.path + " " + (port.friendlyName.empty() ? "Unknown Serial Port" : port.friendlyName);
    if (port.busy) name += " (busy)";
    return name;
}

std::vector<std::string> portList(const std::vector<std::string>& extraPorts,
                                  const std::string& connectedPath) {
    std::vector<std::string> names;
    for (const auto& p : enumeratePorts(extraPorts, connectedPath)) names.push_back(displayName(p));
    return names;
}

std::string portFromDisplayName(const std::string& displayName) {
    auto words = splitWords(displayName);
    return words.empty() ? std::string() : words.front();
}

PortChoice portChoice(const std::vector<PortInfo>& ports, const std::string& current,
                      const std::string& defaultPort) {
    PortChoice choice;
    int firstCable = -1;
    for (const auto& p : ports) {
        if (p.isHyxCable() && firstCable < 0) firstCable = static_cast<int>(choice.items.size());
        choice.items.push_back(displayName(p) + (p.isHyxCable() ? kHyxCableMark : ""));
    }
    auto find = [&](const std::string& text) {
        const std::string path = portFromDisplayName(text);
        if (path.empty()) return -1;
        for (std::size_t i = 0; i < ports.size(); ++i)
            if (ports[i].path == path || ports[i].stablePath == path) return static_cast<int>(i);
        return -1;
    };
    choice.selection = find(current);
    if (choice.selection < 0 && !current.empty() && current.front() == '/' &&
        current.find(' ') == std::string::npos) {
        // A bare path the user typed (a display name always has a blank): it stays what the
        // choice shows. The display name of a port that has gone is dropped.
        choice.typed = current;
        return choice;
    }
    if (choice.selection < 0) choice.selection = find(defaultPort);
    if (choice.selection < 0) choice.selection = firstCable;
    if (choice.selection < 0 && !ports.empty()) choice.selection = 0;
    return choice;
}

PortOpener defaultPortOpener() {
    return [](const std::string& path, const std::string& prettyName, double readTimeout) {
        return smartOpen(path, prettyName, readTimeout);
    };
}

std::optional<std::string> identify(const std::string& path, const IdentifyOptions& options) {
    PortOpener opener = options.opener ? options.opener : defaultPortOpener();
    SerialCommOptions commOptions;
    commOptions.numRetries = options.numRetries;
    commOptions.timeout = options.timeout;
    commOptions.portLabel = path;
    Identifier id(opener(path, options.prettyName, options.timeout), commOptions);
    sleepSeconds(options.settleSeconds);
    if (!id.findCurBaud(options.timeout)) return std::nullopt;
    try {
        std::string version = id.query("get -ver");
        if (auto message = SerialComm::performBasicTests(version)) throw CommError(*message);
        id.identifyFirmware();
    } catch (...) {
        id.close();
        throw;
    }
    auto words = splitWords(id.firmwareString());
    id.close();
    if (words.empty()) return std::nullopt;
    return words.front();
}

CommunicatorResult createCommunicator(const std::string& path, SerialCommOptions commOptions,
                                      const IdentifyOptions& identifyOptions) {
    CommunicatorResult result;
    result.deviceType = identify(path, identifyOptions);
    if (!result.deviceType || *result.deviceType != kTargetDevice) return result;
    PortOpener opener = identifyOptions.opener ? identifyOptions.opener : defaultPortOpener();
    if (commOptions.portLabel.empty()) commOptions.portLabel = path;
    result.comm = std::make_unique<SerialCommHYX>(
        opener(path, identifyOptions.prettyName, commOptions.timeout), std::move(commOptions));
    return result;
}

}  // namespace hyx
