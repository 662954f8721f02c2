#include "tools/isotherm_generation.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "model/document_kind.h"
#include "model/object_stream.h"
#include "model/test_document.h"

namespace hyx {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr const char* kMissingMoistureSettings =
    "Data is missing dry weight or initial moisture content! Please enter the dry weight or the "
    "initial moisture content.";

std::optional<double> fieldNumber(std::string_view field) {
    if (field.empty()) return std::nullopt;
    auto v = parseDecimal(field);
    if (!v)
        throw IsothermGenerationError("Invalid file: a record holds a field that is not a number.");
    return v;
}

std::optional<double> cellNumber(const Value::List& row, std::size_t pos) {
    if (pos >= row.size() || !row[pos] || !row[pos]->isNumber()) return std::nullopt;
    return row[pos]->asDouble();
}

double round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

}  // namespace

namespace {

// A test's record texts: the items of its document's list, or the texts read apart from it.
struct RecordTexts {
    const Value::List* items = nullptr;
    const std::vector<std::string_view>* apart = nullptr;

    std::size_t size() const { return items ? items->size() : apart ? apart->size() : 0; }
    // Record i's text; nullopt when the item is not a text.
    std::optional<std::string_view> at(std::size_t i) const {
        if (apart) return (*apart)[i];
        const auto& item = (*items)[i];
        if (!item || (item->kind() != Kind::Text && item->kind() != Kind::WideText))
            return std::nullopt;
        return std::string_view(item->asText());
    }
};

ImportedRecords importRecords(const RecordTexts& records, bool useDDI) {
    ImportedRecords out;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto text = records.at(i);
        if (!text) throw IsothermGenerationError("Invalid file: a record is not text.");
        const auto fields = splitRecord(*text);
        if (fields.size() != RECORD_FIELD_COUNT)
            throw IsothermGenerationError("Invalid file: a record does not have 19 fields.");
        const auto weight = fieldNumber(fields[4]);
        out.weights.push_back(weight.value_or(kNaN));
        const auto method = fieldNumber(fields[9]);
        const auto type = fieldNumber(fields[8]);
        const bool chosen = useDDI ? (method == 0.0 && type != 12.0)
                                   : (method == 1.0 && (type == 5.0 || type == 4.0 || type == 6.0));
        if (!chosen) continue;
        out.records.push_back(*text);
        out.aw.push_back(fieldNumber(fields[3]).value_or(kNaN));
        out.positions.push_back(i);
    }
    return out;
}

bool methodIsDDI(const RecordTexts& records) {
    bool dvs = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto text = records.at(i);
        if (!text) return true;
        const auto fields = splitRecord(*text);
        if (fields.size() != RECORD_FIELD_COUNT) return true;
        const auto method = parseDecimal(fields[9]);
        const auto type = parseDecimal(fields[8]);
        if (method == 0.0 && type != 12.0) return true;
        dvs = dvs || (method == 1.0 && (type == 5.0 || type == 4.0 || type == 6.0));
    }
    return !dvs;
}

}  // namespace

ImportedRecords Import(const Value& testDoc, bool useDDI) {
    const Value::List* records = nullptr;
    try {
        records = recordList(testDoc);
    } catch (const std::exception&) {
        throw IsothermGenerationError("Invalid file: Missing data!");
    }
    if (!records) return {};
    return importRecords(RecordTexts{records, nullptr}, useDDI);
}

std::vector<double> CalcWc(const std::vector<double>& weights, std::optional<double> dryWeight,
                           std::string_view basis, std::optional<double> initialMoisture) {
    const bool dry = basis == DRY_BASIS;
    if (initialMoisture && *initialMoisture != 0.0) {
        double init = *initialMoisture;
        if (dry) init = 100.0 * init / (100.0 + init);
        if (weights.empty()) return {};
        const double w0 = weights.front();
        dryWeight = w0 - init * w0 / 100.0;
    }
    if (!dryWeight) return {};
    std::vector<double> out;
    out.reserve(weights.size());
    for (double w : weights)
        out.push_back(dry ? 100.0 * (w - *dryWeight) / *dryWeight : 100.0 * (w - *dryWeight) / w);
    return out;
}

