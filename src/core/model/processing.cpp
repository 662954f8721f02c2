/*
 * Turns a test document's record lines into parallel numeric columns, derives moisture content and
 * percent weight change from them, and carries the moisture settings between the document and the
 * Configure dialog's fields. An analysis checks the document's entries, reads the settings, parses
 * the records, may put a row for the initial weight in front, and then computes moisture and
 * weight change, so both computations see that extra row. The columns share one length and are
 * indexed by row. On the dialog side a choice is filled leniently from a document, validated as
 * typed text, and written back after it has passed.
 */
#include "model/processing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <system_error>
#include <thread>

#include "support/log.h"

namespace hyx {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An absent key and a stored null both give nullopt; a value of another type throws, with the
// caller's wording and the key in the message.
std::optional<double> optionalNumber(const Value& doc, std::string_view key,
                                     std::string_view what) {
    ValuePtr v = doc.get(key);
    if (!v || v->isNone()) return std::nullopt;
    if (!v->isNumber()) {
        throw ProcessingError("The test's " + std::string(what) + " (" + std::string(key) +
                              ") is not a number.");
    }
    return v->asDouble();
}

// Python's repr of a float: shortest round-trip digits, always with a "." or exponent.
std::string floatText(double v) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, p);
    // Whole numbers come out of to_chars without a point, so 5 becomes "5.0". The "n" in the
    // search set leaves "inf" and "nan" without a suffix.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

// A typed number as the dialog's number fields accept it (blanks around it allowed).
std::optional<double> parseTyped(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // from_chars accepts a leading minus but not a plus, so the plus is dropped here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must use up the whole text: "12mg" stops at the "m" and is refused, and so is a
    // value out of double's range.
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Uses the same blanks as parseTyped, so a text that is blank here is one parseTyped would reduce
// to nothing. Empty text counts as blank.
bool isBlank(std::string_view s) {
    return s.find_first_not_of(" \t") == std::string_view::npos;
}

constexpr std::size_t kFieldMaxChars = 10;
constexpr const char* kEnterValue = "Please enter a value!";
constexpr const char* kInvalidEntry = "Invalid entry!";

// A number of 0 or more; empty allowed when optional. Returns a message or empty text.
// The standard complaint about a number field, or empty text when the field is acceptable;
// the caller names the field.
std::string checkNumberField(const std::string& text, bool optional) {
    if (isBlank(text)) return optional ? std::string{} : kEnterValue;
    if (text.size() > kFieldMaxChars) return kInvalidEntry;
    auto v = parseTyped(text);
    // Not-finite values would make the test file unreadable once saved.
    if (!v || !std::isfinite(*v) || *v < 0) return kInvalidEntry;
    return {};
}

std::string withField(const std::string& complaint, const std::string& detail) {
    return complaint + "\n" + detail;
}

}  // namespace

void RecordColumns::reserve(std::size_t n) {
    indices.reserve(n);
    timestamps.reserve(n);
    record_types.reserve(n);
    aws.reserve(n);
    mpas.reserve(n);
    Tsamples.reserve(n);
    pump_durations.reserve(n);
    weights.reserve(n);
    stageIndices.reserve(n);
    wtchange_rates.reserve(n);
    methods.reserve(n);
    sensor_types.reserve(n);
    sorption_types.reserve(n);
    flags.reserve(n);
}

// The logarithm makes the result 0 at a water activity of 1 and negative below it: 0.5 at 27
// degrees gives 8.3143 * 300 / 18 * ln 0.5, about -96.05. An activity of 0 gives minus infinity
// and a negative one NaN, with no exception.
double waterPotential(double aw, double tempC) {
    return 8.3143 * (tempC + 273.0) / 18.0 * std::log(aw);
}

