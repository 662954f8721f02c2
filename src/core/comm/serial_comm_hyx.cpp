#include "comm/serial_comm_hyx.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "comm/stage_codec.h"
#include "support/bus_topics.h"
#include "support/log.h"

namespace hyx {

namespace {

const char* const kTestInfoError =
    "Problem with communications; unable to get initial moisture content!";
const char* const kChecksumError =
    "The records sent by the instrument kept failing their checksum; nothing was stored.\n"
    "Please try the download again.";

long toLong(const std::string& word) {
    std::size_t used = 0;
    long v = std::stol(word, &used);
    if (used != word.size()) throw std::invalid_argument(word);
    return v;
}

double toDouble(const std::string& word) {
    std::size_t used = 0;
    double v = std::stod(word, &used);
    if (used != word.size()) throw std::invalid_argument(word);
    return v;
}

void publishWizStatus(long percent, const char* text) {
    messageBus().publish(topics::publishWizStatus,
                         Status::working(text, static_cast<double>(percent)));
}

// A value that would change the command it is put into (blanks split fields, CR ends it).
bool unsafeArgument(const std::string& value) {
    return value.empty() || std::any_of(value.begin(), value.end(), [](unsigned char c) {
               return std::isspace(c) || c < 32 || c == 127 || c == '>';
           });
}

}  // namespace

void splitPacket(const std::string& answer, std::vector<std::string>& records,
                 std::string& lastLine) {
    records.clear();
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        auto cr = answer.find('\r', start);
        std::string line =
            answer.substr(start, cr == std::string::npos ? std::string::npos : cr - start);
        if (!line.empty() && line.front() == '\n') line.erase(0, 1);
        lines.push_back(line);
        if (cr == std::string::npos) break;
        start = cr + 1;
    }
    lastLine = trim(lines.back());
    lines.pop_back();
    for (auto& l : lines)
        if (!l.empty()) records.push_back(std::move(l));
}

const std::vector<int>& SerialCommHYX::pingGate() {
    static const std::vector<int> gate{1, 27, 21};
    return gate;
}

SerialCommHYX::SerialCommHYX(TransportPtr port, SerialCommOptions options)
    : SerialComm(std::move(port), std::move(options)) {
    targetDevice = kTargetDevice;
}

std::string SerialCommHYX::getFirmwareVersion() {
    std::string version = query("get -ver");
    if (trim(version) == "?" && firmwareStr != "Unknown" && firmwareStr != "?") return firmwareStr;
    return version;
}

bool SerialCommHYX::hasPing() {
    std::string version = getFirmwareVersion();
    auto parsed = parseFirmwareVersion(version);
    if (!parsed) throw CommError("Unable to read the firmware version from '" + version + "'.");
    return versionAtLeast(*parsed, pingGate());
}

void SerialCommHYX::changeBaud(int newbaud) {
    if (!hasPing()) {
        logPrint("change baud not available from this version of firmware");
        return;
    }
    SerialComm::changeBaud(newbaud);
}

int SerialCommHYX::getCurStage() {
    if (!hasPing()) return -1;
    return readCurStage().value_or(-1);
}

std::optional<int> SerialCommHYX::readCurStage() {
    if (!hasPing()) return -1;
    for (int i = 0; i < std::max(1, numRetries()); ++i) {
        try {
            auto words = splitWords(query("ping"));
            if (words.size() == 3) return static_cast<int>(toLong(words[0]));
            logPrint("Unexpected answer to 'ping' while reading the current stage");
        } catch (const std::exception& e) {
            logPrint(std::string("Failed to read the current stage: ") + e.what());
        }
    }
    return std::nullopt;
}

std::optional<int> SerialCommHYX::runningStageFromStageList() {
    try {
        auto words = splitWords(query("get -stage"));
        if (words.size() == 2) {
            toLong(words[1]);
            return static_cast<int>(toLong(words[0]));
        }
    } catch (const std::exception& e) {
        logPrint(std::string("Failed to read the running stage from 'get -stage': ") + e.what());
    }
    return std::nullopt;
}

std::optional<TestInfo> SerialCommHYX::getTestInfo(bool wizard) {
    std::string answer = query(wizard ? "get -wiztest" : "get -test");
    if (answer.empty()) {
        logPrint("No test information available!");
        return std::nullopt;
    }
    try {
        auto w = splitWords(answer);
        if (w.size() < 5) throw CommError(kTestInfoError);
        TestInfo info;
        info.name = decodename(w[0]);
        info.mode = toLong(w[1]);
        info.tare = toDouble(w[2]);
        info.initialMC = toDouble(w[3]);
        info.initialWeight = toDouble(w[4]);
        auto ref = splitWords(query("get -wtref"));
        if (ref.size() < 2) throw CommError(kTestInfoError);
        static const char* const refTypes[] = {"Minimum Weigh", "Initial Weight",
                                               "Beginning Stage Weight"};
        long code = toLong(ref[0]);
        if (code < 0 || code > 2) throw CommError(kTestInfoError);
        info.refWeightType = refTypes[code];
        info.refWeightValue = toDouble(ref[1]);
        long basis = toLong(trim(query("get -basis")));
        if (basis != 0 && basis != 1) throw CommError(kTestInfoError);
        info.basis = basis == 0 ? "Wet Basis" : "Dry Basis";
        return info;
    } catch (const std::exception&) {
        throw CommError(kTestInfoError);
    }
}

