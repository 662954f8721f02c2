/*
 * Gives typed access to a test document, which is a map of loosely typed values. Getters look an
 * entry up by key, treat absent and null alike, check its kind and hand back a plain C++ value;
 * setters wrap a plain value and store it under the same key. Measurement records sit in one list
 * under the data key, as unsplit text lines that splitRecord cuts up on request. Reading a file
 * clears the dirty flag, but the setters for the other entries leave it alone, so whoever changes
 * a document calls setDirty as well.
 */
#include "model/test_document.h"

#include "model/object_stream.h"
#include "support/app_identity.h"

namespace hyx {

namespace {

// An entry of the wrong kind throws rather than reading as absent, and the message names the key
// so that a damaged file can be traced to the entry.
std::optional<double> optionalNumber(const Value& doc, std::string_view k) {
    const ValuePtr v = doc.get(k);
    if (!v || v->isNone()) return std::nullopt;
    if (!v->isNumber()) {
        throw ValueError("The test document's \"" + std::string(k) + "\" entry is not a number.");
    }
    return v->asDouble();
}

// Without a value the key stays in the map holding null, as createEmptyData leaves it;
// setRefWeightVal removes its key instead.
void setOptionalNumber(Value& doc, std::string_view k, std::optional<double> value) {
    doc.set(k, value ? Value::real(*value) : Value::none());
}

}  // namespace

std::vector<int> softwareVersion() {
    return {identity::kVersionMajor, identity::kVersionMinor, identity::kVersionBuild};
}

ValuePtr softwareVersionValue() {
    Value::List items;
    for (int part : softwareVersion()) items.push_back(Value::integer(part));
    return Value::list(std::move(items));
}

ValuePtr createEmptyData() {
    ValuePtr doc = Value::map();
    doc->set(key::initMcPercent, Value::none());
    doc->set(key::basis, Value::none());
    doc->set(key::dryWeight, Value::none());
    doc->set(key::data, Value::none());
    doc->set(key::firmware, Value::none());
    doc->set(key::software, softwareVersionValue());
    doc->set(key::dirty, Value::boolean(false));
    return doc;
}

ValuePtr readTestFile(const std::filesystem::path& path) {
    ValuePtr doc = readObjectStreamFile(path);
    if (!doc || doc->kind() != Kind::Map) {
        throw ObjectStreamError("The file " + path.string() + " does not hold a test document.");
    }
    // The flag is part of the map and is written along with it, so a document saved while dirty
    // comes back with true. Clearing it here makes the fresh copy count as unchanged.
    setDirty(*doc, false);
    return doc;
}

void writeTestFile(const std::filesystem::path& path, const ValuePtr& doc,
                   const WriteOptions& options) {
    // Checked before the writer is called, so a wrong value cannot replace an existing file.
    if (!doc || doc->kind() != Kind::Map) {
        throw ValueError("Only a test document can be written as a test file.");
    }
    writeObjectStreamFile(path, doc, LineEnd::CRLF, options);
}

// The result points into the list the document holds and does not keep it alive. Fetch it again
// after the data entry is replaced, and do not use it once the document is gone.
const Value::List* recordList(const Value& doc) {
    const ValuePtr v = doc.get(key::data);
    if (!v || v->isNone()) return nullptr;
    if (!v->isSequence()) throw ValueError("The test document's records are not a list.");
    return &v->items();
}

std::size_t recordCount(const Value& doc) {
    const Value::List* records = recordList(doc);
    return records ? records->size() : 0;
}

void appendRecords(Value& doc, const std::vector<std::string>& lines) {
    ValuePtr v = doc.get(key::data);
    // The new list is stored first and filled afterwards through the same pointer, so the lines
    // pushed below land in the document's own list.
    if (!v || v->isNone()) {
        v = Value::list();
        doc.set(key::data, v);
    } else if (v->kind() != Kind::List) {
        throw ValueError("The test document's records are not a list.");
    }
    auto& items = v->items();
    items.reserve(items.size() + lines.size());
    for (const std::string& line : lines) items.push_back(Value::text(line));
}

// The fields are views into the caller's line, which must outlive them. "a,,b" gives "a", "" and
// "b", and an empty line gives one empty field. The field count is used only to reserve space, so
// a caller that indexes the result must check its size first.
std::vector<std::string_view> splitRecord(std::string_view line) {
    std::vector<std::string_view> fields;
    fields.reserve(RECORD_FIELD_COUNT);
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, comma - start));
        // After a trailing comma start equals the line's length; find then reports nothing and
        // substr yields the last, empty field.
        start = comma + 1;
    }
}