namespace {

// The records of a test that form its isotherm rows, with their moisture contents.
struct ChosenRecords {
    std::vector<std::string_view> records;
    std::vector<double> moisture;
};

// import: the test's records chosen for the method (Import). Throws IsothermGenerationError.
ChosenRecords chooseRecords(const Value& doc, const MoistureInput& input, bool fromFile,
                            const std::function<ImportedRecords()>& import) {
    std::optional<double> dryWeight, initMc;
    std::string basis = input.basis;
    try {
        dryWeight = getDryWeight(doc);
        initMc = getInitMcPercent(doc);
        if (auto b = getBasis(doc)) basis = std::string(basisText(*b));
    } catch (const std::exception&) {
        throw IsothermGenerationError("Invalid file: Missing data!");
    }
    if (!dryWeight && !initMc) {
        if (!input.value) throw IsothermGenerationError(kMissingMoistureSettings);
        (input.dryWeightChosen ? dryWeight : initMc) = input.value;
    }
    ImportedRecords imported = import();
    bool anyWeight = false;
    for (double w : imported.weights) anyWeight = anyWeight || !std::isnan(w);
    if (!anyWeight) throw IsothermGenerationError("Invalid file: Missing weight data!");
    const std::vector<double> wc = CalcWc(imported.weights, dryWeight, basis, initMc);
    if (wc.empty())
        throw IsothermGenerationError(
            fromFile ? "Invalid file: Missing data!"
                     : "Invalid file: Missing Dry Weight and Initial Moisture Content data!");
    for (double aw : imported.aw)
        if (std::isnan(aw)) throw IsothermGenerationError("Invalid file: Uneven amount of data!");
    if (imported.records.empty())
        throw IsothermGenerationError(fromFile ? "Invalid file: Missing data!"
                                               : "Invalid file: Missing Moisture Content data!");
    ChosenRecords out;
    out.records = std::move(imported.records);
    out.moisture.reserve(out.records.size());
    for (std::size_t position : imported.positions) out.moisture.push_back(wc[position]);
    return out;
}

// The rows of chosen records, sharing repeated values.
ValuePtr rowsOf(const ChosenRecords& chosen) {
    Value::List rows;
    rows.reserve(chosen.records.size());
    IsothermRowMaker maker;
    for (std::size_t i = 0; i < chosen.records.size(); ++i) {
        try {
            rows.push_back(maker.row(chosen.records[i], chosen.moisture[i]));
        } catch (const IsothermFileError& e) {
            throw IsothermGenerationError(e.what());
        }
    }
    return Value::list(std::move(rows));
}

ValuePtr rowsFromTest(const Value& doc, const MoistureInput& input, bool fromFile,
                      const std::function<ImportedRecords()>& import) {
    return rowsOf(chooseRecords(doc, input, fromFile, import));
}

}  // namespace

ValuePtr isothermRowsFromTest(const Value& doc, bool useDDI, const MoistureInput& input,
                              bool fromFile) {
    return rowsFromTest(doc, input, fromFile, [&] { return Import(doc, useDDI); });
}

bool recordsMethodIsDDI(const Value& testDoc) {
    const Value::List* records = nullptr;
    try {
        records = recordList(testDoc);
    } catch (const std::exception&) {
        return true;  // Import gives the message
    }
    if (!records) return true;
    return methodIsDDI(RecordTexts{records, nullptr});
}

bool rowsMethodIsDDI(const Value::List& rows) {
    bool dvs = false;
    for (const auto& row : rows) {
        if (!row || !row->isSequence()) continue;
        const auto method = cellNumber(row->items(), isorow::method);
        if (method == 0.0) return true;
        dvs = dvs || method == 1.0;
    }
    return !dvs;
}

std::string testMoistureBasis(const Value& doc, const MoistureInput& input) {
    try {
        if (auto b = getBasis(doc)) return std::string(basisText(*b));
    } catch (const std::exception&) {
    }
    return input.basis;
}

