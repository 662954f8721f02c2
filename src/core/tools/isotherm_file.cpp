#include "tools/isotherm_file.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "model/document_kind.h"
#include "model/object_stream.h"

namespace hyx {

namespace {

constexpr const char* kKeys[] = {"data",    "dlpCoef", "dlpErr", "gabCoef", "gabErr",
                                 "betCoef", "betErr",  "dlp",    "gab",     "bet"};

ValuePtr orNone(const ValuePtr& v) {
    return v ? v : Value::none();
}

ValuePtr* slot(IsothermFileData& d, std::size_t i) {
    ValuePtr* slots[] = {&d.data,    &d.dlpCoef, &d.dlpErr, &d.gabCoef, &d.gabErr,
                         &d.betCoef, &d.betErr,  &d.dlp,    &d.gab,     &d.bet};
    return slots[i];
}

// Wraps a type mismatch in the message readers show.
template <typename F>
auto asFileContent(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const ValueError&) {
        throw IsothermFileError("Invalid file");
    }
}

double numberAt(const Value::List& row, std::size_t pos) {
    if (pos >= row.size() || !row[pos] || !row[pos]->isNumber())
        throw IsothermFileError("Invalid isotherm row: position " + std::to_string(pos) +
                                " is not a number.");
    return row[pos]->asDouble();
}

// The value as the two-decimal text the selection shows, read back.
double twoDecimals(double v) {
    if (!std::isfinite(v)) return v;
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    double out = v;
    std::from_chars(buf, res.ptr, out);
    return out;
}

}  // namespace

std::optional<std::vector<double>> numbersOf(const ValuePtr& v) {
    if (!v || v->isNone()) return std::nullopt;
    return asFileContent([&]() -> std::optional<std::vector<double>> {
        if (v->kind() == Kind::NumArray || v->kind() == Kind::NumScalar)
            return v->numeric().toDoubles();
        std::vector<double> out;
        for (const auto& item : v->items()) {
            if (!item) throw ValueError("null item");
            out.push_back(item->asDouble());
        }
        return out;
    });
}

std::optional<FitStats> statsOf(const ValuePtr& v) {
    if (!v || v->isNone()) return std::nullopt;
    return asFileContent([&]() -> std::optional<FitStats> {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        auto number = [&](std::string_view key) {
            auto x = v->get(key);
            return x && !x->isNone() ? x->asDouble() : nan;
        };
        return FitStats{number("stdErr"), number("rSquared"), number("eop")};
    });
}

ValuePtr coefficientsValue(const std::vector<double>& coef) {
    return Value::numArray(NumericData::fromDoubles(coef, "f8"));
}

ValuePtr statsValue(const FitStats& stats) {
    auto m = Value::map();
    m->set("stdErr", Value::numScalar(NumericData::scalar(stats.stdErr, "f8")));
    m->set("rSquared", Value::numScalar(NumericData::scalar(stats.rSquared, "f8")));
    m->set("eop", Value::numScalar(NumericData::scalar(stats.eop, "f8")));
    return m;
}

ValuePtr modelValuesValue(const std::vector<float>& values) {
    return Value::numArray(
        NumericData::fromDoubles(std::vector<double>(values.begin(), values.end()), "f4"));
}

std::optional<std::vector<double>> IsothermFileData::dlpCoefficients() const {
    return numbersOf(dlpCoef);
}
std::optional<std::vector<double>> IsothermFileData::gabCoefficients() const {
    return numbersOf(gabCoef);
}
std::optional<std::vector<double>> IsothermFileData::betCoefficients() const {
    return numbersOf(betCoef);
}
std::optional<FitStats> IsothermFileData::dlpStats() const {
    return statsOf(dlpErr);
}
std::optional<FitStats> IsothermFileData::gabStats() const {
    return statsOf(gabErr);
}
std::optional<FitStats> IsothermFileData::betStats() const {
    return statsOf(betErr);
}
std::optional<std::vector<double>> IsothermFileData::dlpValues() const {
    return numbersOf(dlp);
}
std::optional<std::vector<double>> IsothermFileData::gabValues() const {
    return numbersOf(gab);
}
std::optional<std::vector<double>> IsothermFileData::betValues() const {
    return numbersOf(bet);
}

