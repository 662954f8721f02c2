// The object stream: the line-oriented text serialisation of test, isotherm, stage-configuration
// and preference files (compatible with Python's pickle protocol 0, NumPy forms included).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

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

// Writes a value following this program's writing rules (remember numbering from 1,
// shared values recalled, texts as S, wide texts as V, floats as %.17g).
std::string writeObjectStream(const ValuePtr& value, LineEnd lineEnd);
// The same text handed to sink in pieces of about a megabyte (a large file is never held
// whole in memory).
void writeObjectStream(const ValuePtr& value, LineEnd lineEnd, const ByteSink& sink);
// Writes the stream with writeFileAtomically (a regular file is replaced only by complete
// content; pipes and character devices are written into; anything else is refused). Write
// failures raise ObjectStreamError with the writer's message.
void writeObjectStreamFile(const std::filesystem::path& path, const ValuePtr& value,
                           LineEnd lineEnd, const WriteOptions& options = {});

}  // namespace hyx