ValuePtr isothermRowsFromFile(const std::string& path, bool useDDI, const MoistureInput& input) {
    return readIsothermSource(path, useDDI, input).rows;
}

namespace {

// A source as read: the rows of an isotherm file or of a test read whole, or the records of a
// test read apart (with the file's bytes they point into).
struct ReadSource {
    ValuePtr rows;
    struct Records {
        TestFileRecords test;
        ChosenRecords chosen;
    };
    std::shared_ptr<Records> records;
    bool useDDI = true;
    std::string basis;
};

ReadSource readSource(const std::string& path, std::optional<bool> useDDI,
                      const MoistureInput& input) {
    if (path.empty()) throw IsothermGenerationError("Missing file to open!");
    const bool isotherm = path.ends_with(".isotherm");
    if (!isotherm && !path.ends_with(".hyx"))
        throw IsothermGenerationError("Invalid file: Must be a .hyx or .isotherm file!");
    if (isotherm) {
        ValuePtr root;
        try {
            root = GetData(path);
        } catch (const std::exception& e) {
            throw IsothermGenerationError(std::string("Invalid file: ") + e.what());
        }
        const ValuePtr data = root->get("data");
        if (!data || !data->isSequence())
            throw IsothermGenerationError("Invalid file: Missing data!");
        ReadSource out;
        out.useDDI = useDDI ? *useDDI : rowsMethodIsDDI(data->items());
        out.basis = isothermBasis(*root);
        out.rows = data;
        return out;
    }
    // A test's records are read straight from the file's bytes: only the rows made of them
    // stay.
    auto records = std::make_shared<ReadSource::Records>();
    TestFileRecords& test = records->test;
    try {
        test = readTestFileRecordsApart(path);
    } catch (const ValueError&) {
        test.document = Value::map();  // as GetData: content that does not fit together
    } catch (const std::exception& e) {
        throw IsothermGenerationError(std::string("Invalid file: ") + e.what());
    }
    if (!test.document || test.document->kind() != Kind::Map) test = {Value::map(), {}, {}};
    const Value& root = *test.document;
    if (!root.get("data")) throw IsothermGenerationError("Invalid file: Missing data!");
    ReadSource out;
    out.basis = testMoistureBasis(root, input);
    if (!test.recordsApart()) {
        out.useDDI = useDDI ? *useDDI : recordsMethodIsDDI(root);
        out.rows = isothermRowsFromTest(root, out.useDDI, input, true);
        return out;
    }
    const RecordTexts texts{nullptr, &test.records};
    out.useDDI = useDDI ? *useDDI : methodIsDDI(texts);
    records->chosen =
        chooseRecords(root, input, true, [&] { return importRecords(texts, out.useDDI); });
    // Only the chosen records' views are needed from here on.
    test.records = {};
    test.document.reset();
    out.records = std::move(records);
    return out;
}

}  // namespace

IsothermSource readIsothermSource(const std::string& path, std::optional<bool> useDDI,
                                  const MoistureInput& input) {
    ReadSource read = readSource(path, useDDI, input);
    IsothermSource out;
    out.rows = read.rows ? read.rows : rowsOf(read.records->chosen);
    out.useDDI = read.useDDI;
    out.basis = std::move(read.basis);
    return out;
}

IsothermRowSource readIsothermRowSource(const std::string& path, std::optional<bool> useDDI,
                                        const MoistureInput& input) {
    ReadSource read = readSource(path, useDDI, input);
    IsothermRowSource out;
    out.useDDI = read.useDDI;
    out.basis = std::move(read.basis);
    if (read.rows) {
        out.rows = IsothermRowSequence::of(read.rows);
        return out;
    }
    // Every row is made once here, so that a malformed record is refused as the rows of a
    // whole document refuse it; after that, making a row cannot fail.
    const ChosenRecords& chosen = read.records->chosen;
    for (std::size_t i = 0; i < chosen.records.size(); ++i) {
        try {
            isothermRowFromRecord(chosen.records[i], chosen.moisture[i]);
        } catch (const IsothermFileError& e) {
            throw IsothermGenerationError(e.what());
        }
    }
    out.rows.count = chosen.records.size();
    out.rows.at = [records = read.records](std::size_t i) {
        return isothermRowFromRecord(records->chosen.records[i], records->chosen.moisture[i]);
    };
    return out;
}

