/*
 * Turns open documents into the grid's table and the chart's series. buildTableAndSeries chooses
 * the documents, and buildDocument sends each one by its key either to the test path, which
 * analyses the data and fills whole columns, or to the isotherm path, which works row by row.
 * Isotherms whose first row has no record id go to a separate builder for manual data. Hidden rows
 * stay in the table with their mark set but are left out of the series, so a position in a series
 * is not a table row number. In the series NaN stands for a gap, while isotherm table cells use
 * null.
 */
#include "model/series_builder.h"

#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <unordered_set>

#include "model/processing.h"
#include "model/quantities.h"
#include "model/records.h"

namespace hyx {

namespace {

// NaN compares false with everything, so tests such as awv < 0.5 also turn away rows without a
// reading. To find a gap, use std::isnan and not ==.
constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

// Positions in an isotherm row: the 19 record fields, then the moisture content.
namespace pos {
// These positions count from 0, one less than the field numbers of a record line: water activity
// is field 4 and sits at 3. Moisture is the twentieth value, so a row needs 20 values.
constexpr std::size_t rid = 0, timestamp = 1, aw = 3, weight = 4, temperature = 7, dataType = 8,
                      method = 9, sorption = 10, stage = 11, sensor = 12, flags = 13, moisture = 19;
}

// buildTest uses only the length of this list, to reserve space; its add calls set the real order.
// Both must match the label order of genTableLabels, which drops Dlp, Gab and Bet for a test.
constexpr Column kTestColumns[] = {
    Column::Mark,           Column::Record,        Column::DateTime,
    Column::CumulativeTime, Column::WaterActivity, Column::WaterPotential,
    Column::Weight,         Column::WeightChange,  Column::MoistureContent,
    Column::Temperature,    Column::DataType,      Column::Method,
    Column::Sorption,       Column::Stage,         Column::Sensor,
    Column::Flags,          Column::DmDt};

// The order follows the Column enum without WeightChange and DmDt. genTableLabels skips the same
// two for an isotherm; if the two differed, labels would stand over the wrong columns.
constexpr Column kIsothermColumns[] = {Column::Mark,          Column::Record,
                                       Column::DateTime,      Column::CumulativeTime,
                                       Column::WaterActivity, Column::WaterPotential,
                                       Column::Weight,        Column::MoistureContent,
                                       Column::Temperature,   Column::DataType,
                                       Column::Method,        Column::Sorption,
                                       Column::Stage,         Column::Sensor,
                                       Column::Flags,         Column::Dlp,
                                       Column::Gab,           Column::Bet};

// The table of a document, with direct access to its columns by identity.
class TableBuilder {
public:
    template <std::size_t N>
    TableBuilder(const Column (&ids)[N], std::size_t rows) {
        // Columns that are not in the list keep -1, since the table holds no column for them.
        index_.fill(-1);
        for (Column id : ids) {
            index_[static_cast<std::size_t>(id)] = static_cast<int>(rows_.columns.size());
            rows_.columns.push_back(TableColumn::forColumn(id));
            rows_.columns.back().values.reserve(rows);
        }
    }
    // The id must be one given to the constructor, because there is no check for the -1 of an
    // absent column.
    TableColumn& operator[](Column id) {
        return rows_.columns[static_cast<std::size_t>(index_[static_cast<std::size_t>(id)])];
    }
    // Moves the table out, so it must be the last call on the builder.
    TableRows take() { return std::move(rows_); }

private:
    TableRows rows_;
    std::array<int, static_cast<std::size_t>(Column::Other) + 1> index_;
};

// Decides whether a test row is a point on an isotherm axis. For DVS only equilibration points
// count, so type 4 is kept and type 5 is dropped; for other methods everything but the pre-test is
// kept.
bool keepForIsothermAxis(std::int64_t method, std::int64_t type) {
    // Rows of a method other than DDI or DVS are kept as DDI rows.
    if (method == 1) return type == kTypeEquilibrationPoint;
    return type != kTypePreTest;
}

template <typename T>
std::vector<double> toDoubles(const std::vector<T>& v) {
    return std::vector<double>(v.begin(), v.end());
}

// Gives the values of the chosen rows in the order of the row list. Each row number must be a
// valid index into v.
std::vector<double> pick(const std::vector<double>& v, const std::vector<std::uint32_t>& rows) {
    std::vector<double> out(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) out[k] = v[rows[k]];
    return out;
}

// A negative weight is not drawn, while zero is. NaN fails the comparison and is passed on
// unchanged, so it stays a gap.
double weightForChart(double w) {
    return w < 0 ? kGap : w;
}

// Missing, null and empty data all give a null pointer, meaning there is nothing to show, whereas
// data of the wrong kind throws. The pointer leads into the document's list, so filedata must stay
// alive and unchanged while it is used.
const Value::List* documentRows(const Value& filedata) {
    if (filedata.kind() != Kind::Map) throw ProcessingError("The document is not a map of values");
    ValuePtr data = filedata.get("data");
    if (!data || data->isNone()) return nullptr;
    if (!data->isSequence()) throw ProcessingError("The document's data is not a list");
    // Because an empty list also becomes null, callers may read rows[0] without testing the size.
    return data->items().empty() ? nullptr : &data->items();
}

// The rows of an isotherm document, each checked to be a list; null when there are none.
const Value::List* isothermRows(const Value& filedata) {
    const Value::List* rows = documentRows(filedata);
    if (!rows) return nullptr;
    for (std::size_t i = 0; i < rows->size(); ++i)
        if (!(*rows)[i] || !(*rows)[i]->isSequence())
            throw ProcessingError("Isotherm row " + std::to_string(i) + " is not a list");
    return rows;
}

// A number of an isotherm row; null and the empty text are absent.
std::optional<double> cellValue(const Value::List& row, std::size_t p, std::size_t rowIndex) {
    // The length is checked when a position is read, not in advance. Both isotherm builders read
    // the moisture at position 19 for each row, so a row of 19 values ends up here.
    if (p >= row.size() || !row[p])
        throw ProcessingError("Isotherm row " + std::to_string(rowIndex) + " has " +
                              std::to_string(row.size()) + " values instead of 20");
    const Value& v = *row[p];
    if (v.isNone()) return std::nullopt;
    if (v.isNumber()) return v.asDouble();
    if (v.isText()) {
        const std::string& s = v.asText();
        if (s.empty()) return std::nullopt;
        double d = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        // The whole text must be a number: "0.35" is accepted, but "0.35 g" falls through to the
        // error below.
        if (ec == std::errc{} && end == s.data() + s.size()) return d;
    }
    throw ProcessingError("Isotherm row " + std::to_string(rowIndex) + ": value " +
                          std::to_string(p) + " is not a number");
}

// A model-value list of an isotherm document (numeric array or list), as 32-bit floats.
std::optional<std::vector<double>> modelValues(const Value& filedata, std::string_view key) {
    // An absent list and an empty one are kept apart. With nullopt the builders leave the model's
    // series out of the map; with an empty list the series is there but holds only gaps.
    ValuePtr v = filedata.get(key);
    if (!v || v->isNone()) return std::nullopt;
    std::vector<double> out;
    if (v->kind() == Kind::NumArray) {
        out = v->numeric().toDoubles();
    } else if (v->isSequence()) {
        for (const auto& item : v->items()) {
            if (!item || !item->isNumber())
                throw ProcessingError("The isotherm's '" + std::string(key) +
                                      "' values are not numbers");
            out.push_back(item->asDouble());
        }
    } else {
        throw ProcessingError("The isotherm's '" + std::string(key) + "' values are not a list");
    }
    // The detour through float drops the digits a 32-bit value cannot hold: 0.1 becomes about
    // 0.100000001.
    for (double& d : out) d = static_cast<float>(d);
    return out;
}

// Reads the next value of a model list in order; a gap once the list is used up.
struct ModelCursor {
    // This is a reference, so the list must outlive the cursor; the builders keep both as locals,
    // with the list declared first. take() moves on by one value per call, while at() reads by row
    // number and leaves the cursor where it is.
    const std::optional<std::vector<double>>& values;
    std::size_t next = 0;
    double take() { return values && next < values->size() ? (*values)[next++] : kGap; }
    double at(std::size_t i) const { return values && i < values->size() ? (*values)[i] : kGap; }
};

std::optional<double> gapToNull(double v) {
    if (std::isnan(v)) return std::nullopt;
    return v;
}

// An absent code becomes -1, which equals none of the codes tested here. Such a row therefore
// counts neither as DVS nor as the end of a step.
std::int64_t codeOf(std::optional<double> v) {
    return v ? truncToInt64(*v, -1) : -1;
}

// Chart series of an isotherm document, filled row by row for the rows that are drawn.
struct IsothermSeries {
    // Each visible row adds one entry to every list that is in use, so the same position means the
    // same row in all of them. With manual data, weight and ctimes may stay empty and timestamps
    // does.
    std::vector<double> aw, mpa, weight, mc, dlp, gab, bet, ctimes, timestamps;
};

}  // namespace

// Returns null for a key that has no series. The pointer leads into the map and is good only while
// that entry exists.
const std::vector<double>* SeriesMap::find(std::string_view key) const {
    auto it = series.find(key);
    return it == series.end() ? nullptr : &it->second;
}

namespace {

// A column's values as doubles; the column itself is given up (a long test's columns are
// large, and each is needed once).
template <typename T>
std::vector<double> takeDoubles(std::vector<T>& v) {
    std::vector<double> out = toDoubles(v);
    // Swapping with an empty vector gives the memory back at once; clear() would keep the
    // capacity, and the source and its copy would both stay in memory.
    std::vector<T>().swap(v);
    return out;
}

template <typename T>
void release(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

// The table of a processed test and, when seriesView is given, its chart series as that view
// draws them. The processed data is used up as the table is filled.
PlotAndTable buildTest(ProcessedData pd, const ViewState* seriesView, const HiddenRecords& hidden) {
    RecordColumns& c = pd.columns;
    const std::size_t n = c.size();

    // Rows drawn in the chart: not hidden, and on an isotherm axis only the isotherm's rows.
    const bool prune = seriesView && seriesView->isothermAxis();
    std::vector<std::uint8_t> isHidden(n, 0);
    std::vector<std::uint32_t> drawn;
    if (seriesView) drawn.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Hiding goes by the record's index from the data, not by the loop position i.
        isHidden[i] = !hidden.empty() && hidden.count(c.indices[i]) != 0;
        if (!seriesView) continue;
        // The initial-weight row has no water activity: it is no point of an isotherm axis.
        const bool initialRow = i == 0 && pd.hasInitialWeightRow;
        if (!isHidden[i] &&
            (!prune || (!initialRow && keepForIsothermAxis(c.methods[i], c.record_types[i]))))
            drawn.push_back(static_cast<std::uint32_t>(i));
    }

    // Columns are filled one at a time: cheap streaming loops even for 100,000 rows.
    const double start = static_cast<double>(c.timestamps[0]);
    std::vector<double> hours(n), rates(n), timestamps = takeDoubles(c.timestamps);
    release(c.pump_durations);
    for (std::size_t i = 0; i < n; ++i) {
        // Seconds since the first row become hours: a row 5400 seconds later gets 1.5.
        hours[i] = (timestamps[i] - start) / 3600.0;
        rates[i] = std::fabs(c.wtchange_rates[i]);
    }
    release(c.wtchange_rates);
    std::vector<double> moisture;
    std::vector<std::uint8_t> moistureNulls;
    if (pd.water.hasValues()) {
        // Any basis other than the wet one uses the dry figures, the same choice moistureLabel
        // makes, so the column and its label agree.
        moisture = std::move(pd.settings.basis == std::string(kWetBasis) ? pd.water.wet_mc_percent
                                                                         : pd.water.dry_mc_percent);
        moisture.resize(n, 0.0);
    } else {
        // Without moisture values the column still needs n entries to line up with the others. The
        // zeros are placeholders, and each is marked null.
        moisture.assign(n, 0.0);
        moistureNulls.assign(n, 1);
    }
    release(pd.water.wet_mc_percent);
    release(pd.water.dry_mc_percent);
    release(pd.water.dry_m);

    PlotAndTable out;
    // The series are copied out here, before the table is filled, because the add calls below move
    // the same columns away. Building them later would read emptied vectors.
    if (seriesView) {
        const auto& axes = axisList();
        auto& s = out.series.series;
        const auto& weights = c.weights;
        // The row's weight decides, not the value being drawn. A weight change of -2.5 is drawn
        // when the weight is valid, but a negative weight leaves a gap in weight, weight change
        // and rate alike.
        auto gapNegative = [&](const std::vector<double>& v) {
            std::vector<double> r(drawn.size());
            for (std::size_t k = 0; k < drawn.size(); ++k)
                r[k] = weights[drawn[k]] < 0 ? kGap : v[drawn[k]];
            return r;
        };
        s[axes[WATERACT]] = pick(c.aws, drawn);
        s[axes[MPASCALS]] = pick(c.mpas, drawn);
        s[axes[WEIGHTMG]] = gapNegative(weights);
        s[axes[PERWTCHANGE]] = gapNegative(pd.weightChange);
        // When there is no moisture to draw the key is left out altogether, so SeriesMap::find
        // returns null for it.
        if (pd.hasMoistureSeries() && pd.water.hasValues()) s[axes[PERMC]] = pick(moisture, drawn);
        s[axes[PERDMDT]] = gapNegative(rates);
        s[std::string(kSeriesCtimes)] = pick(hours, drawn);
        s[std::string(kSeriesTimestamps)] = pick(timestamps, drawn);
        release(drawn);
    }

    std::vector<double> stages(n);
    // Stages are stored from 0 and shown from 1.
    for (std::size_t i = 0; i < n; ++i) stages[i] = static_cast<double>(c.stageIndices[i]) + 1;
    release(c.stageIndices);
    auto& cols = out.table.columns;
    cols.reserve(std::size(kTestColumns));
    auto add = [&](Column id, std::vector<double> values, std::vector<std::uint8_t> nulls = {}) {
        cols.push_back(TableColumn::forColumn(id));
        cols.back().values = std::move(values);
        cols.back().nulls = std::move(nulls);
    };
    add(Column::Mark, takeDoubles(isHidden));
    add(Column::Record, takeDoubles(c.indices));
    add(Column::DateTime, std::move(timestamps));
    add(Column::CumulativeTime, std::move(hours));
    // The initial-weight row's water activity and water potential cells are empty (no
    // reading), unlike a reading that could not be computed ("***").
    std::vector<std::uint8_t> noReading;
    if (pd.hasInitialWeightRow) {
        noReading.assign(n, 0);
        noReading[0] = 1;
    }
    // The marks are copied here and moved on the next line; the two calls cannot trade places
    // without trading the copy and the move as well. Without an initial-weight row the list is
    // empty, as for columns with no null marks.
    add(Column::WaterActivity, std::move(c.aws), noReading);
    add(Column::WaterPotential, std::move(c.mpas), std::move(noReading));
    add(Column::Weight, std::move(c.weights));
    add(Column::WeightChange, std::move(pd.weightChange));
    add(Column::MoistureContent, std::move(moisture), std::move(moistureNulls));
    add(Column::Temperature, std::move(c.Tsamples));
    add(Column::DataType, takeDoubles(c.record_types));
    add(Column::Method, takeDoubles(c.methods));
    add(Column::Sorption, takeDoubles(c.sorption_types));
    add(Column::Stage, std::move(stages));
    add(Column::Sensor, takeDoubles(c.sensor_types));
    add(Column::Flags, takeDoubles(c.flags));
    add(Column::DmDt, std::move(rates));
    return out;
}

}  // namespace

std::optional<PlotAndTable> genPlotAndTableData(const Value& filedata, const ViewState& view,
                                                const HiddenRecords& hidden) {
    // Only tests whether there are rows, so that an empty document returns nothing before the
    // analysis starts.
    if (!documentRows(filedata)) return std::nullopt;
    ProcessedData pd = analyzeFileData(filedata);
    if (pd.columns.size() == 0) return std::nullopt;
    return buildTest(std::move(pd), &view, hidden);
}

// Passing no view makes buildTest skip the series, so only the table is built. The processed data
// is moved in and used up.
std::optional<TableRows> genTableData(ProcessedData processed, const HiddenRecords& hidden) {
    if (processed.columns.size() == 0) return std::nullopt;
    return buildTest(std::move(processed), nullptr, hidden).table;
}

std::optional<PlotAndTable> genPlotAndTableDataForIsotherm(const Value& filedata,
                                                           const ViewState& view,
                                                           const HiddenRecords& hidden) {
    const Value::List* rowsPtr = isothermRows(filedata);
    if (!rowsPtr) return std::nullopt;
    const Value::List& rows = *rowsPtr;
    // The first row alone decides that the data is manual. A later row without a record id is
    // handled here: its Record cell is empty and it can never be hidden.
    if (!cellValue(rows[0]->items(), pos::rid, 0))
        return genPlotAndTableDataForIsothermManualData(filedata, view, hidden);

    const auto dlpValues = modelValues(filedata, "dlp");
    const auto gabValues = modelValues(filedata, "gab");
    const auto betValues = modelValues(filedata, "bet");
    ModelCursor dlpCursor{dlpValues}, gabCursor{gabValues}, betCursor{betValues};
    const bool isothermAxis = view.isothermAxis();
    const std::size_t n = rows.size();

    TableBuilder t(kIsothermColumns, n);
    IsothermSeries s;
    std::optional<double> firstTime;
    for (std::size_t i = 0; i < n; ++i) {
        const Value::List& row = rows[i]->items();
        auto cell = [&](std::size_t p) { return cellValue(row, p, i); };
        const auto rid = cell(pos::rid), ts = cell(pos::timestamp), aw = cell(pos::aw),
                   weight = cell(pos::weight), temp = cell(pos::temperature),
                   type = cell(pos::dataType), method = cell(pos::method),
                   moisture = cell(pos::moisture), stage = cell(pos::stage);
        // If the first row has no time, no row gets a cumulative time, because there is nothing to
        // measure from.
        if (i == 0) firstTime = ts;
        const double awv = aw.value_or(kGap);
        const double mpa = waterPotential(awv, temp.value_or(kGap));
        std::optional<double> hours;
        if (ts && firstTime) hours = (*ts - *firstTime) / 3600.0;
        const std::int64_t typeCode = codeOf(type), methodCode = codeOf(method);
        const bool endOfStep = typeCode == kTypeEquilibrationPoint || typeCode == kTypeEndpoint;

        double bet = kGap;
        // The BET list is read as holding values only for rows below a water activity of 0.5, and
        // for DVS only at the end of a step. With DDI rows at 0.2, 0.6 and 0.4 and the values 5
        // and 6, the rows get 5, a gap and 6.
        if (betValues && awv < 0.5) {
            if (methodCode != 1 || endOfStep) bet = betCursor.take();
        }
        double dlp = kGap, gab = kGap;
        bool drawn = true;  // false: gaps in every series for this row
        if (isothermAxis) {
            if (methodCode == 1) {
                if (endOfStep) {
                    // DVS values are used up in order, one per end of step. For rows of types 5,
                    // 4, 5 and 6 with the values 7 and 8, the second row gets 7, the fourth gets 8
                    // and the others have gaps.
                    dlp = dlpCursor.take();
                    gab = gabCursor.take();
                } else {
                    drawn = false;
                }
            } else {
                // For other methods the list is read by row number, one value per row, so rows
                // that are passed over do not shift the rest.
                dlp = dlpCursor.at(i);
                gab = gabCursor.at(i);
            }
        } else if (endOfStep) {
            // On the other axes the method does not matter: each row that ends a step takes the
            // next value.
            dlp = dlpCursor.take();
            gab = gabCursor.take();
        }

        const bool isHidden = rid && hidden.count(truncToInt64(*rid, -1)) != 0;
        t[Column::Mark].values.push_back(isHidden ? 1 : 0);
        t[Column::Record].push(rid);
        t[Column::DateTime].push(ts);
        t[Column::CumulativeTime].push(hours);
        t[Column::WaterActivity].push(aw);
        t[Column::WaterPotential].push(aw ? std::optional<double>(mpa) : std::nullopt);
        t[Column::Weight].push(weight);
        t[Column::MoistureContent].push(moisture);
        t[Column::Temperature].push(temp);
        t[Column::DataType].push(type);
        t[Column::Method].push(method);
        t[Column::Sorption].push(cell(pos::sorption));
        t[Column::Stage].push(stage ? std::optional<double>(*stage + 1) : std::nullopt);
        t[Column::Sensor].push(cell(pos::sensor));
        t[Column::Flags].push(cell(pos::flags));
        t[Column::Dlp].push(gapToNull(dlp));
        t[Column::Gab].push(gapToNull(gab));
        t[Column::Bet].push(gapToNull(bet));

        // The hidden row is left out only now, after the cursors have moved. Skipping it earlier
        // would hand its model values to the following rows.
        if (isHidden) continue;
        // A row that is not drawn still adds an entry to each list, which keeps all the series the
        // same length. Its model values are gaps already, so they need no test here.
        s.aw.push_back(drawn ? awv : kGap);
        s.mpa.push_back(drawn ? mpa : kGap);
        s.weight.push_back(drawn ? weightForChart(weight.value_or(kGap)) : kGap);
        s.mc.push_back(drawn ? moisture.value_or(kGap) : kGap);
        s.dlp.push_back(dlp);
        s.gab.push_back(gab);
        s.bet.push_back(bet);
        s.ctimes.push_back(hours.value_or(kGap));
        s.timestamps.push_back(ts.value_or(kGap));
    }

    PlotAndTable out;
    const auto& axes = axisList();
    auto& m = out.series.series;
    m[axes[WATERACT]] = std::move(s.aw);
    m[axes[MPASCALS]] = std::move(s.mpa);
    m[axes[WEIGHTMG]] = std::move(s.weight);
    m[axes[PERMC]] = std::move(s.mc);
    // The list was filled with gaps even when the document has no such model, so the series is
    // added only if the values were present.
    if (dlpValues) m[axes[DLP]] = std::move(s.dlp);
    if (gabValues) m[axes[GAB]] = std::move(s.gab);
    if (betValues) m[axes[BET]] = std::move(s.bet);
    m[std::string(kSeriesCtimes)] = std::move(s.ctimes);
    m[std::string(kSeriesTimestamps)] = std::move(s.timestamps);
    out.table = t.take();
    return out;
}

std::optional<PlotAndTable> genPlotAndTableDataForIsothermManualData(const Value& filedata,
                                                                     const ViewState& view,
                                                                     const HiddenRecords& hidden) {
    const Value::List* rowsPtr = isothermRows(filedata);
    if (!rowsPtr) return std::nullopt;
    const Value::List& rows = *rowsPtr;

    const Value::List& first = rows[0]->items();
    // The first row decides for the whole document whether times, types and weights exist. If its
    // cell is empty, that column stays empty in all rows and the later values are not even read.
    const bool hasTimes = cellValue(first, pos::timestamp, 0).has_value();
    const bool hasTypes = cellValue(first, pos::dataType, 0).has_value();
    const bool hasWeights = cellValue(first, pos::weight, 0).has_value();
    const auto dlpValues = modelValues(filedata, "dlp");
    const auto gabValues = modelValues(filedata, "gab");
    const auto betValues = modelValues(filedata, "bet");
    ModelCursor dlpCursor{dlpValues}, gabCursor{gabValues}, betCursor{betValues};
    const std::size_t n = rows.size();

    TableBuilder t(kIsothermColumns, n);
    IsothermSeries s;
    for (std::size_t i = 0; i < n; ++i) {
        const Value::List& row = rows[i]->items();
        auto cell = [&](std::size_t p) { return cellValue(row, p, i); };
        const auto aw = cell(pos::aw), temp = cell(pos::temperature),
                   moisture = cell(pos::moisture);
        const auto time = hasTimes ? cell(pos::timestamp) : std::nullopt;
        const auto weight = hasWeights ? cell(pos::weight) : std::nullopt;
        const auto type = hasTypes ? cell(pos::dataType) : std::nullopt;
        const double awv = aw.value_or(kGap);
        const double mpa = waterPotential(awv, temp.value_or(kGap));
        // BET values are taken in order for rows below 0.5, while DLP and GAB are read by row
        // number. These must run for hidden rows too, so that the BET cursor keeps in step.
        const double bet = betValues && awv < 0.5 ? betCursor.take() : kGap;
        const double dlp = dlpCursor.at(i), gab = gabCursor.at(i);
        // Manual rows have no record id, so the row number from 0 serves as one, both in the
        // Record column and when looking up hidden rows.
        const auto rid = static_cast<std::int64_t>(i);
        const bool isHidden = hidden.count(rid) != 0;

        t[Column::Mark].values.push_back(isHidden ? 1 : 0);
        t[Column::Record].push(static_cast<double>(rid));
        t[Column::DateTime].push(std::nullopt);
        // The time is used as the cumulative time just as it stands: no first time is subtracted
        // and nothing is divided by 3600.
        t[Column::CumulativeTime].push(time);
        t[Column::WaterActivity].push(aw);
        t[Column::WaterPotential].push(aw ? std::optional<double>(mpa) : std::nullopt);
        t[Column::Weight].push(weight);
        t[Column::MoistureContent].push(moisture);
        t[Column::Temperature].push(temp);
        t[Column::DataType].push(type);
        t[Column::Method].push(cell(pos::method));
        t[Column::Sorption].push(cell(pos::sorption));
        t[Column::Stage].push(std::nullopt);
        t[Column::Sensor].push(std::nullopt);
        t[Column::Flags].push(std::nullopt);
        t[Column::Dlp].push(gapToNull(dlp));
        t[Column::Gab].push(gapToNull(gab));
        t[Column::Bet].push(gapToNull(bet));

        if (isHidden) continue;
        s.aw.push_back(awv);
        s.mpa.push_back(mpa);
        // Added only when the document has weights. Otherwise the weight series is still put in
        // the map below, but with no entries; the cumulative times work the same way.
        if (hasWeights) s.weight.push_back(weightForChart(weight.value_or(kGap)));
        s.mc.push_back(moisture.value_or(kGap));
        s.dlp.push_back(dlp);
        s.gab.push_back(gab);
        s.bet.push_back(bet);
        if (hasTimes) s.ctimes.push_back(time.value_or(kGap));
    }

    PlotAndTable out;
    const auto& axes = axisList();
    auto& m = out.series.series;
    m[axes[WATERACT]] = std::move(s.aw);
    m[axes[MPASCALS]] = std::move(s.mpa);
    m[axes[WEIGHTMG]] = std::move(s.weight);
    m[axes[PERMC]] = std::move(s.mc);
    if (dlpValues) m[axes[DLP]] = std::move(s.dlp);
    if (gabValues) m[axes[GAB]] = std::move(s.gab);
    if (betValues) m[axes[BET]] = std::move(s.bet);
    m[std::string(kSeriesCtimes)] = std::move(s.ctimes);
    out.table = t.take();
    return out;
}

std::optional<PlotAndTable> buildDocument(std::string_view key, const Value& filedata,
                                          const ViewState& view) {
    const HiddenRecords hidden = view.hiddenSet(key);
    if (isIsothermPath(key)) return genPlotAndTableDataForIsotherm(filedata, view, hidden);
    return genPlotAndTableData(filedata, view, hidden);
}

// An isotherm has no path that builds the table alone, so its series are made and thrown away. A
// test avoids that work through genTableData.
std::optional<TableRows> buildDocumentTable(std::string_view key, const Value& filedata,
                                            const ViewState& view) {
    const HiddenRecords hidden = view.hiddenSet(key);
    if (isIsothermPath(key)) {
        auto built = genPlotAndTableDataForIsotherm(filedata, view, hidden);
        if (!built) return std::nullopt;
        return std::move(built->table);
    }
    if (!documentRows(filedata)) return std::nullopt;
    return genTableData(analyzeFileData(filedata), hidden);
}

std::optional<std::string> documentBasis(std::string_view key, const Value& filedata) {
    if (isIsothermPath(key)) return isothermBasis(filedata);
    if (filedata.kind() != Kind::Map) return std::nullopt;
    return readMoistureSettings(filedata).basis;
}

std::string moistureLabel(const std::optional<std::string>& basis) {
    const std::string& label = labels()[static_cast<std::size_t>(Column::MoistureContent)];
    // An absent basis does not equal the wet one and so reads as " (db)".
    return label + (basis == std::string(kWetBasis) ? " (wb)" : " (db)");
}

// Labels are compared rather than bases, so a document without a basis and a dry one count as
// alike. One wet and one dry document give " (wb/db)", and with no documents the dry label is
// used.
std::string moistureLabel(const std::vector<DrawnDocument>& plots) {
    if (plots.empty()) return moistureLabel(std::nullopt);
    const std::string first = moistureLabel(plots.front().basis);
    for (const DrawnDocument& d : plots)
        if (moistureLabel(d.basis) != first)
            return labels()[static_cast<std::size_t>(Column::MoistureContent)] + " (wb/db)";
    return first;
}

std::vector<std::string> genTableLabels(std::string_view currentKey, const Value* filedata) {
    const auto& all = labels();
    const bool isotherm = isIsothermPath(currentKey);
    const std::string moisture =
        moistureLabel(filedata ? documentBasis(currentKey, *filedata) : std::nullopt);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto id = static_cast<Column>(i);
        // Must leave out the same columns as the tables do. Of the 20 columns from Mark to Bet, 18
        // remain for an isotherm and 17 for a test.
        const bool skipped = isotherm ? id == Column::WeightChange || id == Column::DmDt
                                      : id == Column::Dlp || id == Column::Gab || id == Column::Bet;
        if (skipped) continue;
        out.push_back(id == Column::MoistureContent ? moisture : all[i]);
    }
    return out;
}