// An unreadable basis is swallowed here, unlike in getBasis, so one bad entry does not stop an
// isotherm from being used.
std::string isothermBasis(const Value& doc) {
    try {
        if (doc.kind() == Kind::Map && getBasis(doc) == Basis::Wet) return std::string(WET_BASIS);
    } catch (const ValueError&) {
    }
    return std::string(DRY_BASIS);
}

std::optional<Basis> getBasis(const Value& doc) {
    const ValuePtr v = doc.get(key::basis);
    if (!v || v->isNone()) return std::nullopt;
    if (v->isText()) {
        if (v->asText() == WET_BASIS) return Basis::Wet;
        if (v->asText() == DRY_BASIS) return Basis::Dry;
    } else if (v->kind() == Kind::Int || v->kind() == Kind::Bool) {
        // Older files store the basis as an index: 0 wet, 1 dry.
        if (v->asInt() == 0) return Basis::Wet;
        if (v->asInt() == 1) return Basis::Dry;
    }
    // Reached by an unknown text, by an index such as 2 and by other kinds of value, so a wrong
    // basis is reported instead of being taken for a default.
    throw ValueError("The test document's moisture basis is not \"Wet Basis\" or \"Dry Basis\".");
}

std::string_view basisText(Basis basis) {
    return basis == Basis::Wet ? WET_BASIS : DRY_BASIS;
}

void setBasis(Value& doc, std::optional<Basis> basis) {
    doc.set(key::basis, basis ? Value::wide(std::string(basisText(*basis))) : Value::none());
}

std::optional<double> getInitMcPercent(const Value& doc) {
    return optionalNumber(doc, key::initMcPercent);
}

void setInitMcPercent(Value& doc, std::optional<double> percent) {
    setOptionalNumber(doc, key::initMcPercent, percent);
}

std::optional<double> getDryWeight(const Value& doc) {
    return optionalNumber(doc, key::dryWeight);
}

void setDryWeight(Value& doc, std::optional<double> mg) {
    setOptionalNumber(doc, key::dryWeight, mg);
}

std::optional<double> getInitWt(const Value& doc) {
    return optionalNumber(doc, key::initWt);
}

std::string getRefWeightType(const Value& doc) {
    return getDocText(doc, key::refWeightType, std::string(REF_INITIAL_WEIGHT));
}

void setRefWeightType(Value& doc, std::string_view type) {
    doc.set(key::refWeightType, Value::wide(std::string(type)));
}

std::optional<double> getRefWeightVal(const Value& doc) {
    return optionalNumber(doc, key::refWeightVal);
}

void setRefWeightVal(Value& doc, std::optional<double> mg) {
    if (mg) {
        doc.set(key::refWeightVal, Value::real(*mg));
    } else {
        // getRefWeightVal returns nullopt for a missing key just as for null, so erasing loses
        // nothing for readers.
        doc.erase(key::refWeightVal);
    }
}

double getWetMcPercentOffset(const Value& doc) {
    return optionalNumber(doc, key::wetMcPercentOffset).value_or(0.0);
}

void setWetMcPercentOffset(Value& doc, double percent) {
    doc.set(key::wetMcPercentOffset, Value::numScalar(NumericData::scalar(percent)));
}

// A value that is not a number counts as not dirty instead of throwing as the other getters do.
bool isDirty(const Value& doc) {
    const ValuePtr v = doc.get(key::dirty);
    return v && v->isNumber() && v->asDouble() != 0.0;
}

void setDirty(Value& doc, bool dirty) {
    doc.set(key::dirty, Value::boolean(dirty));
}

// The fallback replaces only an absent or null entry; a stored empty text is returned as it is.
std::string getDocText(const Value& doc, std::string_view k, const std::string& fallback) {
    const ValuePtr v = doc.get(k);
    if (!v || v->isNone()) return fallback;
    if (!v->isText()) {
        throw ValueError("The test document's \"" + std::string(k) + "\" entry is not a text.");
    }
    return v->asText();
}

}  // namespace hyx