std::string SerialCommHYX::setWizTest(const WizTestSettings& testInfo) {
    if (std::any_of(testInfo.name.begin(), testInfo.name.end(),
                    [](unsigned char c) { return c != 0 && (c < 32 || c == 127 || c == '>'); }))
        throw CommError("The test name contains characters that cannot be sent to the instrument.");
    std::string name = encodename(testInfo.name);
    if (name.empty()) throw CommError("The test needs a name.");
    query("set -basis " + std::to_string(testInfo.basis ? 1 : 0));
    std::string imc = trim(testInfo.imc);
    if (imc.empty()) {
        imc = "-1";
    } else {
        double v;
        try {
            v = toDouble(imc);
        } catch (const std::exception&) {
            throw CommError("The initial moisture content '" + imc + "' is not a number.");
        }
        if (v < 0) imc = "-1";
    }
    auto w = splitWords(query("get -wiztest"));
    long mode;
    double tare, weight;
    try {
        if (w.size() < 5) throw CommError(kCommErrorText);
        mode = toLong(w[1]);
        tare = toDouble(w[2]);
        weight = toDouble(w[4]);
    } catch (const std::exception&) {
        throw CommError(kCommErrorText);
    }
    char buf[512];
    std::snprintf(buf, sizeof buf, "set -wiztest %s %ld %.1f %s %.1f", name.c_str(), mode, tare,
                  imc.c_str(), weight);
    return query(buf);
}

namespace {

// The number of stages: the second word of the answer to cmd, or absent (logged).
std::optional<int> stageCount(SerialCommHYX& comm, const char* cmd) {
    std::string answer = comm.query(cmd);
    auto w = splitWords(answer);
    try {
        if (w.size() >= 2) return static_cast<int>(toLong(w[1]));
    } catch (const std::exception&) {
    }
    logPrint("Error: Failed to get number of stages: " + answer);
    return std::nullopt;
}

}  // namespace

std::optional<int> SerialCommHYX::getNumWizStages() {
    return stageCount(*this, "get -wizstage");
}

std::optional<int> SerialCommHYX::getNumTestStages() {
    return stageCount(*this, "get -stage");
}

std::vector<std::string> SerialCommHYX::getStage(int i, bool wizard) {
    std::string answer = query((wizard ? "get -wizstage " : "get -stage ") + std::to_string(i));
    auto w = splitWords(answer);
    if (w.size() != 8)
        throw CommError("The instrument sent an unreadable description of stage " +
                        std::to_string(i + 1) + ": '" + answer + "'.");
    return w;
}

ValuePtr SerialCommHYX::getStages(bool wizard, std::vector<std::string>* unreadable) {
    auto list = Value::list();
    auto n = wizard ? getNumWizStages() : getNumTestStages();
    if (!n) {
        logPrint("No stages read: the number of stages is unknown");
        if (unreadable) unreadable->push_back("the number of stages is unknown");
        return list;
    }
    for (int i = 0; i < *n; ++i) {
        publishWizStatus((i + 1) * 90 / *n, "Getting Stages...");
        if (!unreadable) {
            list->items().push_back(decodeStage(getStage(i, wizard)));
            continue;
        }
        try {
            list->items().push_back(decodeStage(getStage(i, wizard)));
        } catch (const std::exception& e) {
            logPrint("Stage " + std::to_string(i + 1) + " of " + std::to_string(*n) +
                     " not read: " + e.what());
            unreadable->push_back("stage " + std::to_string(i + 1) + " of " + std::to_string(*n));
        }
    }
    messageBus().publish(topics::publishWizStatus, Status::ready());
    return list;
}

std::string SerialCommHYX::setWizStages(const Value& stages) {
    const auto& items = stages.items();
    // Check every stage before changing anything on the instrument.
    std::vector<std::array<std::string, 8>> encoded;
    for (const auto& s : items) {
        auto f = encodeStage(*s);
        for (const auto& field : f)
            if (unsafeArgument(field))
                throw CommError("The stage value '" + field +
                                "' cannot be sent to the instrument.");
        encoded.push_back(f);
    }
    publishWizStatus(10, "Clearing Excess Stages...");
    int running = getCurStage();
    std::string keep = "set -wizstage " + std::to_string(running == -1 ? 1 : running + 1);
    logPrint(keep + ": " + query(keep));
    std::string last = "OK";
    long n = static_cast<long>(items.size());
    for (long i = 0; i < n; ++i) {
        if (running != -1 && i <= running) continue;
        publishWizStatus((i + 1) * 90 / n, "Setting Stages...");
        std::string cmd = "set -wizstage " + std::to_string(i);
        for (const auto& field : encoded[i]) cmd += " " + field;
        last = trim(query(cmd));
        if (last != "OK") return last;
        logPrint("Stage " + std::to_string(i) +
                 " read back: " + query("get -wizstage " + std::to_string(i)));
    }
    return last;
}

