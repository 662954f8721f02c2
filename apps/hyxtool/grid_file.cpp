#include "grid_file.h"

#include <map>

#include "model/object_stream.h"
#include "model/series_builder.h"

namespace hyxtool {

GridFile openGrid(const std::string& file, hyx::ViewState view, bool axisChosen) {
    GridFile out;
    out.isotherm = hyx::isIsothermPath(file);
    if (out.isotherm && !axisChosen) view.principalAxis = "Water Activity";
    if (out.isotherm) {
        out.document = hyx::readObjectStreamFile(file);
    } else {
        // A test's records are parsed straight from the file's bytes, which then go: the
        // table is all that is left of them (and no chart series are made).
        hyx::TestFileRecords test = hyx::readTestFileRecordsApart(file);
        out.document = test.document;
        if (test.recordsApart()) {
            hyx::ProcessedData processed = hyx::analyzeFileData(*test.document, [&] {
                hyx::RecordColumns columns = hyx::processData(test.records);
                test.records = {};
                test.bytes = {};
                return columns;
            });
            auto rows = hyx::genTableData(std::move(processed), view.hiddenSet(file));
            if (rows) {
                out.labels = hyx::genTableLabels(file, out.document.get());
                out.table.updateTable(std::move(*rows), out.labels);
            }
            return out;
        }
    }
    std::map<std::string, hyx::ValuePtr> open{{file, out.document}};
    hyx::RefreshData refresh = hyx::buildTableAndSeries(open, file, view);
    out.labels = refresh.labels;
    if (!refresh.cleared()) out.table.updateTable(std::move(*refresh.table), refresh.labels);
    return out;
}

}  // namespace hyxtool