namespace {

// Gives the columns their final length before parsing starts. The threads then write to separate
// elements and no vector reallocates under them; a column left out here would be written out of
// bounds by setRecord.
void resizeColumns(RecordColumns& c, std::size_t n) {
    c.indices.resize(n);
    c.timestamps.resize(n);
    c.record_types.resize(n);
    c.aws.resize(n);
    c.mpas.resize(n);
    c.Tsamples.resize(n);
    c.pump_durations.resize(n);
    c.weights.resize(n);
    c.stageIndices.resize(n);
    c.wtchange_rates.resize(n);
    c.methods.resize(n);
    c.sensor_types.resize(n);
    c.sorption_types.resize(n);
    c.flags.resize(n);
}

// Writes row i of the columns and touches no other row, which lets parseRecords call it from
// several threads. The columns must already be longer than i.
void setRecord(RecordColumns& c, std::size_t i, const Record& r) {
    c.indices[i] = static_cast<std::int32_t>(r.rid);
    c.timestamps[i] = r.timestamp;
    c.record_types[i] = static_cast<std::int32_t>(r.Type);
    // The first reading is taken before the chamber has settled; its water activity is unused.
    c.aws[i] = i == 0 ? kNaN : r.aw;
    c.mpas[i] = i == 0 ? kNaN : waterPotential(r.aw, r.Tsample);
    c.Tsamples[i] = r.Tsample;
    c.pump_durations[i] = r.duration;
    c.weights[i] = r.weight;
    c.stageIndices[i] = static_cast<std::int32_t>(r.Stage);
    c.wtchange_rates[i] = r.wtchange_rate;
    c.methods[i] = static_cast<std::int32_t>(r.Method);
    c.sensor_types[i] = static_cast<std::int32_t>(r.Sensor);
    c.sorption_types[i] = static_cast<std::int32_t>(r.Sorption);
    c.flags[i] = static_cast<std::int32_t>(r.Flags);
}

// Parses n record lines (lineAt(i) gives line i or throws) into columns. Long tests are split
// into ranges parsed on a few threads; a failure is the one of the first bad record, as when
// the lines are parsed in order.
template <typename LineAt>
RecordColumns parseRecords(std::size_t n, const LineAt& lineAt) {
    // Allocated in full on the calling thread; the workers share it by reference and fill disjoint
    // index ranges. They also call lineAt at the same time, so lineAt may only read what it
    // shares.
    RecordColumns c;
    resizeColumns(c, n);
    // A bad line throws out of the loop, so the rest of that range is not parsed and the exception
    // belongs to the range's first bad record.
    auto parseRange = [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) setRecord(c, i, parseRecord(lineAt(i), i));
    };
    constexpr std::size_t kRecordsPerThread = 50000;
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. Up to
    // 49999 records stay on the calling thread; 120000 records give 120000 / 50000 + 1 = 3 threads
    // if the machine has them.
    const std::size_t threads = std::min<std::size_t>(
        {4, std::max(1u, std::thread::hardware_concurrency()), n / kRecordsPerThread + 1});
    if (threads <= 1) {
        parseRange(0, n);
        return c;
    }
    // One slot per range, so the workers can store their failures without a lock.
    std::vector<std::exception_ptr> failures(threads);
    std::vector<std::thread> pool;
    // Rounded up so that the ranges cover the remainder. 100001 records on 3 threads give a step
    // of 33334, and the last range, 66668 to 100002, is cut to 100001 by the min with n.
    const std::size_t step = (n + threads - 1) / threads;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back([&, t] {
            // An exception that left a thread's function would end the process, so it is kept for
            // the calling thread to rethrow.
            try {
                parseRange(std::min(n, t * step), std::min(n, (t + 1) * step));
            } catch (...) {
                failures[t] = std::current_exception();
            }
        });
    // The calling thread takes the first range itself. Its exception is held back too, because
    // destroying the pool with threads still joinable would terminate the program.
    try {
        parseRange(0, std::min(n, step));
    } catch (...) {
        failures[0] = std::current_exception();
    }
    // Both the columns and the failure slots may be read only after the workers have finished.
    for (auto& th : pool) th.join();
    // Slots are in range order, so the first one filled holds the failure with the lowest record
    // index, even if a later range failed sooner.
    for (const auto& f : failures)
        if (f) std::rethrow_exception(f);
    return c;
}

}  // namespace

