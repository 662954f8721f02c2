// A small scripted HYX for the communicator tests: answers the command set from a few
// fields, builds download packets with their checksum, and lets a test replace the next
// answers to any command.
#pragma once

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/serial_comm.h"
#include "scripted_transport.h"

namespace hyx::testsupport {

inline std::string withChecksum(const std::string& body) {
    // body ends with "<count> "; the checksum covers it up to that last space.
    long sum = 0;
    for (char c : body) sum += static_cast<signed char>(c);
    return body + std::to_string(sum & 0xFFFF);
}

inline std::string makePacket(const std::vector<std::string>& records) {
    std::string body;
    for (const auto& r : records) body += r + "\r";
    return withChecksum(body + std::to_string(records.size()) + " ");
}

inline std::string record(long id) {
    return std::to_string(id) +
           ",409321604,258,0.2521,945.0,24.97,2.88,24.6810,5,1,1,0,0,0,0,-0.0034,0,10,0.000000";
}

struct FakeHyx {
    std::string version = "HYX 1.52.20";
    std::string serial = "HYX1067";
    std::string pingAnswer = "-1 0 1";
    std::string testLine = "My_Test 0 0.0 4.0 950.0";
    std::vector<std::string> stages = {"7424 0.1500 0.9500 25.00 0.2000 -1 0.020 2",
                                       "6144 0.0300 0.9500 25.00 0.0100 -1 100.0 -1"};
    std::vector<std::string> records;
    std::map<std::string, std::deque<std::string>> overrides;  // next answers, per command
    std::vector<std::string> commands;                         // every command received
    std::string failPrefix;  // commands starting with it are never answered
    std::size_t cursor = 0;
    std::size_t packetSize = 30;
    std::string lastPacket;

    static std::string strip(std::string w) {
        while (!w.empty() && (w.back() == '\r' || w.back() == '\n')) w.pop_back();
        return w;
    }

    std::string nextPacket() {
        std::vector<std::string> part;
        while (cursor < records.size() && part.size() < packetSize)
            part.push_back(records[cursor++]);
        lastPacket = part.empty() ? std::string("0 80") : makePacket(part);
        return lastPacket;
    }

    std::string answer(const std::string& cmd) {
        auto w = splitWords(cmd);
        if (cmd.empty()) return "";
        if (cmd == "get -ver") return version;
        if (cmd == "get -sn") return serial;
        if (cmd == "ping") return pingAnswer;
        if (cmd.rfind("set -baud", 0) == 0) return "OK";
        if (cmd == "dump -enum -all") return std::to_string(records.size()) + " 0";
        if (w.size() == 4 && w[0] == "dump" && w[2] == "-range")
            return std::to_string(records.size() -
                                  std::min<std::size_t>(records.size(), std::stoul(w[3]))) +
                   " 0";
        if (w.size() == 3 && w[0] == "dump" && w[1] == "-all") {
            cursor = 0;
            packetSize = std::stoul(w[2]);
            return nextPacket();
        }
        if (w.size() == 4 && w[0] == "dump" && w[1] == "-range") {
            cursor = std::min<std::size_t>(records.size(), std::stoul(w[2]));
            packetSize = std::stoul(w[3]);
            return nextPacket();
        }
        if (cmd == "ack") return nextPacket();
        if (cmd == "nack") return lastPacket;
        if (cmd == "get -test" || cmd == "get -wiztest") return testLine;
        if (cmd == "get -wtref") return "1 0.0";
        if (cmd == "get -basis") return "0";
        if (cmd == "get -wizstage") return "0 " + std::to_string(stages.size());
        if (cmd == "get -stage")
            return splitWords(pingAnswer).front() + " " + std::to_string(stages.size());
        if (w.size() == 3 && w[0] == "get" && (w[1] == "-stage" || w[1] == "-wizstage"))
            return std::stoul(w[2]) < stages.size() ? stages[std::stoul(w[2])] : "ERROR";
        if (cmd == "get stage 0") return stages.at(0);
        if (cmd.rfind("set ", 0) == 0) return "OK";
        if (cmd == "get wtref") return "1 0.0";
        if (cmd == "get wtoffset") return "1.000000";
        if (cmd == "get wtfactory") return "0.998153";
        if (cmd == "get p1offset") return "0.12";
        if (cmd == "get pvoffset") return "-0.00381144";
        if (cmd == "get -sec") return "409321604";
        if (cmd == "get -batt") return "100%";
        if (cmd == "post") return "Code Good!";
        if (cmd == "erase -y") {
            records.clear();
            cursor = 0;
            return "OK";
        }
        if (cmd == "stop" || cmd.rfind("run", 0) == 0) return "OK";
        return "ERROR";
    }

    // The responder for a ScriptedTransport. An override "<silent>" answers nothing.
    ScriptedTransport::Responder responder() {
        return [this](const std::string& written) -> std::string {
            std::string cmd = strip(written);
            commands.push_back(cmd);
            if (!failPrefix.empty() && cmd.rfind(failPrefix, 0) == 0) return {};
            auto it = overrides.find(cmd);
            std::string a;
            if (it != overrides.end() && !it->second.empty()) {
                a = it->second.front();
                it->second.pop_front();
                if (a == "<silent>") return {};
                if (a.rfind("<raw>", 0) == 0) return a.substr(5);
                if (cmd == "ack" || cmd == "nack") lastPacket = a;
            } else {
                a = answer(cmd);
            }
            return a + "\r\n>";
        };
    }

    std::size_t count(const std::string& cmd) const {
        return static_cast<std::size_t>(std::count(commands.begin(), commands.end(), cmd));
    }
};

inline SerialCommOptions fastOptions() {
    SerialCommOptions o;
    o.timeout = 0.3;
    o.settleSeconds = 0;
    o.reopenPause = 0;
    return o;
}

}  // namespace hyx::testsupport
