// Test documents: the map held for each open ".hyx" file, its keys, reading and writing the
// file, and typed access to the entries that other parts of the program use.
// Absent keys and keys holding null read alike everywhere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/value.h"
#include "support/file_writer.h"

namespace hyx {

// The keys of a test document. Mind the trailing blanks of wtfactory and wtoffset: they are
// part of the key ("wtfactory" without the blank is a different key).
namespace key {
inline constexpr std::string_view data = "data";
inline constexpr std::string_view name = "name";
inline constexpr std::string_view dtype = "dtype";
inline constexpr std::string_view initWt = "init_wt";
inline constexpr std::string_view initMcPercent = "init_mc_percent";
inline constexpr std::string_view basis = "basis";
inline constexpr std::string_view dryWeight = "dry_weight";
inline constexpr std::string_view refWeightType = "refWeightType";
inline constexpr std::string_view refWeightVal = "refWeightVal";
inline constexpr std::string_view wetMcPercentOffset = "wet_mc_percent_offset";
inline constexpr std::string_view firmware = "firmware";
inline constexpr std::string_view software = "software";
inline constexpr std::string_view serial = "serial";
inline constexpr std::string_view stages = "stages";
inline constexpr std::string_view weightref = "weightref";
inline constexpr std::string_view balance = "balance";
inline constexpr std::string_view wtoffset = "wtoffset  ";   // two trailing blanks
inline constexpr std::string_view wtfactory = "wtfactory ";  // one trailing blank
inline constexpr std::string_view dewpoint = "dewpoint";
inline constexpr std::string_view p1offset = "p1offset";
inline constexpr std::string_view capacitive = "capacitive";
inline constexpr std::string_view dirty = "dirty";
}  // namespace key

// Texts of the basis and reference-weight choices as stored in documents.
inline constexpr std::string_view WET_BASIS = "Wet Basis";
inline constexpr std::string_view DRY_BASIS = "Dry Basis";
inline constexpr std::string_view REF_INITIAL_WEIGHT = "Initial Weight";
inline constexpr std::string_view REF_MINIMUM_WEIGHT = "Minimum Weight";
inline constexpr std::string_view REF_BEGINNING_STAGE_WEIGHT = "Beginning Stage Weight";
inline constexpr std::string_view REF_CUSTOM = "Custom";

// Number of comma-separated fields in one measurement record.
inline constexpr std::size_t RECORD_FIELD_COUNT = 19;

// The running program's version [major, minor, patch] as stored under "software".
std::vector<int> softwareVersion();
ValuePtr softwareVersionValue();

// A new, empty document: software = running version, dirty = false, and the keys that a new
// document leaves absent (init_mc_percent, basis, dry_weight, data, firmware) present as null.
ValuePtr createEmptyData();

// Reads a ".hyx" file whole. Throws ObjectStreamError (message = the reason) when the file
// cannot be read or does not hold a map. The document's dirty flag is set to false.
ValuePtr readTestFile(const std::filesystem::path& path);
// Writes the document whole with CR LF line ends through writeFileAtomically (an existing
// file is replaced only by complete content; a read-only one only with
// options.replaceReadOnly). Does not change the dirty flag.
void writeTestFile(const std::filesystem::path& path, const ValuePtr& doc,
                   const WriteOptions& options = {});

// --- Records -------------------------------------------------------------------------------

// The record list, or nullptr when the document has no records yet (absent or null).
// Throws ValueError when "data" holds something other than a list.
const Value::List* recordList(const Value& doc);
std::size_t recordCount(const Value& doc);
// Appends record lines as 8-bit texts, creating the list when absent.
void appendRecords(Value& doc, const std::vector<std::string>& lines);
// The fields of one record line, split at every comma (empty fields kept).
std::vector<std::string_view> splitRecord(std::string_view line);

// --- Moisture settings ---------------------------------------------------------------------

enum class Basis { Wet, Dry };

// "Wet Basis" / "Dry Basis" as wide or 8-bit text, or the older integer form (0 wet, 1 dry).
// nullopt when absent; throws ValueError for any other value.
std::optional<Basis> getBasis(const Value& doc);
std::string_view basisText(Basis basis);
void setBasis(Value& doc, std::optional<Basis> basis);  // nullopt stores null
// The basis an isotherm document records for its moisture contents: "Wet Basis" or "Dry
// Basis"; files without the entry (or with one that is not readable) are on a dry basis.
std::string isothermBasis(const Value& isothermDoc);

// Optional numbers: nullopt when absent or null; ValueError when not a number.
std::optional<double> getInitMcPercent(const Value& doc);
void setInitMcPercent(Value& doc, std::optional<double> percent);
std::optional<double> getDryWeight(const Value& doc);
void setDryWeight(Value& doc, std::optional<double> mg);
std::optional<double> getInitWt(const Value& doc);

// The reference weight type; "Initial Weight" when absent.
std::string getRefWeightType(const Value& doc);
void setRefWeightType(Value& doc, std::string_view type);  // stored as wide text
std::optional<double> getRefWeightVal(const Value& doc);
void setRefWeightVal(Value& doc, std::optional<double> mg);  // nullopt removes the key

// The wet-basis offset, from a float or a numeric scalar; 0 when absent.
double getWetMcPercentOffset(const Value& doc);
void setWetMcPercentOffset(Value& doc, double percent);  // stored as a 64-bit numeric scalar

bool isDirty(const Value& doc);
void setDirty(Value& doc, bool dirty);

// A text entry (8-bit or wide), or the fallback when absent.
std::string getDocText(const Value& doc, std::string_view k, const std::string& fallback = {});

}  // namespace hyx
