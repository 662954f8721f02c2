#include "tools/isotherm_series.h"

#include <string>

#include "tools/isotherm_file.h"

namespace hyx {

IsothermSeries isothermSeries(const Value::List& rows) {
    IsothermSeries s;
    s.aw.reserve(rows.size());
    s.moisture.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::optional<double> aw, moisture;
        if (rows[i] && rows[i]->isSequence()) {
            aw = rowNumber(rows[i]->items(), isorow::aw);
            moisture = rowNumber(rows[i]->items(), isorow::moisture);
        }
        if (!aw || !moisture)
            throw IsothermFileError("Invalid file: row " + std::to_string(i + 1) +
                                    " has no water activity or moisture content.");
        s.aw.push_back(*aw);
        s.moisture.push_back(*moisture);
    }
    return s;
}

}  // namespace hyx
