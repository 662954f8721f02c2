// hyxtool catalog add|list|prune|checks|control-chart: the lab catalog of test and isotherm
// files and standard checks.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "args.h"
#include "catalog/catalog.h"
#include "catalog_cli.h"
#include "chart/chart_file.h"
#include "chart/plot_canvas.h"
#include "command.h"
#include "export/control_chart_graphics.h"
#include "tools/control_chart.h"

namespace {

using hyxtool::UsageError;
using Json = nlohmann::ordered_json;

// Writes null for a value the catalog does not have, which keeps the key present in the output.
Json optionalJson(const std::optional<std::string>& v) {
    return v ? Json(*v) : Json(nullptr);
}

// Call this after the known options have been taken out; earlier, it would reject them as well.
void requireNoMore(const std::vector<std::string>& words) {
    if (!words.empty()) throw UsageError{"unexpected '" + words.front() + "'"};
}

int add(std::vector<std::string> words) {
    // Rejects a mistyped option before it can be filed as a path. A lone "-" has only one
    // character and passes as a path, and so does an empty word.
    for (const auto& w : words)
        if (w.size() > 1 && w[0] == '-') throw UsageError{"unknown option '" + w + "'"};
    if (words.empty()) throw UsageError{"PATH is missing"};
    std::vector<std::filesystem::path> paths(words.begin(), words.end());
    return hyxtool::withCatalog("catalog", [&](hyx::Catalog& catalog) {
        const hyx::AddSummary s = hyx::addToCatalog(catalog, paths);
        // Problems go to standard error one by one, apart from the summary line on standard
        // output.
        for (const auto& [path, reason] : s.problems) std::cerr << path << ": " << reason << "\n";
        std::printf("Added %d, updated %d, unchanged %d, unreadable %d.\n", s.added, s.updated,
                    s.unchanged, s.unreadable);
        // One unreadable file is enough for exit 1, even when others were added or updated in the
        // same run.
        return s.unreadable > 0 ? 1 : 0;
    });
}

int list(std::vector<std::string> words) {
    // Each field stays unset unless its option has a value, so with no options the filter sets no
    // condition of its own.
    hyx::EntryFilter f;
    if (auto v = hyxtool::takeOption(words, "--sample"); !v.empty()) f.sample = v;
    if (auto v = hyxtool::takeOption(words, "--serial"); !v.empty()) f.serial = v;
    if (auto v = hyxtool::takeOption(words, "--kind"); !v.empty()) {
        // Kind is matched exactly, so "Test" is a usage error and not an empty list.
        if (v == "test")
            f.kind = hyx::EntryKind::Test;
        else if (v == "isotherm")
            f.kind = hyx::EntryKind::Isotherm;
        else
            throw UsageError{"--kind is test or isotherm, not '" + v + "'"};
    }
    if (auto v = hyxtool::takeDateOption(words, "--since"); !v.empty()) f.since = v;
    if (auto v = hyxtool::takeDateOption(words, "--until"); !v.empty()) f.until = v;
    const bool json = hyxtool::takeJsonFormat(words);
    // The last check before the catalog is opened: a wrong option or date ends the command with
    // the catalog untouched.
    requireNoMore(words);
    return hyxtool::withCatalog("catalog", [&](hyx::Catalog& catalog) {
        const auto entries = catalog.entries(f);
        // JSON gives the full entry, including hash, firmware, stages and filing times; the table
        // shows seven of the fields. stages is a number, so it gets its own null case instead of
        // optionalJson.
        if (json) {
            Json list = Json::array();
            for (const auto& e : entries) {
                list.push_back({{"path", e.path},
                                {"kind", std::string(hyx::entryKindText(e.kind))},
                                {"sha256", e.sha256},
                                {"sample", optionalJson(e.sample)},
                                {"serial", optionalJson(e.serial)},
                                {"firmware", optionalJson(e.firmware)},
                                {"method", optionalJson(e.method)},
                                {"records", e.records},
                                {"stages", e.stages ? Json(*e.stages) : Json(nullptr)},
                                {"first", optionalJson(e.first)},
                                {"last", optionalJson(e.last)},
                                {"filed", e.filed},
                                {"updated", e.updated}});
            }
            std::cout << Json{{"entries", list}}.dump() << "\n";
            return 0;
        }
        // The first column is the time of the first record, not the filing time. Missing values
        // show as "-", and path comes last because its length varies.
        for (const auto& e : entries) {
            // printf reads the kind up to a terminating zero, so entryKindText must return text
            // that ends in one.
            std::printf("%-19s  %-8s  %-10s  %-7s  %7lld  %s  %s\n", e.first.value_or("-").c_str(),
                        hyx::entryKindText(e.kind).data(), e.serial.value_or("-").c_str(),
                        e.method.value_or("-").c_str(), static_cast<long long>(e.records),
                        e.sample.value_or("-").c_str(), e.path.c_str());
        }
        // The count is printed for an empty list too: 0 gives "0 entries." and 1 gives "1 entry."
        std::printf("%zu entr%s.\n", entries.size(), entries.size() == 1 ? "y" : "ies");
        return 0;
    });
}

int prune(std::vector<std::string> words) {
    requireNoMore(words);
    return hyxtool::withCatalog("catalog", [&](hyx::Catalog& catalog) {
        // pruneMissing does the removal and returns what it removed; only the number is shown.
        const auto removed = catalog.pruneMissing();
        std::printf("Removed %zu.\n", removed.size());
        return 0;
    });
}

int checks(std::vector<std::string> words) {
    std::optional<std::string> serial;
    // Without --serial the argument stays unset, and the checks are not narrowed to one
    // instrument.
    if (auto v = hyxtool::takeOption(words, "--serial"); !v.empty()) serial = v;
    const bool json = hyxtool::takeJsonFormat(words);
    requireNoMore(words);
    return hyxtool::withCatalog("catalog", [&](hyx::Catalog& catalog) {
        const auto rows = catalog.checks(serial);
        // JSON keeps offset and rms as stored and adds the report, while the table rounds both to
        // four decimals.
        if (json) {
            Json list = Json::array();
            for (const auto& c : rows)
                list.push_back({{"time", c.time},
                                {"serial", optionalJson(c.serial)},
                                {"test", c.test},
                                {"offset", c.offset},
                                {"rms", c.rms},
                                {"report", optionalJson(c.report)},
                                {"user", c.user}});
            std::cout << Json{{"checks", list}}.dump() << "\n";
            return 0;
        }
        for (const auto& c : rows)
            std::printf("%s  %-10s  offset %9.4f  RMS error %8.4f  %s  %s\n", c.time.c_str(),
                        c.serial.value_or("-").c_str(), c.offset, c.rms, c.user.c_str(),
                        c.test.c_str());
        std::printf("%zu standard check%s.\n", rows.size(), rows.size() == 1 ? "" : "s");
        return 0;
    });
}

// Draws the offsets of one instrument and prints the centre and limits it drew. The serial is
// required because offsets of different instruments do not belong in one series.
int controlChart(std::vector<std::string> words) {
    const std::string serial = hyxtool::takeOption(words, "--serial");
    const std::string out = hyxtool::takeOption(words, "-o");
    requireNoMore(words);
    if (serial.empty()) throw UsageError{"--serial TEXT is required"};
    if (out.empty()) throw UsageError{"-o OUT.png|OUT.svg|OUT.pdf is required"};
    return hyxtool::withCatalog("catalog", [&](hyx::Catalog& catalog) {
        const auto rows = catalog.checks(serial);
        // An individuals chart judges spread from the differences between successive values, and a
        // single check has none. Stopping here also means that no file is written.
        if (rows.size() < 2) {
            std::cerr << "A control chart needs at least 2 standard checks of " << serial << "; "
                      << rows.size() << " found.\n";
            return 1;
        }
        // The offsets keep the order of the rows. That order matters, since the same values in
        // another order have other successive differences.
        std::vector<double> offsets;
        for (const auto& c : rows) offsets.push_back(c.offset);
        // The same statistics feed the drawing and the printed line, so the two cannot disagree.
        const hyx::IndividualsChart stats = hyx::individualsChart(offsets);
        hyx::chart::GraphicsList list = hyx::controlChartGraphics(offsets, stats);
        hyx::chart::PlotCanvas chart;
        chart.numLegendCols = 5;
        const auto x = hyx::controlChartXRange(offsets.size());
        // The callback borrows list and x, so both must outlive this call. The picture is 1000 by
        // 600, the size hyxtool chart takes by default.
        hyx::chart::renderChartFile(
            chart, [&](hyx::chart::PlotCanvas& c) { c.Draw(list, x); }, out, 1000, 600);
        // Counts the flagged points for the summary. Points outside the limits are a finding and
        // not a failure, so the exit code stays 0.
        std::size_t outside = 0;
        for (bool o : stats.outside) outside += o ? 1 : 0;
        std::printf(
            "%s: %zu standard checks of %s, centre %.4f, limits %.4f to %.4f, %zu "
            "outside\n",
            out.c_str(), offsets.size(), serial.c_str(), stats.mean, stats.lower, stats.upper,
            outside);
        return 0;
    });
}

int runCatalog(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError{"add, list, prune, checks or control-chart is missing"};
    // The subcommands get a copy they can take options from, while sub keeps referring to the
    // untouched args.
    std::vector<std::string> words(args.begin() + 1, args.end());
    const std::string& sub = args.front();
    if (sub == "add") return add(words);
    if (sub == "list") return list(words);
    if (sub == "prune") return prune(words);
    if (sub == "checks") return checks(words);
    if (sub == "control-chart") return controlChart(words);
    throw UsageError{"unknown catalog command '" + sub + "'"};
}

// Building this object at program start enters the command in the table. A new subcommand needs a
// branch in runCatalog, a place in its message for a missing one, and a line in this usage text.
hyxtool::Register reg{
    {"catalog", "the lab catalog of test and isotherm files and standard checks",
     "usage: hyxtool catalog add PATH...\n"
     "       hyxtool catalog list [--sample TEXT] [--serial TEXT] [--kind test|isotherm]\n"
     "                            [--since DATE] [--until DATE] [--format text|json]\n"
     "       hyxtool catalog prune\n"
     "       hyxtool catalog checks [--serial TEXT] [--format text|json]\n"
     "       hyxtool catalog control-chart --serial TEXT -o OUT.png|OUT.svg|OUT.pdf\n"
     "  add files .hyx and .isotherm files (folders recursively, links not followed); a file\n"
     "  filed before is updated when its content changed. list shows the entries that match\n"
     "  every filter (--sample: part of the sample name, any case; --serial: exactly;\n"
     "  --since/--until: YYYY-MM-DD, inclusive, on the first record's date). prune removes the\n"
     "  entries whose file is gone. checks lists the standard checks, oldest first.\n"
     "  control-chart draws an individuals chart of one instrument's standard-check offsets.\n"
     "  --catalog LOCATION (or $HYX_CATALOG) chooses the catalog: a .sqlite file or a\n"
     "  postgresql:// address; the default is catalog.sqlite in the data folder.\n"
     "  Exit 2 when the catalog cannot be opened.",
     runCatalog}};

}  // namespace