const Value::List& IsothermFileData::rows() const {
    static const Value::List empty;
    if (!data || data->isNone()) return empty;
    return asFileContent([&]() -> const Value::List& { return data->items(); });
}

bool IsothermFileData::isManualData() const {
    const auto& r = rows();
    if (r.empty() || !r.front() || !r.front()->isSequence()) return false;
    const auto& first = r.front()->items();
    return first.empty() || !first[0] || first[0]->isNone();
}

ValuePtr coefficientStatsValue(const CoefficientStats& stats) {
    auto map = Value::map();
    map->set("stdErr", coefficientsValue(stats.stdErr));
    map->set("ci95Low", coefficientsValue(stats.ciLow));
    map->set("ci95High", coefficientsValue(stats.ciHigh));
    map->set("aicc", Value::numScalar(NumericData::scalar(stats.aicc, "f8")));
    return map;
}

std::optional<CoefficientStats> coefficientStatsOf(const ValuePtr& v) {
    if (!v || v->isNone()) return std::nullopt;
    return asFileContent([&]() -> std::optional<CoefficientStats> {
        if (v->kind() != Kind::Map) throw IsothermFileError("Invalid file");
        CoefficientStats out;
        auto numbers = [&](const char* key) {
            auto values = numbersOf(v->get(key));
            return values ? *values : std::vector<double>{};
        };
        out.stdErr = numbers("stdErr");
        out.ciLow = numbers("ci95Low");
        out.ciHigh = numbers("ci95High");
        auto aicc = numbersOf(v->get("aicc"));
        out.aicc =
            aicc && aicc->size() == 1 ? aicc->front() : std::numeric_limits<double>::quiet_NaN();
        return out;
    });
}

namespace {

// generated: the rows of d.data when they are made while written.
void writeIsoFile(const std::string& fileName, const IsothermFileData& contents,
                  const IsothermRowSequence* generated) {
    if (fileName.empty()) throw IsothermFileError("Missing file name");
    if (!isIsothermPath(fileName)) throw IsothermFileError("Invalid file name");
    IsothermFileData d = contents;
    auto map = Value::map();
    for (std::size_t i = 0; i < std::size(kKeys); ++i) map->set(kKeys[i], orNone(*slot(d, i)));
    if (map->get("data")->isNone()) map->set("data", Value::list());
    const std::pair<const char*, const ValuePtr*> extras[] = {{"dlpCoefStats", &d.dlpCoefStats},
                                                              {"gabCoefStats", &d.gabCoefStats},
                                                              {"betCoefStats", &d.betCoefStats}};
    for (const auto& [key, value] : extras)
        if (*value && !(*value)->isNone()) map->set(key, *value);
    if (d.basis && !d.basis->isNone()) map->setWide("basis", d.basis);
    GeneratedList rows;
    if (generated) rows = {map->get("data").get(), generated->count, generated->at};
    writeObjectStreamFile(fileName, map, LineEnd::CRLF, {}, rows);
}

IsothermFileData modelEntries(const ModelResults& models, const std::optional<std::string>& basis) {
    IsothermFileData d;
    if (basis) d.basis = Value::wide(*basis);
    auto fill = [](const std::optional<ModelFit>& fit, ValuePtr& coef, ValuePtr& err,
                   ValuePtr& values, ValuePtr& coefStats) {
        coef = fit ? coefficientsValue(fit->coef) : Value::none();
        err = fit ? statsValue(fit->stats) : Value::none();
        values = fit ? modelValuesValue(fit->values) : Value::none();
        coefStats = fit ? coefficientStatsValue(fit->coefStats) : Value::none();
    };
    fill(models.dlp, d.dlpCoef, d.dlpErr, d.dlp, d.dlpCoefStats);
    fill(models.gab, d.gabCoef, d.gabErr, d.gab, d.gabCoefStats);
    fill(models.bet, d.betCoef, d.betErr, d.bet, d.betCoefStats);
    return d;
}

}  // namespace

