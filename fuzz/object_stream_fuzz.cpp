// Reads arbitrary bytes as an object stream. Whatever reads without error must write and read
// back to the same content; anything else must fail with ObjectStreamError only. Reading with a
// test's records kept apart must fail alike or give the same document once they are put back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "model/object_stream.h"
#include "model/object_stream_compare.h"

namespace {

// The document read with its records apart, the records put back; null when reading failed
// (reason then holds why).
hyx::ValuePtr readWithRecordsApart(std::string_view bytes, std::string& reason) {
    std::vector<std::string_view> records;
    hyx::ValuePtr value;
    try {
        value = hyx::readObjectStreamRecordsApart(bytes, records);
    } catch (const hyx::ObjectStreamError& e) {
        reason = e.what();
        return nullptr;
    }
    if (!records.empty()) {
        hyx::ValuePtr data = value->get("data");
        if (!data || !data->items().empty()) std::abort();
        for (auto r : records) data->items().push_back(hyx::Value::text(std::string(r)));
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    hyx::ValuePtr value;
    std::string reason, reasonApart;
    try {
        value = hyx::readObjectStream(bytes);
    } catch (const hyx::ObjectStreamError& e) {
        reason = e.what();
    }
    const hyx::ValuePtr apart = readWithRecordsApart(bytes, reasonApart);
    if (!value) {
        if (apart || reasonApart != reason) std::abort();
        return 0;
    }
    if (!apart || !hyx::sameContent(*value, *apart)) std::abort();
    for (auto lineEnd : {hyx::LineEnd::CRLF, hyx::LineEnd::LF}) {
        std::string written = hyx::writeObjectStream(value, lineEnd);
        hyx::ValuePtr again = hyx::readObjectStream(written);
        if (!hyx::sameContent(*value, *again)) std::abort();
        if (hyx::writeObjectStream(again, lineEnd) != written) std::abort();
    }
    return 0;
}
