// Reads arbitrary bytes as an object stream. Whatever reads without error must write and read
// back to the same content; anything else must fail with ObjectStreamError only.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/object_stream.h"
#include "model/object_stream_compare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    hyx::ValuePtr value;
    try {
        value = hyx::readObjectStream(bytes);
    } catch (const hyx::ObjectStreamError&) {
        return 0;
    }
    for (auto lineEnd : {hyx::LineEnd::CRLF, hyx::LineEnd::LF}) {
        std::string written = hyx::writeObjectStream(value, lineEnd);
        hyx::ValuePtr again = hyx::readObjectStream(written);
        if (!hyx::sameContent(*value, *again)) std::abort();
        if (hyx::writeObjectStream(again, lineEnd) != written) std::abort();
    }
    return 0;
}