std::string_view dataTypeName(std::optional<double> code) {
    static const char* const kNames[] = {
        "Error",        "Quick Dry", "Quick Wet",  "DDI",    "Equilibration Point",
        "DVS",          "Endpoint",  "Weight Cal", "aw Cal", "Weight Cal Reset",
        "aw Cal Reset", "Reading",   "Pre-Test"};
    if (!code || *code < 0 || *code > 12 || *code != std::floor(*code)) return {};
    return kNames[static_cast<int>(*code)];
}

namespace {

// keepRows: the table keeps each row (SelectionRow::source).
std::vector<SelectionRow> tableOf(const IsothermRowSequence& rows, bool useDDI, bool keepRows) {
    std::vector<SelectionRow> out;
    out.reserve(rows.count);
    std::optional<double> t0;
    bool first = true;
    for (std::size_t position = 0; position < rows.count; ++position) {
        const ValuePtr row = rows.at(position);
        if (!row || !row->isSequence())
            throw IsothermGenerationError(
                "Cannot create isotherm. Required data does not exist. "
                "Please check your isotherm.");
        const auto& cells = row->items();
        if (first) {
            t0 = cellNumber(cells, isorow::timestamp);
            first = false;
        }
        const auto method = cellNumber(cells, isorow::method);
        const auto type = cellNumber(cells, isorow::dataType);
        if (method == 0.0 && type == 12.0) continue;
        if (!useDDI && method == 0.0) continue;
        SelectionRow r;
        if (keepRows) r.source = row;
        r.position = position;
        const auto t = cellNumber(cells, isorow::timestamp);
        r.minutes = t && t0 ? round2((*t - *t0) / 60.0) : 0.0;
        r.aw = cellNumber(cells, isorow::aw).value_or(kNaN);
        r.moisture = round2(cellNumber(cells, isorow::moisture).value_or(kNaN));
        r.weight = cellNumber(cells, isorow::weight);
        r.temperature = cellNumber(cells, isorow::temperature).value_or(kNaN);
        r.type = dataTypeName(type);
        const auto dir = cellNumber(cells, isorow::sorption);
        r.direction = dir == 0.0 ? "Desorption" : dir == 1.0 ? "Adsorption" : "";
        const auto stage = cellNumber(cells, isorow::stage);
        r.stage = stage ? static_cast<int>(*stage) + 1 : 0;
        out.push_back(std::move(r));
    }
    if (useDDI) {
        if (out.empty())
            throw IsothermGenerationError(
                "Cannot create isotherm. Required data does not exist. "
                "Please check your isotherm.");
        bool anyDdi = false;
        for (const auto& r : out) anyDdi = anyDdi || r.type == "DDI";
        if (!anyDdi)
            throw IsothermGenerationError(
                "Cannot create isotherm. Isotherm does not contain DDI points.");
    } else {
        if (out.empty())
            throw IsothermGenerationError(
                "Cannot create isotherm. Isotherm does not contain DVS points.");
        std::size_t eq = 0;
        for (const auto& r : out) eq += isPlottedRow(r, false);
        if (eq <= 2)
            throw IsothermGenerationError(
                "Cannot create isotherm. Isotherm does not contain more "
                "than 2 equilibration points.");
    }
    return out;
}

}  // namespace

std::vector<SelectionRow> selectionRows(const Value::List& rows, bool useDDI) {
    return tableOf(IsothermRowSequence{rows.size(), [&](std::size_t i) { return rows[i]; }}, useDDI,
                   true);
}

