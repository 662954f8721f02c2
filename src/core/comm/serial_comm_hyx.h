// The HYX communicator: the instrument's command set on top of the query engine, including
// the test description, stage lists, test start and stop, calibration values, the
// information record, erase and the packet-wise record download.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "comm/serial_comm.h"
#include "model/value.h"

namespace hyx {

// The test description as "get -test" / "get -wiztest" give it, plus reference and basis.
struct TestInfo {
    std::string name;
    double initialMC = -1;  // percent; negative: never set on the instrument
    double initialWeight = 0;
    std::string refWeightType;
    double refWeightValue = 0;
    std::string basis;  // "Wet Basis" or "Dry Basis"
    double tare = 0;
    long mode = 0;
};

// What the wizard writes: name, basis (0 wet, 1 dry) and the moisture content as typed.
struct WizTestSettings {
    std::string name;
    int basis = 0;
    std::string imc;
};

struct DeviceInfo {
    std::string version;
    std::string sn;
    std::string battery;
    long long quortime = 0;
    long measurements = 0;
    std::string firmwareStatus;
};

// Options of one record download.
struct DumpOptions {
    // Asked between packets; true stops the download with a CommError("Download cancelled.").
    std::function<bool()> cancelled;
    // Consecutive "ERROR" answers to "ack" after which the download fails.
    int maxAckErrors = 5;
};

inline constexpr const char* kTargetDevice = "HYX";

class SerialCommHYX : public SerialComm {
public:
    SerialCommHYX(TransportPtr port, SerialCommOptions options);

    bool hasPing() override;
    void changeBaud(int newbaud) override;

    // The running stage index, or -1 (also below the firmware gate and when unreadable).
    int getCurStage();
    // The same, but absent when the ping answer could not be read: not knowing is not "no".
    std::optional<int> readCurStage();
    // The running stage index as "get -stage" gives it (-1: no test runs), for firmware
    // without the ping; absent when the answer cannot be read.
    std::optional<int> runningStageFromStageList();
    bool isTestRunning() { return getCurStage() != -1; }
    std::optional<TestInfo> getTestInfo(bool wizard = false);
    std::string setWizTest(const WizTestSettings& testInfo);
    std::optional<int> getNumWizStages();
    // The number of stages of the test in progress (second word of "get -stage"), or absent.
    std::optional<int> getNumTestStages();
    std::vector<std::string> getStage(int i, bool wizard = false);
    // List of stage descriptions of the wizard set-up or of the test in progress, each read
    // with its own stage count; publishes "publishWizStatus" progress. With unreadable given,
    // a stage that cannot be read is left out and described there instead of failing.
    ValuePtr getStages(bool wizard = false, std::vector<std::string>* unreadable = nullptr);
    // "OK", or the first answer that was not "OK".
    std::string setWizStages(const Value& stages);
    std::string startTest(bool skipNext = false);
    std::string stop();
    std::string getBasis();
    std::string getDVSType();

    // The version text; for firmware that answers "?" the one "help" gave.
    std::string getFirmwareVersion();
    std::string getWeightRef() { return query("get wtref"); }
    std::string getBalance() { return query("get wtoffset"); }
    std::string getFactoryWeightCalibration() { return query("get wtfactory"); }
    std::string getDewPoint() { return query("get p1offset"); }
    std::string getCapacitive() { return query("get pvoffset"); }
    std::string getSerial(bool refreshCache = false);
    std::string setTime(long long quorSeconds);
    long long getTime();
    long getNumRecords(std::optional<long> startid = std::nullopt);
    // The record lines from startid on (all when absent), in the order received. On failure
    // nothing is returned (CommError); the caller's document stays as it was.
    std::vector<std::string> getSmartDump(std::optional<long> startid = std::nullopt,
                                          const DumpOptions& dumpOptions = {});
    std::string erase();
    DeviceInfo getInfo();

    static const std::vector<int>& pingGate();
};

// Splits a download answer at CR into its record lines and its trimmed last line.
void splitPacket(const std::string& answer, std::vector<std::string>& records,
                 std::string& lastLine);

}  // namespace hyx
