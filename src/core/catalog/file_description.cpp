/*
 * Builds a catalog entry from a test or isotherm file. describeCatalogFile reads the whole file
 * into memory, hashes those bytes, parses the same bytes as an object stream and hands the
 * resulting map to describeTest or describeIsotherm, chosen by the file name. Both fill one
 * CatalogEntry in place with the identity texts, counts, method and time span. A field that is
 * absent or of the wrong type stays empty, while a file that cannot be read or parsed ends in a
 * CatalogError.
 */
#include "catalog/file_description.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "catalog/catalog_error.h"
#include "catalog/sha256.h"
#include "model/document_kind.h"
#include "model/object_stream.h"
#include "model/test_document.h"
#include "model/time_base.h"
#include "tools/isotherm_file.h"

namespace hyx {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> textEntry(const Value& doc, std::string_view k) {
    ValuePtr v = doc.get(k);
    if (!v || !v->isText()) return std::nullopt;
    return v->asText();
}

std::optional<std::string> methodOf(bool dvs, bool ddi) {
    if (dvs && ddi) return "DVS+DDI";
    if (dvs) return "DVS";
    if (ddi) return "DDI";
    return std::nullopt;
}

// Accepts an optional minus sign and decimal digits only: "-12" gives -12, while "", "-", "+3" and
// "12.5" give none.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t v = 0;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    return text[0] == '-' ? -v : v;
}

void describeTest(const Value& doc, CatalogEntry& e) {
    e.sample = textEntry(doc, key::name);
    e.serial = textEntry(doc, key::serial);
    e.firmware = textEntry(doc, key::firmware);
    ValuePtr stages = doc.get(key::stages);
    if (stages && stages->isSequence())
        e.stages = static_cast<std::int64_t>(stages->items().size());
    // An exception from recordList is turned into CatalogError, the type callers expect. A null
    // list leaves the entry with no records, method or times.
    const Value::List* records = nullptr;
    try {
        records = recordList(doc);
    } catch (const std::exception& ex) {
        throw CatalogError(ex.what());
    }
    if (!records) return;
    bool dvs = false, ddi = false;
    std::optional<std::int64_t> first, last;
    // Counts each text record, even one whose fields cannot be read. Field 9 set to "1" marks DVS
    // and "0" DDI, so a file with both kinds ends up as "DVS+DDI".
    for (const ValuePtr& r : *records) {
        if (!r || !r->isText()) continue;
        ++e.records;
        const auto fields = splitRecord(r->asText());
        if (fields.size() > 9) {
            if (fields[9] == "1") dvs = true;
            if (fields[9] == "0") ddi = true;
        }
        if (fields.size() > 1) {
            // First and last follow the order of the list, not the smallest and largest time; a
            // record with an unreadable stamp is passed over.
            if (auto t = wholeNumber(fields[1])) {
                if (!first) first = t;
                last = t;
            }
        }
    }
    e.method = methodOf(dvs, ddi);
    if (first) e.first = catalogTimeText(*first);
    if (last) e.last = catalogTimeText(*last);
}

void describeIsotherm(const Value& doc, CatalogEntry& e) {
    e.sample = textEntry(doc, key::name);
    e.serial = textEntry(doc, key::serial);
    e.firmware = textEntry(doc, key::firmware);
    ValuePtr data = doc.get("data");
    if (!data || !data->isSequence()) return;
    bool dvs = false, ddi = false;
    std::set<std::int64_t> stages;
    std::optional<double> first, last;
    for (const ValuePtr& r : data->items()) {
        if (!r || !r->isSequence()) continue;
        ++e.records;
        const Value::List& row = r->items();
        if (auto m = rowNumber(row, isorow::method)) {
            if (*m == 1) dvs = true;
            if (*m == 0) ddi = true;
        }
        // Stages are counted as distinct numbers in the rows: 1, 1, 2 gives 2. Without any, the
        // count stays empty rather than 0.
        if (auto s = rowNumber(row, isorow::stage)) stages.insert(static_cast<std::int64_t>(*s));
        if (auto t = rowNumber(row, isorow::timestamp)) {
            if (!first) first = t;
            last = t;
        }
    }
    e.method = methodOf(dvs, ddi);
    if (!stages.empty()) e.stages = static_cast<std::int64_t>(stages.size());
    if (first) e.first = catalogTimeText(static_cast<std::int64_t>(*first));
    if (last) e.last = catalogTimeText(static_cast<std::int64_t>(*last));
}

}  // namespace

bool isCatalogFileName(const fs::path& path) {
    const std::string name = path.filename().string();
    return hasTestExtension(name) || isIsothermPath(name);
}

CatalogEntry describeCatalogFile(const fs::path& path) {
    std::error_code ec;
    // Normalising folds "a/../b.hyx" to "b.hyx" under the absolute folder, so such spellings of
    // one file give one path. Symbolic links are not resolved.
    fs::path absolute = fs::absolute(path, ec).lexically_normal();
    if (ec) absolute = path;
    // An input stream may open a folder and fail only on reading, so folders are refused first
    // with a clear reason.
    if (fs::is_directory(absolute, ec)) throw CatalogError("it is a folder");
    std::ifstream in(absolute, std::ios::binary);
    if (!in) throw CatalogError(std::strerror(errno));
    // One read serves both hash and parser, so the stored hash belongs to the content described
    // even if the file changes afterwards.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw CatalogError("the file cannot be read");

    CatalogEntry e;
    e.path = absolute.string();
    e.kind = isIsothermPath(e.path) ? EntryKind::Isotherm : EntryKind::Test;
    e.sha256 = sha256Hex(bytes);
    ValuePtr doc;
    try {
        doc = readObjectStream(bytes);
    } catch (const std::exception& ex) {
        throw CatalogError(ex.what());
    }
    if (!doc || doc->kind() != Kind::Map)
        throw CatalogError(e.kind == EntryKind::Test ? "it does not hold a test document"
                                                     : "it does not hold an isotherm");
    if (e.kind == EntryKind::Test)
        describeTest(*doc, e);
    else
        describeIsotherm(*doc, e);
    return e;
}

std::string catalogTimeText(std::int64_t quorSeconds) {
    return formatQuorTime(quorSeconds, "%Y-%m-%dT%H:%M:%S");
}

std::string catalogNow() {
    return catalogTimeText(getQuorSec());
}

}  // namespace hyx