std::string SerialCommHYX::startTest(bool skipNext) {
    bool running = isTestRunning();
    if (running && skipNext) return query("run -nextstage");
    if (running) return query("run");
    return query("run -wizard");
}

std::string SerialCommHYX::stop() {
    return query("stop");
}

namespace {

// One field of an answer read as an integer; an unreadable answer is asked once more.
long getProperty(SerialCommHYX& comm, const std::string& cmd, std::size_t field) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string answer = comm.query(cmd);
        auto w = splitWords(answer);
        try {
            if (w.size() > field) return toLong(w[field]);
        } catch (const std::exception&) {
        }
        logPrint("Unreadable answer to '" + cmd + "': '" + answer + "'");
    }
    throw CommError("Communications error!");
}

}  // namespace

std::string SerialCommHYX::getBasis() {
    return (getProperty(*this, "get -test", 1) & 2) ? "dry" : "wet";
}

std::string SerialCommHYX::getDVSType() {
    return rawStageToString(getProperty(*this, "get stage 0", 0));
}

std::string SerialCommHYX::getSerial(bool refreshCache) {
    return query("get -sn", true, std::nullopt, !refreshCache);
}

std::string SerialCommHYX::setTime(long long quorSeconds) {
    return query("set -sec " + std::to_string(quorSeconds));
}

long long SerialCommHYX::getTime() {
    std::string answer = query("get -sec");
    try {
        return toLong(trim(answer));
    } catch (const std::exception&) {
        throw CommError("The instrument's clock answer '" + answer + "' is not a number.");
    }
}

long SerialCommHYX::getNumRecords(std::optional<long> startid) {
    std::string answer = query(startid ? "dump -enum -range " + std::to_string(*startid)
                                       : std::string("dump -enum -all"));
    auto w = splitWords(answer);
    try {
        if (!w.empty()) return toLong(w[0]);
    } catch (const std::exception&) {
    }
    throw CommError("The instrument's record count '" + answer + "' is not a number.");
}

std::vector<std::string> SerialCommHYX::getSmartDump(std::optional<long> startid,
                                                     const DumpOptions& dumpOptions) {
    port().drain();
    long total = getNumRecords(startid);
    changeBaud(maxBaud() >= 115200 ? 115200 : 9600);

    std::vector<std::string> records, packet;
    std::string lastLine;
    double started = monotonicSeconds();
    bool good = false;
    int size = 30;
    for (int attempt = 0; attempt < std::max(1, numRetries()) && !good; ++attempt) {
        started = monotonicSeconds();
        std::string cmd =
            startid ? "dump -range " + std::to_string(*startid) + " " + std::to_string(size)
                    : "dump -all " + std::to_string(size);
        std::string answer = query(cmd);
        splitPacket(answer, packet, lastLine);
        good = verifyChecksum(answer, lastLine);
        if (!good) {
            logPrint("Checksum failed for '" + cmd + "'");
            size = std::max(1, size - size / 2);
        }
    }
    if (!good) throw CommError(kChecksumError);
    records = packet;

    int ackErrors = 0;
    while (lastLine != "0 80") {
        if (dumpOptions.cancelled && dumpOptions.cancelled())
            throw CommError("Download cancelled.");
        yieldEventLoop();
        std::string answer = query("ack");
        splitPacket(answer, packet, lastLine);
        if (std::find(packet.begin(), packet.end(), "ERROR") != packet.end() ||
            lastLine == "ERROR") {
            if (++ackErrors >= std::max(1, dumpOptions.maxAckErrors))
                throw CommError("The instrument answered ERROR " + std::to_string(ackErrors) +
                                " times in a row while sending its records; nothing was stored.\n"
                                "Please try the download again.");
            lastLine.clear();
            continue;
        }
        ackErrors = 0;
        bool ok = verifyChecksum(answer, lastLine);
        for (int nacks = 0; !ok && nacks < numRetries(); ++nacks) {
            answer = query("nack");
            splitPacket(answer, packet, lastLine);
            ok = verifyChecksum(answer, lastLine);
        }
        if (!ok) throw CommError(kChecksumError);
        records.insert(records.end(), packet.begin(), packet.end());
        long done = static_cast<long>(records.size());
        if (done > 0 && total > 0 && guiCallback()) {
            double elapsed = monotonicSeconds() - started;
            double eta = static_cast<double>(total - done) * elapsed / static_cast<double>(done);
            guiCallback()(100.0 * done / total, eta, done, total);
        }
    }
    changeBaud(9600);
    return records;
}

std::string SerialCommHYX::erase() {
    return longTimeoutQuery("erase -y", 15);
}

DeviceInfo SerialCommHYX::getInfo() {
    DeviceInfo info;
    info.version = getFirmwareVersion();
    info.sn = getSerial();
    if (info.sn.empty()) info.sn = "<not assigned>";
    info.battery = query("get -batt");
    info.quortime = getTime();
    info.measurements = getNumRecords();
    info.firmwareStatus = query("post");
    return info;
}

}  // namespace hyx
