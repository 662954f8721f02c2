#include "comm/record_download.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "model/stage_config.h"
#include "model/test_document.h"
#include "support/log.h"
#include "support/support_error.h"

namespace hyx {

const char* const kConflictMessage =
    "The device has a different data set than the Hygrana Suite.\n"
    "\n"
    "If you would like to save the current data set and continue downloading device data, "
    "please click \"Yes\".\n"
    "If you would like to discard the current data set and download the device data, please "
    "click \"No\".\n"
    "If you would like to stop this download and continue viewing current data set, please "
    "click \"Cancel\".\n";

std::optional<long> nextRecordId(const Value& doc) {
    const Value::List* list = recordList(doc);
    if (!list || list->empty()) return std::nullopt;
    const std::string& last = list->back()->asText();
    std::string first = last.substr(0, last.find(','));
    try {
        std::size_t used = 0;
        long id = std::stol(first, &used);
        if (used == first.size()) return id + 1;
    } catch (const std::exception&) {
    }
    throw CommError(
        "The last stored record has no record id, so the download cannot continue "
        "after it: '" +
        last + "'");
}

bool deviceHasOtherData(SerialCommHYX& comm, const Value& doc) {
    const Value::List* list = recordList(doc);
    if (!list || list->empty()) return false;
    std::string answer = comm.query("dump -all 1");
    auto words = splitWords(answer);
    std::string deviceFirst = words.empty() ? std::string() : words.front();
    if (deviceFirst != list->front()->asText()) return true;
    // The same first record: the instrument's records continue the document's only while it
    // still holds as many (after an erase and a new test it may hold fewer).
    if (list->size() > 1) {
        auto last = nextRecordId(doc);
        if (last && comm.getNumRecords(*last - 1) < 1) return true;
    }
    return false;
}

namespace {

// Runs one read of the instrument values that go with the records. A failure is logged and
// noted under what (the records are kept whatever the instrument cannot describe).
template <class F>
auto readOrNote(const char* what, std::vector<std::string>& unread, F&& read)
    -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const std::exception& e) {
        logPrint(std::string("Could not read ") + what + " from the instrument: " + e.what());
        unread.emplace_back(what);
        return std::nullopt;
    }
}

// A calibration answer is stored as the instrument gives it, unless it is a refusal.
std::string calibration(const std::string& answer) {
    if (trim(answer) == "ERROR") throw CommError("The instrument answered ERROR.");
    return answer;
}

}  // namespace

DownloadResult downloadInto(SerialCommHYX& comm, const ValuePtr& doc,
                            const DumpOptions& dumpOptions) {
    auto start = nextRecordId(*doc);
    std::vector<std::string> records = comm.getSmartDump(start, dumpOptions);
    if (records.empty()) return {};

    // Read everything first, so the document changes in one step. The records are the
    // user's data: a value the instrument cannot give is logged, noted and left as the
    // document had it, rather than costing the download.
    DownloadResult result;
    std::vector<std::string>& unread = result.unreadValues;
    auto info = readOrNote("the test description", unread, [&] {
        auto i = comm.getTestInfo();
        if (!i) throw CommError("The instrument gave no test description.");
        return *i;
    });
    auto dvsType =
        readOrNote("the type of the first stage", unread, [&] { return comm.getDVSType(); });
    auto firmware =
        readOrNote("the firmware version", unread, [&] { return comm.getFirmwareVersion(); });
    auto weightref = readOrNote("the weight reference", unread,
                                [&] { return calibration(comm.getWeightRef()); });
    auto balance =
        readOrNote("the balance offset", unread, [&] { return calibration(comm.getBalance()); });
    auto dewpoint =
        readOrNote("the dew-point offset", unread, [&] { return calibration(comm.getDewPoint()); });
    auto capacitive = readOrNote("the capacitive offset", unread,
                                 [&] { return calibration(comm.getCapacitive()); });
    std::vector<std::string> unreadableStages;
    auto stages =
        readOrNote("the stages", unread, [&] { return comm.getStages(false, &unreadableStages); });
    auto serial = readOrNote("the serial number", unread, [&] { return comm.getSerial(); });
    auto wtfactory = readOrNote("the factory weight calibration", unread,
                                [&] { return calibration(comm.getFactoryWeightCalibration()); });
    if (!dvsType && stages && *stages && !(*stages)->items().empty()) {
        // The first stage read with the stages tells the type as well.
        const Value& first = *(*stages)->items().front();
        if (const Value* type = first.get(stagekey::stagetype).get(); type && type->isNumber())
            dvsType = type->asDouble() != 0 ? "DVS" : "DDI";
    }

    Value& d = *doc;
    if (!start) d.set(key::data, Value::list());
    appendRecords(d, records);
    auto setText = [&](std::string_view k, const std::optional<std::string>& v) {
        if (v) d.set(k, Value::text(*v));
    };
    if (dvsType) d.set(key::dtype, Value::text(*dvsType == "DVS" ? "DVS" : "DDI"));
    if (info) {
        d.set(key::initWt, Value::real(info->initialWeight));
        if (!d.has(key::basis) && info->initialMC >= 0) {
            d.set(key::initMcPercent, Value::real(info->initialMC));
            d.set(key::basis, Value::text(info->basis));
        }
        d.set(key::name, Value::text(info->name));
    }
    setText(key::firmware, firmware);
    d.set(key::software, softwareVersionValue());
    setText(key::weightref, weightref);
    setText(key::balance, balance);
    setText(key::dewpoint, dewpoint);
    setText(key::capacitive, capacitive);
    if (stages) d.set(key::stages, *stages);
    setText(key::serial, serial);
    setText(key::p1offset, dewpoint);
    setText(key::wtfactory, wtfactory);
    setText(key::wtoffset, balance);
    setDirty(d, true);
    result.added = static_cast<long>(records.size());
    result.unreadableStages = std::move(unreadableStages);
    return result;
}

std::string DownloadResult::note() const {
    auto joined = [](const std::vector<std::string>& items) {
        std::string text;
        for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
        return text;
    };
    std::string text;
    if (!unreadValues.empty())
        text = "The records were kept, but the instrument did not give " + joined(unreadValues) +
               " (see the log)";
    if (!unreadableStages.empty())
        text += (text.empty() ? "" : ". ") + std::string("Stages not read from the instrument: ") +
                joined(unreadableStages) + " (see the log)";
    return text;
}

std::filesystem::path backupPath() {
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path dir;
    if (base && *base && std::filesystem::is_directory(base)) {
        dir = std::filesystem::path(base) / "hygrana";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        dir = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
              ("hygrana-" + std::to_string(::getuid()));
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        throw SupportError("Cannot create the folder " + dir.string() + ": " +
                           std::strerror(errno));
    // Refuse a folder someone else made for us (a shared /tmp).
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        throw SupportError("The temporary folder " + dir.string() +
                           " is not a private folder of this user.");
    return dir / "backup.hyx";
}

void writeBackup(const ValuePtr& doc, const std::filesystem::path& path) {
    setDirty(*doc, false);
    writeTestFile(path, doc);
}

}  // namespace hyx