// The views must stay valid until this returns. The result holds numbers only, so the texts may be
// freed afterwards.
RecordColumns processData(const std::vector<std::string_view>& lines) {
    return parseRecords(lines.size(), [&](std::size_t i) { return lines[i]; });
}

RecordColumns processData(const Value& data) {
    if (!data.isSequence()) {
        throw ProcessingError("The test's records are not a list (found " +
                              std::string(data.kindName()) + ").");
    }
    const auto& items = data.items();
    // The type check sits in the accessor, so a non-text item fails in record order together with
    // unparsable lines. Messages count records from 1.
    return parseRecords(items.size(), [&](std::size_t i) -> std::string_view {
        const Value* item = items[i].get();
        if (!item || !item->isText()) {
            throw ProcessingError("Record " + std::to_string(i + 1) +
                                  " cannot be read: it is not a text.");
        }
        return item->asText();
    });
}

// The dry weight is settled first, then the three lists are derived from it row by row. A zero
// weight or zero dry weight is not caught: the division yields infinity or NaN, which stays in the
// list.
WaterContent calculateWaterContent(const std::vector<double>& weights, std::string_view basis,
                                   std::optional<double> dry_weight,
                                   std::optional<double> init_mc_percent) {
    WaterContent r;
    if (init_mc_percent) {
        double mcWet = *init_mc_percent;
        // Converts water per dry matter to water per total weight, since the next step takes a
        // share of the whole first weight. With 25 % on a dry basis and a first weight of 500,
        // mcWet is 2500 / 125 = 20 and the dry weight 500 - 100 = 400; the 100 of water over 400
        // is the 25 % entered.
        if (mcWet != 0 && basis == kDryBasis) mcWet = 100.0 * mcWet / (100.0 + mcWet);
        // Without a first weight no dry weight can be derived, so the result stays without values.
        if (weights.empty()) return r;
        const double w0 = weights.front();
        r.dryWeight = w0 - mcWet * w0 / 100.0;
    } else if (dry_weight) {
        r.dryWeight = *dry_weight;
    } else {
        logPrint("Missing dry weight and initial moisture content!");
        return r;
    }
    const double dw = *r.dryWeight;
    const std::size_t n = weights.size();
    r.wet_mc_percent.resize(n);
    r.dry_mc_percent.resize(n);
    r.dry_m.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double water = weights[i] - dw;
        r.wet_mc_percent[i] = 100.0 * water / weights[i];
        r.dry_mc_percent[i] = 100.0 * water / dw;
        r.dry_m[i] = water / dw;
    }
    return r;
}

// Strict counterpart of configureChoiceFromDocument: a value of the wrong type throws here instead
// of being passed over. Keys that are absent or null leave the defaults of MoistureSettings.
MoistureSettings readMoistureSettings(const Value& doc) {
    MoistureSettings s;
    if (ValuePtr b = doc.get("basis"); b && !b->isNone()) {
        if (b->isText()) {
            s.basis = b->asText();
        } else if (b->kind() == Kind::Int || b->kind() == Kind::Bool) {
            // Older files hold the basis as an index: 0 wet, 1 dry.
            s.basis = std::string(b->asInt() == 1 ? kDryBasis : kWetBasis);
        } else {
            throw ProcessingError("The test's moisture basis (basis) is not a text.");
        }
    }
    s.init_mc_percent = optionalNumber(doc, "init_mc_percent", "initial moisture content");
    s.dry_weight = optionalNumber(doc, "dry_weight", "dry weight");
    if (ValuePtr t = doc.get("refWeightType"); t && !t->isNone()) {
        if (!t->isText()) {
            throw ProcessingError(
                "The test's reference weight type (refWeightType) is not a text.");
        }
        s.refWeightType = t->asText();
    }
    s.refWeightVal = optionalNumber(doc, "refWeightVal", "custom reference weight");
    s.wet_mc_percent_offset =
        optionalNumber(doc, "wet_mc_percent_offset", "moisture offset").value_or(0.0);
    s.init_wt = optionalNumber(doc, "init_wt", "initial weight");
    return s;
}