void CreateIsoFileNoAdd(const std::string& fileName, const IsothermFileData& contents) {
    writeIsoFile(fileName, contents, nullptr);
}

void CreateIsoFileNoAdd(const std::string& fileName, const ValuePtr& rows,
                        const ModelResults& models, const std::optional<std::string>& basis) {
    IsothermFileData d = modelEntries(models, basis);
    d.data = rows && !rows->isNone() ? rows : Value::list();
    writeIsoFile(fileName, d, nullptr);
}

void CreateIsoFileNoAdd(const std::string& fileName, const IsothermRowSequence& rows,
                        const ModelResults& models, const std::optional<std::string>& basis) {
    IsothermFileData d = modelEntries(models, basis);
    d.data = Value::list();  // the place the rows are written at
    writeIsoFile(fileName, d, &rows);
}

IsothermRowSequence IsothermRowSequence::of(ValuePtr list) {
    const std::size_t count = list->items().size();
    return {count, [list = std::move(list)](std::size_t i) { return list->items()[i]; }};
}

IsothermRowSequence IsothermRowSequence::of(Value::List rows) {
    return of(Value::list(std::move(rows)));
}

IsothermFileData ImportIso(const std::string& fileName) {
    if (!isIsothermPath(fileName)) throw IsothermFileError("Invalid file");
    ValuePtr root = readObjectStreamFile(fileName);
    if (!root || root->kind() != Kind::Map) throw IsothermFileError("Invalid file");
    IsothermFileData d;
    for (std::size_t i = 0; i < std::size(kKeys); ++i) *slot(d, i) = orNone(root->get(kKeys[i]));
    if (!d.data->isNone() && !d.data->isSequence()) throw IsothermFileError("Invalid file");
    d.dlpCoefStats = orNone(root->get("dlpCoefStats"));
    d.gabCoefStats = orNone(root->get("gabCoefStats"));
    d.betCoefStats = orNone(root->get("betCoefStats"));
    d.basis = orNone(root->get("basis"));
    return d;
}

ValuePtr GetData(const std::filesystem::path& fileName) {
    ValuePtr root;
    try {
        root = readObjectStreamFile(fileName);
    } catch (const ValueError&) {
        return Value::map();  // content that does not fit together as objects
    }
    if (!root || root->kind() != Kind::Map) return Value::map();
    return root;
}

