// The object stream: the line-oriented text serialisation of test, isotherm, stage-configuration
// and preference files (compatible with Python's pickle protocol 0, NumPy forms included).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/value.h"
#include "support/error.h"
#include "support/file_writer.h"

namespace hyx {

// A stream that cannot be read; the message says why (shown to the user as the reason).
class ObjectStreamError : public HyxError {
public:
    using HyxError::HyxError;
};

enum class LineEnd { CRLF, LF };

// Builds the value of a whole stream. Accepts CR LF and LF line ends.
ValuePtr readObjectStream(std::string_view bytes);
// Reads a file whole and parses it; file errors raise ObjectStreamError too.
ValuePtr readObjectStreamFile(const std::filesystem::path& path);

// As readObjectStream, except that the texts of the top-level map's "data" list (a test's
// records) are not made values: they are left as views into `bytes`, in order, and the list
// stays empty. Where that would change what the document holds (a record text shared or
// recalled, escapes, other items in the list), the whole stream is read as usual and
// `records` is left empty.
ValuePtr readObjectStreamRecordsApart(std::string_view bytes,
                                      std::vector<std::string_view>& records);

// The bytes of a whole file.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view view() const { return {data.get(), size}; }
};

// A test file read for processing: the document (its record list empty when the records were
// kept apart) and the record texts as views into `bytes`.
struct TestFileRecords {
    ValuePtr document;
    std::vector<std::string_view> records;
    FileBytes bytes;
    bool recordsApart() const { return !records.empty(); }
};
TestFileRecords readTestFileRecordsApart(const std::filesystem::path& path);

// A list whose items are made one at a time while it is written: where the value being written
// holds `placeholder`, the writer writes a list of `count` items, item(i) made just before it
// is written and let go right after, so a long list is never held whole. The text is the same
// as for a list holding those items.
struct GeneratedList {
    const Value* placeholder = nullptr;
    std::size_t count = 0;
    std::function<ValuePtr(std::size_t)> item;
};

// Writes a value following this program's writing rules (remember numbering from 1,
// shared values recalled, texts as S, wide texts as V, floats as %.17g).
std::string writeObjectStream(const ValuePtr& value, LineEnd lineEnd);
// The same text handed to sink in pieces of about a megabyte (a large file is never held
// whole in memory).
void writeObjectStream(const ValuePtr& value, LineEnd lineEnd, const ByteSink& sink,
                       const GeneratedList& generated = {});
// Writes the stream with writeFileAtomically (a regular file is replaced only by complete
// content; pipes and character devices are written into; anything else is refused). Write
// failures raise ObjectStreamError with the writer's message.
void writeObjectStreamFile(const std::filesystem::path& path, const ValuePtr& value,
                           LineEnd lineEnd, const WriteOptions& options = {},
                           const GeneratedList& generated = {});

}  // namespace hyx
