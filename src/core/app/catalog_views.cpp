/*
 * Turns catalog data into the text and charts that the catalog windows show, and checks what is
 * typed there. A search goes from the typed fields through findTestsFilter to the catalog, and
 * comes back as rows that can be sorted and split into cells. For standard checks, checkHistory
 * loads the checks and computes the limits once, and the two chart functions draw from its result.
 * Nothing is kept between calls; the catalog is passed in or opened for the one call.
 */
#include "app/catalog_views.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "catalog/catalog_error.h"
#include "catalog/catalog_location.h"
#include "export/control_chart_graphics.h"

namespace hyx::app {

namespace fs = std::filesystem;

namespace {

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// A field left blank becomes "no value", so it does not turn into a search for an empty text.
std::optional<std::string> field(const std::string& s) {
    std::string t = trimmed(s);
    if (t.empty()) return std::nullopt;
    return t;
}

// Despite its name it keeps the time to the minute: "2027-01-02T09:30:15" becomes "2027-01-02
// 09:30". A text under 16 characters is shown unchanged, and a missing one as empty.
std::string dateOnly(const std::optional<std::string>& t) {
    if (!t) return {};
    std::string s = *t;
    if (s.size() >= 16) s = s.substr(0, 10) + " " + s.substr(11, 5);
    return s;
}

std::string number(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

}  // namespace

EntryFilter findTestsFilter(const FindTestsQuery& q) {
    EntryFilter f;
    f.sample = field(q.sample);
    f.serial = field(q.serial);
    // Any other choice sets no kind in the filter.
    if (q.kind == "Tests") f.kind = EntryKind::Test;
    if (q.kind == "Isotherms") f.kind = EntryKind::Isotherm;
    // Both dates get the same treatment: a blank one sets no limit, and one that is not a catalog
    // date ends the search with a message quoting it.
    for (auto [text, target] : {std::pair{&q.since, &f.since}, std::pair{&q.until, &f.until}}) {
        *target = field(*text);
        if (*target && !isCatalogDate(**target))
            throw CatalogError("Dates are written YYYY-MM-DD: " + **target);
    }
    return f;
}

std::vector<std::string> FoundTest::cells() const {
    const CatalogEntry& e = entry;
    return {e.sample.value_or(""),
            e.serial.value_or(""),
            e.method.value_or(""),
            std::to_string(e.records),
            dateOnly(e.first),
            dateOnly(e.last),
            missing ? "(missing) " + e.path : e.path};
}

std::vector<FoundTest> findTests(Catalog& catalog, const FindTestsQuery& query) {
    std::vector<FoundTest> rows;
    for (auto& e : catalog.entries(findTestsFilter(query))) {
        std::error_code ec;
        // Asked before the entry is moved into its row, which takes the path with it. When the
        // file system reports an error the file is not marked as missing, since its absence is not
        // certain.
        const bool exists = fs::exists(e.path, ec);
        rows.push_back({std::move(e), !ec && !exists});
    }
    return rows;
}

// Column numbers follow the order of FoundTest::cells(). Dates are compared as stored, not as
// shown, so two tests within the same minute can still be told apart.
void sortFoundTests(std::vector<FoundTest>& rows, std::size_t column, bool ascending) {
    auto key = [column](const FoundTest& r) -> std::string {
        const CatalogEntry& e = r.entry;
        switch (column) {
            case 0:
                return e.sample.value_or("");
            case 1:
                return e.serial.value_or("");
            case 2:
                return e.method.value_or("");
            case 4:
                return e.first.value_or("");
            case 5:
                return e.last.value_or("");
            default:
                return e.path;
        }
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const FoundTest& a, const FoundTest& b) {
        // Record counts are compared as numbers; as text, "10" would come before "9".
        if (column == 3)
            return ascending ? a.entry.records < b.entry.records
                             : a.entry.records > b.entry.records;
        // Descending order swaps the operands instead of negating the result. Negation would make
        // equal rows each come before the other, which std::stable_sort does not allow.
        return ascending ? key(a) < key(b) : key(b) < key(a);
    });
}

std::vector<std::string> checkCells(const StandardCheckRow& c) {
    return {dateOnly(c.time), number("%.4f", c.offset), number("%.4f", c.rms), c.user,
            c.test,           c.report.value_or("")};
}

CheckHistory checkHistory(Catalog& catalog, const std::string& serial) {
    CheckHistory h;
    h.checks = catalog.checks(serial);
    const std::size_t n = h.checks.size();
    // h.chart stays empty here, and checkHistoryGraphics then returns an empty drawing.
    if (n < 2) {
        h.summary = "A control chart needs at least 2 standard checks of " + serial + "; " +
                    std::to_string(n) + " found.";
        return h;
    }
    std::vector<double> offsets;
    for (const auto& c : h.checks) offsets.push_back(c.offset);
    h.chart = individualsChart(offsets);
    const auto outside = std::count(h.chart->outside.begin(), h.chart->outside.end(), true);
    h.summary = std::to_string(n) + " standard checks; centre " + number("%.4f", h.chart->mean) +
                ", limits " + number("%.4f", h.chart->lower) + " to " +
                number("%.4f", h.chart->upper) + "; " + std::to_string(outside) + " outside";
    return h;
}

chart::GraphicsList checkHistoryGraphics(const CheckHistory& h) {
    if (!h.chart) return {};
    std::vector<double> offsets;
    // Taken in the same order as in checkHistory, so each point matches its entry in the chart's
    // outside marks.
    for (const auto& c : h.checks) offsets.push_back(c.offset);
    return controlChartGraphics(offsets, *h.chart);
}

chart::Range checkHistoryXRange(const CheckHistory& h) {
    return controlChartXRange(h.checks.size());
}

std::vector<std::string> auditCells(const AuditEvent& e) {
    return {std::to_string(e.seq), dateOnly(e.time),     e.user, e.host, e.action,
            e.path.value_or(""),   e.detail.value_or("")};
}

// A value from verify describes the break; the count is used only when there is none.
std::string auditVerdict(Catalog& catalog) {
    std::size_t count = 0;
    if (auto broken = catalog.verify(&count))
        return "Audit trail broken at event " + std::to_string(broken->seq) + ": " + broken->reason;
    return "Audit trail intact: " + std::to_string(count) + " events.";
}

// Gives back the trimmed text to store. An empty result stands for the default catalog, as
// desktopCatalogLocation passes over an empty setting. The password test comes first, so such an
// address is refused with the advice on where the password belongs.
std::string checkedCatalogSetting(const std::string& typed) {
    const std::string t = trimmed(typed);
    if (t.empty()) return {};
    if (catalogUriHasPassword(t))
        throw CatalogError(
            "Passwords are not stored in the settings: put it in the PostgreSQL password file "
            "~/.pgpass (or PGPASSFILE) and leave it out of the address.");
    parseCatalogLocation(t);  // throws for a text that names no catalog
    return t;
}

// Failure comes back as the text to show and is not thrown. Listing the entries shows that the
// catalog can be queried as well as opened, and the connection closes on return.
std::string testCatalogLocation(const std::string& location) {
    const std::string where = location.empty() ? defaultCatalogLocation() : location;
    try {
        auto catalog = Catalog::open(where);
        const auto entries = catalog->entries().size();
        return "Connected to " + shownCatalogLocation(where) + ": schema version " +
               std::to_string(catalog->schemaVersion()) + ", " + std::to_string(entries) +
               (entries == 1 ? " entry." : " entries.");
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace hyx::app
