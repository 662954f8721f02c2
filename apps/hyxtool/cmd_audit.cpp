// hyxtool audit list|verify: the catalog's hash-chained audit trail.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "args.h"
#include "catalog/catalog.h"
#include "catalog_cli.h"
#include "command.h"

namespace {

using hyxtool::UsageError;
using Json = nlohmann::ordered_json;

// A missing value becomes null instead of dropping its key, so the event objects all have the same
// keys.
Json optionalJson(const std::optional<std::string>& v) {
    return v ? Json(*v) : Json(nullptr);
}

int list(std::vector<std::string> words) {
    std::optional<std::string> since;
    // An empty text means the option was not given; since then stays unset and the events are not
    // limited by date.
    if (auto v = hyxtool::takeDateOption(words, "--since"); !v.empty()) since = v;
    const bool json = hyxtool::takeJsonFormat(words);
    // Runs after both options have been taken out, so whatever is left was not understood. It also
    // comes before the catalog is opened, which lets a mistyped command fail without touching it.
    if (!words.empty()) throw UsageError{"unexpected '" + words.front() + "'"};
    return hyxtool::withCatalog("audit", [&](hyx::Catalog& catalog) {
        const auto events = catalog.events(since);
        // JSON carries the two hashes, which the text table leaves out.
        if (json) {
            Json list = Json::array();
            for (const auto& e : events)
                list.push_back({{"seq", e.seq},
                                {"time", e.time},
                                {"user", e.user},
                                {"host", e.host},
                                {"action", e.action},
                                {"path", optionalJson(e.path)},
                                {"sha256", optionalJson(e.sha256)},
                                {"detail", optionalJson(e.detail)},
                                {"hash", e.hash}});
            std::cout << Json{{"events", list}}.dump() << "\n";
            return 0;
        }
        // In the table a missing path shows as "-", while a missing detail leaves the end of the
        // line blank.
        for (const auto& e : events)
            std::printf("%6lld  %s  %s@%s  %-6s  %s  %s\n", static_cast<long long>(e.seq),
                        e.time.c_str(), e.user.c_str(), e.host.c_str(), e.action.c_str(),
                        e.path.value_or("-").c_str(), e.detail.value_or("").c_str());
        return 0;
    });
}

int verify(std::vector<std::string> words) {
    if (!words.empty()) throw UsageError{"unexpected '" + words.front() + "'"};
    return hyxtool::withCatalog("audit", [&](hyx::Catalog& catalog) {
        std::size_t count = 0;
        // A returned value describes a break and gives exit 1; no value means the chain held, and
        // count is then the number reported.
        if (auto broken = catalog.verify(&count)) {
            std::printf("Audit trail broken at event %lld: %s\n",
                        static_cast<long long>(broken->seq), broken->reason.c_str());
            // Kept apart from the 2 that withCatalog returns when the catalog cannot be opened, so
            // a script can tell a broken trail from an unreachable one.
            return 1;
        }
        std::printf("Audit trail intact: %zu events.\n", count);
        return 0;
    });
}

int runAudit(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError{"list or verify is missing"};
    // Skipping the first argument relies on the check for an empty list just above. The copy is
    // needed because the subcommands remove options from their words.
    std::vector<std::string> words(args.begin() + 1, args.end());
    if (args.front() == "list") return list(words);
    if (args.front() == "verify") return verify(words);
    throw UsageError{"unknown audit command '" + args.front() + "'"};
}

hyxtool::Register reg{
    {"audit", "the catalog's audit trail: list it, verify its hash chain",
     "usage: hyxtool audit list [--since DATE] [--format text|json]\n"
     "       hyxtool audit verify\n"
     "  list shows the events (filings, files written, standard checks, stored offsets),\n"
     "  oldest first, from DATE (YYYY-MM-DD) on. verify recomputes the hash chain: exit 0\n"
     "  when intact, 1 at the first broken event. --catalog LOCATION (or $HYX_CATALOG)\n"
     "  chooses the catalog. Exit 2 when the catalog cannot be opened.",
     runAudit}};

}  // namespace
