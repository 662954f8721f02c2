// What the catalog's windows show, decided headless: the Find Tests list (filters, columns,
// sorting, missing files), the Standard Check History (checks of one instrument and their
// control chart), the Audit Trail (events and the chain's verdict) and the Catalog settings
// (choosing and testing a location).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "chart/plot_model.h"
#include "tools/control_chart.h"

namespace hyx::app {

// --- Find Tests ----------------------------------------------------------------------------

// The filter fields as typed: blank fields do not filter. kind: "All", "Tests", "Isotherms".
struct FindTestsQuery {
    std::string sample, serial, kind = "All", since, until;
};
inline const std::vector<std::string> kFindTestsKinds = {"All", "Tests", "Isotherms"};
// Throws CatalogError "Dates are written YYYY-MM-DD: TEXT" for a date that is not one.
EntryFilter findTestsFilter(const FindTestsQuery& query);

inline const std::vector<std::string> kFindTestsColumns = {"Sample", "Serial", "Method", "Records",
                                                           "First",  "Last",   "Path"};

struct FoundTest {
    CatalogEntry entry;
    bool missing = false;  // the file is no longer there
    // The cell texts in kFindTestsColumns order; a missing file's path reads "(missing) PATH".
    std::vector<std::string> cells() const;
};
// The entries with their files looked at.
std::vector<FoundTest> findTests(Catalog& catalog, const FindTestsQuery& query);
// Sorts by a column (numbers by value, the rest as text); ascending or not.
void sortFoundTests(std::vector<FoundTest>& rows, std::size_t column, bool ascending);

// --- Standard Check History ----------------------------------------------------------------

inline const std::vector<std::string> kCheckColumns = {"Time", "Offset (%)", "RMS Error",
                                                       "User", "Test",       "Report"};
std::vector<std::string> checkCells(const StandardCheckRow& check);

struct CheckHistory {
    std::vector<StandardCheckRow> checks;
    std::optional<IndividualsChart> chart;  // with two checks or more
    // "N standard checks; centre C, limits L to U; K outside" or why there is no chart.
    std::string summary;
};
CheckHistory checkHistory(Catalog& catalog, const std::string& serial);
// The control chart's picture (empty without a chart).
chart::GraphicsList checkHistoryGraphics(const CheckHistory& history);
chart::Range checkHistoryXRange(const CheckHistory& history);

// --- Audit Trail ---------------------------------------------------------------------------

inline const std::vector<std::string> kAuditColumns = {"#",      "Time", "User",  "Host",
                                                       "Action", "Path", "Detail"};
std::vector<std::string> auditCells(const AuditEvent& event);
// "Audit trail intact: N events." or "Audit trail broken at event SEQ: REASON".
std::string auditVerdict(Catalog& catalog);

// --- Catalog settings ----------------------------------------------------------------------

// The location the dialog stores: empty for the default local catalog, else a .sqlite path
// or a server URI. Throws CatalogError with the text shown for a location that may not be
// stored: one carrying a password ("Passwords are not stored in the settings: put it in the
// PostgreSQL password file ~/.pgpass (or PGPASSFILE) and leave it out of the address.") or
// one that names no catalog.
std::string checkedCatalogSetting(const std::string& typed);
// The Test button: opens the location and says what it found, or why it could not.
std::string testCatalogLocation(const std::string& location);

}  // namespace hyx::app
