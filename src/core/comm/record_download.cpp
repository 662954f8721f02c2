#include "comm/record_download.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "model/test_document.h"
#include "support/log.h"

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
    return deviceFirst != list->front()->asText();
}

DownloadResult downloadInto(SerialCommHYX& comm, const ValuePtr& doc,
                            const DumpOptions& dumpOptions) {
    auto start = nextRecordId(*doc);
    std::vector<std::string> records = comm.getSmartDump(start, dumpOptions);
    if (records.empty()) return {};

    // Read everything first: a failure below leaves the document exactly as it was.
    auto info = comm.getTestInfo();
    if (!info) throw CommError("The instrument did not give the description of its test.");
    std::string dtype = comm.getDVSType() == "DVS" ? "DVS" : "DDI";
    std::string firmware = comm.getFirmwareVersion();
    std::string weightref = comm.getWeightRef();
    std::string balance = comm.getBalance();
    std::string dewpoint = comm.getDewPoint();
    std::string capacitive = comm.getCapacitive();
    // The records are the user's data: a stage the instrument cannot describe is logged and
    // left out rather than costing the download.
    std::vector<std::string> unreadable;
    ValuePtr stages = comm.getStages(false, &unreadable);
    std::string serial = comm.getSerial();
    std::string wtfactory = comm.getFactoryWeightCalibration();

    Value& d = *doc;
    if (!start) d.set(key::data, Value::list());
    appendRecords(d, records);
    d.set(key::dtype, Value::text(dtype));
    d.set(key::initWt, Value::real(info->initialWeight));
    if (!d.has(key::basis) && info->initialMC >= 0) {
        d.set(key::initMcPercent, Value::real(info->initialMC));
        d.set(key::basis, Value::text(info->basis));
    }
    d.set(key::name, Value::text(info->name));
    d.set(key::firmware, Value::text(firmware));
    d.set(key::software, softwareVersionValue());
    d.set(key::weightref, Value::text(weightref));
    d.set(key::balance, Value::text(balance));
    d.set(key::dewpoint, Value::text(dewpoint));
    d.set(key::capacitive, Value::text(capacitive));
    d.set(key::stages, stages);
    d.set(key::serial, Value::text(serial));
    d.set(key::p1offset, Value::text(dewpoint));
    d.set(key::wtfactory, Value::text(wtfactory));
    d.set(key::wtoffset, Value::text(balance));
    setDirty(d, true);
    DownloadResult result;
    result.added = static_cast<long>(records.size());
    result.unreadableStages = std::move(unreadable);
    return result;
}

std::string DownloadResult::note() const {
    if (unreadableStages.empty()) return {};
    std::string text = "Stages not read from the instrument: ";
    for (std::size_t i = 0; i < unreadableStages.size(); ++i)
        text += (i ? ", " : "") + unreadableStages[i];
    return text + " (see the log)";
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
        throw std::runtime_error("Cannot create the folder " + dir.string() + ": " +
                                 std::strerror(errno));
    // Refuse a folder someone else made for us (a shared /tmp).
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        throw std::runtime_error("The temporary folder " + dir.string() +
                                 " is not a private folder of this user.");
    return dir / "backup.hyx";
}

void writeBackup(const ValuePtr& doc, const std::filesystem::path& path) {
    setDirty(*doc, false);
    writeTestFile(path, doc);
}

}  // namespace hyx