std::vector<double> calculateWeightChange(const std::vector<double>& weights,
                                          const std::vector<std::int32_t>& stageIndices,
                                          const MoistureSettings& settings) {
    const std::size_t n = weights.size();
    std::vector<double> out(n);
    // Must come before the uses of weights[0]. It also means that a missing custom reference is
    // not reported for a test without rows.
    if (n == 0) return out;
    auto pct = [](double w, double ref) { return 100.0 * (w - ref) / ref; };
    const std::string& type = settings.refWeightType;
    // The reference moves to the current row whenever the stage index differs from the row before,
    // so a stage's first row shows 0. Weights 100, 90, 80, 72 in stages 0, 0, 1, 1 give 0, -10, 0,
    // -10. Rows beyond the end of stageIndices keep the last reference.
    if (type == kRefBeginningStageWeight) {
        double ref = weights[0];
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0 && i < stageIndices.size() && stageIndices[i] != stageIndices[i - 1]) {
                ref = weights[i];
            }
            out[i] = pct(weights[i], ref);
        }
        return out;
    }
    double ref;
    if (type == kRefInitialWeight) {
        ref = settings.init_wt.value_or(weights[0]);
    } else if (type == kRefMinimumWeight) {
        // NaN marks that no minimum has been found yet. NaN weights are skipped; if there is
        // nothing else, the reference stays NaN and so do the results.
        ref = kNaN;
        for (double w : weights) {
            if (!std::isnan(w) && (std::isnan(ref) || w < ref)) ref = w;
        }
    } else {
        if (!settings.refWeightVal) {
            throw ProcessingError("The custom reference weight is missing. Enter it in Configure.");
        }
        ref = *settings.refWeightVal;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = pct(weights[i], ref);
    return out;
}

std::optional<double> ProcessedData::moistureAt(std::size_t row) const {
    if (!water.hasValues()) return std::nullopt;
    // A missing basis selects the dry-basis list, as does any text other than the wet one.
    const auto& v = settings.basis && *settings.basis == kWetBasis ? water.wet_mc_percent
                                                                   : water.dry_mc_percent;
    if (row >= v.size()) return std::nullopt;
    return v[row];
}

namespace {

constexpr double kNoReading = std::numeric_limits<double>::quiet_NaN();

// The value is taken by copy, so a caller may pass the vector's own front element although the
// insertion moves it.
template <typename T>
void prepend(std::vector<T>& v, T value) {
    v.insert(v.begin(), value);
}

// Puts a row for the start of the test before the first record. The columns must not be empty,
// since the new row is built from their front elements, and every column must get an element or
// the rows would no longer line up.
void insertInitialWeightRow(RecordColumns& c, double initWt) {
    const std::int32_t rid = c.indices.front() - 1;
    // Goes back from the first reading by the time already elapsed: a timestamp of 1000 with a
    // duration of 30 gives a start of 970.
    const auto start = static_cast<std::int64_t>(static_cast<double>(c.timestamps.front()) -
                                                 c.pump_durations.front());
    prepend(c.indices, rid);
    prepend(c.timestamps, start);
    prepend(c.record_types, c.record_types.front());
    // Nothing was measured at the test's start: no water activity, no water potential.
    prepend(c.aws, kNoReading);
    prepend(c.mpas, kNoReading);
    prepend(c.Tsamples, c.Tsamples.front());
    prepend(c.pump_durations, 0.0);
    prepend(c.weights, initWt);
    prepend(c.stageIndices, std::int32_t{0});
    prepend(c.wtchange_rates, 0.0);
    prepend(c.methods, c.methods.front());
    prepend(c.sensor_types, c.sensor_types.front());
    prepend(c.sorption_types, c.sorption_types.front());
    prepend(c.flags, c.flags.front());
}

}  // namespace

