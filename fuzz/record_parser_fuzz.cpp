// Any bytes as one record line and as a document's record list: parsing either succeeds or
// fails with ProcessingError, never anything else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/processing.h"
#include "model/records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        hyx::parseRecord(input, 0);
    } catch (const hyx::ProcessingError&) {
    }
    // The input split at line feeds as the records of a document.
    hyx::ValuePtr list = hyx::Value::list();
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t nl = input.find('\n', start);
        if (nl == std::string_view::npos) nl = input.size();
        list->items().push_back(hyx::Value::text(std::string(input.substr(start, nl - start))));
        start = nl + 1;
    }
    try {
        hyx::RecordColumns c = hyx::processData(*list);
        hyx::calculateWeightChange(c.weights, c.stageIndices, hyx::MoistureSettings{});
        hyx::calculateWaterContent(c.weights, "Dry Basis", std::nullopt, 5.0);
    } catch (const hyx::ProcessingError&) {
    }
    return 0;
}
