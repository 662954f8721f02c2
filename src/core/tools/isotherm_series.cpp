#include "tools/isotherm_series.h"

#include <string>

#include "tools/isotherm_file.h"

namespace hyx {

IsothermSeries isothermSeries(const Value::List& rows) {
    IsothermSeries s;
    s.aw.reserve(rows.size());
    s.moisture.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const bool ok = row && row->isSequence() && row->items().size() > isorow::moisture &&
                        row->items()[isorow::aw] && row->items()[isorow::aw]->isNumber() &&
                        row->items()[isorow::moisture] &&
                        row->items()[isorow::moisture]->isNumber();
        if (!ok)
            throw IsothermFileError("Invalid file: row " + std::to_string(i + 1) +
                                    " has no water activity or moisture content.");
        s.aw.push_back(row->items()[isorow::aw]->asDouble());
        s.moisture.push_back(row->items()[isorow::moisture]->asDouble());
    }
    return s;
}

}  // namespace hyx