std::vector<SelectionRow> selectionRows(const IsothermRowSequence& rows, bool useDDI) {
    return tableOf(rows, useDDI, false);
}

bool isPlottedRow(const SelectionRow& row, bool useDDI) {
    if (useDDI) return row.type == "DDI";
    return row.type == "Equilibration Point" || row.type == "Endpoint";
}

void selectAll(std::vector<SelectionRow>& rows, bool use) {
    for (auto& r : rows) r.use = use;
}

namespace {

template <typename Rule>
void walk(std::vector<SelectionRow>& rows, Rule rule) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].use = rule(rows[i], i == last + 1);
        if (rows[i].use) last = i;
    }
}

}  // namespace

void selectAdsorption(std::vector<SelectionRow>& rows) {
    walk(rows, [](const SelectionRow& r, bool follows) {
        return (r.direction == "Adsorption" && r.type != "Endpoint") ||
               (r.direction == "Desorption" &&
                (r.type == "Endpoint" || r.type == "Equilibration Point") && follows);
    });
}

void selectDesorption(std::vector<SelectionRow>& rows) {
    walk(rows, [](const SelectionRow& r, bool follows) {
        return (r.direction == "Desorption" && r.type != "Endpoint") ||
               (r.direction == "Adsorption" && r.type == "Endpoint" && follows);
    });
}

void selectBox(std::vector<SelectionRow>& rows, double awLo, double awHi, double mcLo,
               double mcHi) {
    for (auto& r : rows)
        r.use = r.aw >= awLo && r.aw <= awHi && r.moisture >= mcLo && r.moisture <= mcHi;
}

namespace {

void checkTickedCount(std::size_t count) {
    if (count == 0) throw IsothermGenerationError("No data has been selected to model");
    if (count < 4)
        throw IsothermGenerationError(
            "Invalid Data: More than 3 points are required for isotherm modeling!");
}

}  // namespace

Value::List tickedRows(const std::vector<SelectionRow>& rows) {
    Value::List out;
    for (const auto& r : rows)
        if (r.use) out.push_back(r.source);
    checkTickedCount(out.size());
    return out;
}

IsothermRowSequence tickedRows(const IsothermRowSequence& source,
                               const std::vector<SelectionRow>& rows) {
    std::vector<std::size_t> positions;
    for (const auto& r : rows)
        if (r.use) positions.push_back(r.position);
    checkTickedCount(positions.size());
    const std::size_t count = positions.size();
    return {count, [source, positions = std::move(positions)](std::size_t i) {
                return source.at(positions[i]);
            }};
}

bool viewAdmitsBet(const std::vector<SelectionRow>& rows) {
    std::size_t n = 0;
    for (const auto& r : rows)
        if (r.use && r.aw < 0.5 &&
            (r.type == "Equilibration Point" || r.type == "Endpoint" || r.type == "DDI"))
            ++n;
    return n > 3;
}

ModelResults resultsModels(const Value::List& ticked, bool runBET) {
    return resultsModels(
        IsothermRowSequence{ticked.size(), [&](std::size_t i) { return ticked[i]; }}, runBET);
}

ModelResults resultsModels(const IsothermRowSequence& ticked, bool runBET) {
    ModelResults models;
    try {
        models = fitIsothermRows(ticked, runBET);
    } catch (const std::exception&) {
        throw IsothermGenerationError(kUnableToModel);
    }
    if (!models.gab) throw IsothermGenerationError(kUnableToModel);
    return models;
}

std::string exportIsotherm(std::string fileName, const Value::List& ticked,
                           const ModelResults& models, const std::optional<std::string>& basis) {
    return exportIsotherm(std::move(fileName), IsothermRowSequence::of(ticked), models, basis);
}

std::string exportIsotherm(std::string fileName, const IsothermRowSequence& ticked,
                           const ModelResults& models, const std::optional<std::string>& basis) {
    if (!fileName.ends_with(".isotherm")) fileName += ".isotherm";
    CreateIsoFileNoAdd(fileName, ticked, models, basis);
    return fileName;
}

}  // namespace hyx