namespace {

// Codes, stages and flags repeat in every row: rows share one node per small whole number
// (values are never changed in place), which roughly halves the memory a large isotherm takes.
ValuePtr fieldValue(double v) {
    constexpr int kLowest = -16, kHighest = 1023;
    static const std::vector<ValuePtr> whole = [] {
        std::vector<ValuePtr> nodes;
        for (int i = kLowest; i <= kHighest; ++i) nodes.push_back(Value::real(i));
        return nodes;
    }();
    if (v >= kLowest && v <= kHighest && v == std::floor(v) && !(v == 0 && std::signbit(v)))
        return whole[static_cast<std::size_t>(static_cast<int>(v) - kLowest)];
    return Value::real(v);
}

// The row of a record; valueOf(v, position) gives the node of field value v.
template <typename ValueOf>
ValuePtr makeRow(std::string_view record, double moisture, ValueOf valueOf) {
    Value::List row;
    row.reserve(isorow::size);
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = record.find(',', start);
        std::string_view field = record.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (row.size() == isorow::moisture)
            throw IsothermFileError("Invalid record: more than 19 fields.");
        if (field.empty()) {
            static const ValuePtr emptyField = Value::text("");
            row.push_back(emptyField);
        } else {
            auto v = parseDecimal(field);
            if (!v) {
                throw IsothermFileError("Invalid record: field " + std::to_string(row.size() + 1) +
                                        " is not a number.");
            }
            row.push_back(valueOf(*v, row.size()));
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (row.size() != isorow::moisture)
        throw IsothermFileError("Invalid record: fewer than 19 fields.");
    row.push_back(Value::numScalar(NumericData::scalar(moisture, "f8")));
    return Value::list(std::move(row));
}

}  // namespace

ValuePtr isothermRowFromRecord(std::string_view record, double moisture) {
    return makeRow(record, moisture, [](double v, std::size_t) { return fieldValue(v); });
}

ValuePtr IsothermRowMaker::shared(double v) {
    constexpr std::size_t kMostNodes = 1 << 16;  // values that never repeat stop here
    const auto bits = std::bit_cast<std::uint64_t>(v);
    if (auto it = nodes_.find(bits); it != nodes_.end()) return it->second;
    ValuePtr node = fieldValue(v);
    if (nodes_.size() < kMostNodes) nodes_.emplace(bits, node);
    return node;
}

ValuePtr IsothermRowMaker::row(std::string_view record, double moisture) {
    // The record id and the times differ from row to row; readings repeat in a long test.
    constexpr std::size_t kFirstRepeating = 3;
    return makeRow(record, moisture, [this](double v, std::size_t position) {
        return position >= kFirstRepeating ? shared(v) : fieldValue(v);
    });
}

ValuePtr ImportManualData(const std::vector<double>& aw, const std::vector<double>& wc,
                          double temperature, bool useDDI, bool useAdsorption,
                          const std::vector<double>& times, const std::vector<double>& weights) {
    if (wc.size() != aw.size() || (!times.empty() && times.size() != aw.size()) ||
        (!weights.empty() && weights.size() != aw.size()))
        throw IsothermFileError("Invalid data: Uneven amount of data!");
    Value::List rows;
    rows.reserve(aw.size());
    for (std::size_t i = 0; i < aw.size(); ++i) {
        Value::List row(isorow::size);
        for (auto& cell : row) cell = Value::none();
        if (!times.empty()) row[isorow::timestamp] = Value::real(times[i]);
        row[isorow::aw] = Value::real(aw[i]);
        if (!weights.empty()) row[isorow::weight] = Value::real(weights[i]);
        row[isorow::temperature] = Value::real(temperature);
        row[isorow::dataType] = Value::integer(useDDI ? 3 : 4);
        row[isorow::method] = Value::real(useDDI ? 0.0 : 1.0);
        row[isorow::sorption] = Value::real(useAdsorption ? 1.0 : 0.0);
        row[isorow::moisture] = Value::real(wc[i]);
        rows.push_back(Value::list(std::move(row)));
    }
    return Value::list(std::move(rows));
}

std::optional<double> rowNumber(const Value::List& row, std::size_t pos) {
    if (pos < row.size() && row[pos] && row[pos]->isNumber()) return row[pos]->asDouble();
    return std::nullopt;
}

bool isFittedRow(const Value& row) {
    if (!row.isSequence()) return false;
    const auto& cells = row.items();
    if (rowNumber(cells, isorow::method) != 1.0) return true;
    auto type = rowNumber(cells, isorow::dataType);
    return type == 4.0 || type == 6.0;
}

ModelResults fitIsothermRows(const Value::List& rows, bool runBET) {
    return fitIsothermRows(IsothermRowSequence{rows.size(), [&](std::size_t i) { return rows[i]; }},
                           runBET);
}

ModelResults fitIsothermRows(const IsothermRowSequence& rows, bool runBET) {
    std::vector<double> aw, wc;
    for (std::size_t i = 0; i < rows.count; ++i) {
        const ValuePtr row = rows.at(i);
        if (!row || !row->isSequence()) throw IsothermFileError("Invalid isotherm row.");
        if (!isFittedRow(*row)) continue;
        aw.push_back(numberAt(row->items(), isorow::aw));
        wc.push_back(twoDecimals(numberAt(row->items(), isorow::moisture)));
    }
    return CalculateModels(aw, wc, runBET);
}

}  // namespace hyx