namespace {

// parse: gives the columns of records read apart from the document; null: the document's own.
ProcessedData analyze(const Value& filedata, const std::function<RecordColumns()>* parse) {
    if (filedata.kind() != Kind::Map) {
        throw ProcessingError("The file does not hold a test document.");
    }
    // Checked before any parsing, so an incomplete document fails before the cost of reading its
    // records. It also ensures that the data pointer fetched below is not null.
    for (std::string_view key : {"data", "basis", "init_mc_percent", "dry_weight", "dtype"}) {
        if (!filedata.get(key)) {
            throw ProcessingError("The test cannot be processed: its '" + std::string(key) +
                                  "' entry is missing.");
        }
    }
    ProcessedData out;
    out.settings = readMoistureSettings(filedata);
    ValuePtr data = filedata.get("data");
    // The callback takes precedence over the document's own data entry. When there is no callback
    // and that entry is a stored null, the columns stay empty.
    if (parse)
        out.columns = (*parse)();
    else if (!data->isNone())
        out.columns = processData(*data);
    auto& c = out.columns;
    // The row is added only where it serves as the reference. The size test protects the front()
    // calls in insertInitialWeightRow.
    if (c.size() > 0 && out.settings.refWeightType == kRefInitialWeight && out.settings.init_wt) {
        insertInitialWeightRow(c, *out.settings.init_wt);
        out.hasInitialWeightRow = true;
    }
    // Runs after the row is inserted, so an initial moisture content is applied to the initial
    // weight rather than to the first recorded weight.
    out.water = calculateWaterContent(c.weights, out.settings.basis.value_or(std::string{}),
                                      out.settings.dry_weight, out.settings.init_mc_percent);
    if (!out.water.wet_mc_percent.empty()) {
        logPrint("applying offset!!!");
        // The offset is subtracted from the wet-basis list alone; the dry weight and the dry-basis
        // lists keep their computed values.
        if (out.settings.wet_mc_percent_offset != 0) {
            for (double& v : out.water.wet_mc_percent) v -= out.settings.wet_mc_percent_offset;
        }
    } else {
        logPrint("offset not applied!!!");
    }
    // With the initial-weight row in place, row 0 is compared with itself and shows 0, unless that
    // weight is 0.
    out.weightChange = calculateWeightChange(c.weights, c.stageIndices, out.settings);
    return out;
}

}  // namespace

ProcessedData analyzeFileData(const Value& filedata) {
    return analyze(filedata, nullptr);
}

ProcessedData analyzeFileData(const Value& filedata,
                              const std::function<RecordColumns()>& parseRecords) {
    // Passing the address avoids copying the callback; it is called before this returns and not
    // kept.
    return analyze(filedata, &parseRecords);
}

// A value of an unexpected type or an unknown choice is passed over and the field keeps its
// default, so the dialog can open on a document that analyzeFileData would refuse.
ConfigureChoice configureChoiceFromDocument(const Value* doc) {
    ConfigureChoice c;
    if (!doc || doc->kind() != Kind::Map) return c;
    auto textOf = [&](std::string_view key) -> std::optional<std::string> {
        ValuePtr v = doc->get(key);
        if (v && v->isText()) return v->asText();
        return std::nullopt;
    };
    auto numberOf = [&](std::string_view key) -> std::optional<double> {
        ValuePtr v = doc->get(key);
        if (v && v->isNumber()) return v->asDouble();
        return std::nullopt;
    };
    if (auto b = textOf("basis"); b && (*b == kWetBasis || *b == kDryBasis)) {
        c.basis = *b;
    } else if (ValuePtr bi = doc->get("basis"); bi && bi->kind() == Kind::Int) {
        c.basis = std::string(bi->asInt() == 1 ? kDryBasis : kWetBasis);
    }
    if (auto t = textOf("refWeightType");
        t && (*t == kRefInitialWeight || *t == kRefMinimumWeight ||
              *t == kRefBeginningStageWeight || *t == kRefCustom)) {
        c.refWeightType = *t;
    }
    // Filled whatever the reference type is, so a stored value is there if the user switches to
    // the custom reference.
    if (auto v = numberOf("refWeightVal")) c.refWeightText = floatText(*v);
    // An initial moisture content of 0 is a setting like any other (the dry weight is then
    // the first weight); it comes first, as in the calculation.
    if (auto mc = numberOf("init_mc_percent"); mc && *mc >= 0) {
        c.moistureText = floatText(*mc);
        c.dryWeightChosen = false;
    } else if (auto dw = numberOf("dry_weight"); dw && *dw >= 0) {
        c.moistureText = floatText(*dw);
        c.dryWeightChosen = true;
    }
    return c;
}