// Builds every chosen document for the chart but keeps the table of the current one only.
// Documents that are null or have no rows are passed over, while a ProcessingError from any of
// them ends the whole refresh.
RefreshData buildTableAndSeries(const std::map<std::string, ValuePtr>& openFiles,
                                const std::string& currentOpen, const ViewState& view) {
    std::vector<std::string> keys;
    keys.reserve(openFiles.size());
    for (const auto& [key, doc] : openFiles) keys.push_back(key);

    RefreshData result;
    std::optional<TableRows> currentTable;
    for (const std::string& key : chooseDocuments(keys, currentOpen, view.viewMultipleIsotherms)) {
        const ValuePtr& doc = openFiles.at(key);
        if (!doc) continue;
        auto built = buildDocument(key, *doc, view);
        if (!built) continue;
        if (key == currentOpen) currentTable = std::move(built->table);
        result.plots.push_back({key, std::move(built->series), documentBasis(key, *doc)});
    }
    // Without a table for the current document the result is emptied, even if other documents gave
    // series, so the chart never shows curves beside a missing table.
    if (!currentTable) {
        result.plots.clear();
        return result;
    }
    // at() cannot throw here: currentTable is set only after currentOpen was found in openFiles
    // with a document that is not null.
    result.labels = genTableLabels(currentOpen, openFiles.at(currentOpen).get());
    result.table = std::move(currentTable);
    return result;
}

}  // namespace hyx