// Stops at the first complaint, in the order basis, moisture field, reference type, reference
// value.
std::string validateConfigureChoice(const ConfigureChoice& choice) {
    if (choice.basis != kWetBasis && choice.basis != kDryBasis)
        return withField(kInvalidEntry, "The basis must be Dry Basis or Wet Basis.");
    const char* field = choice.dryWeightChosen ? "Dry Weight" : "Initial Moisture Content";
    // Has to come before the wet-basis limit below, which dereferences parseTyped's result: a text
    // that passes here and is not blank is known to parse. On a dry basis 100 or more is accepted,
    // since water can outweigh dry matter.
    if (auto m = checkNumberField(choice.moistureText, true); !m.empty())
        return withField(m, std::string(field) + " must be a number of 0 or more.");
    // On a wet basis the water is part of the sample's weight: 100 % or more would leave no
    // dry matter (the grid would show moisture rising as the sample dries).
    if (!choice.dryWeightChosen && choice.basis == kWetBasis && !isBlank(choice.moistureText) &&
        *parseTyped(choice.moistureText) >= 100.0)
        return withField(kInvalidEntry,
                         "Initial Moisture Content on a wet basis must be below 100 %.");
    const std::string& t = choice.refWeightType;
    if (t != kRefInitialWeight && t != kRefMinimumWeight && t != kRefBeginningStageWeight &&
        t != kRefCustom) {
        return withField(kInvalidEntry, "The % Weight Change Reference is not one of the choices.");
    }
    // The reference text is ignored for the other types, so leftover text there does not block the
    // choice.
    if (t == kRefCustom) {
        if (auto m = checkNumberField(choice.refWeightText, false); !m.empty())
            return withField(m,
                             "The Custom % Weight Change Reference must be a weight of 0 mg "
                             "or more.");
    }
    return {};
}

void storeConfigureChoice(Value& doc, const ConfigureChoice& choice) {
    if (doc.kind() != Kind::Map) throw ProcessingError("The file does not hold a test document.");
    // Both refusals come before the first setter, which is what keeps a rejected choice from
    // changing the document in part.
    if (auto msg = validateConfigureChoice(choice); !msg.empty()) throw ProcessingError(msg);
    setDirty(doc, true);
    setBasis(doc, choice.basis == kDryBasis ? Basis::Dry : Basis::Wet);
    setRefWeightType(doc, choice.refWeightType);
    setRefWeightVal(
        doc, choice.refWeightType == kRefCustom ? parseTyped(choice.refWeightText) : std::nullopt);
    // Both entries are cleared before one is set. A moisture content left from earlier would
    // override a newly entered dry weight in calculateWaterContent. A blank field leaves both
    // cleared.
    setDryWeight(doc, std::nullopt);
    setInitMcPercent(doc, std::nullopt);
    const std::optional<double> number =
        isBlank(choice.moistureText) ? std::nullopt : parseTyped(choice.moistureText);
    if (choice.dryWeightChosen) {
        setDryWeight(doc, number);
    } else {
        setInitMcPercent(doc, number);
    }
}

}  // namespace hyx
