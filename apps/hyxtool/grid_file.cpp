#include "grid_file.h"

#include <optional>

#include "model/object_stream.h"
#include "model/series_builder.h"

namespace hyxtool {

GridFile openGrid(const std::string& file, hyx::ViewState view, bool axisChosen) {
    GridFile out;
    out.isotherm = hyx::isIsothermPath(file);
    if (out.isotherm && !axisChosen) view.principalAxis = "Water Activity";
    std::optional<hyx::TableRows> rows;
    if (out.isotherm) {
        out.document = hyx::readObjectStreamFile(file);
        rows = hyx::buildDocumentTable(file, *out.document, view);
    } else {
        // A test's records are parsed straight from the file's bytes, which then go: the
        // table is all that is left of them.
        hyx::TestFileRecords test = hyx::readTestFileRecordsApart(file);
        out.document = test.document;
        if (test.recordsApart()) {
            hyx::ProcessedData processed = hyx::analyzeFileData(*test.document, [&] {
                hyx::RecordColumns columns = hyx::processData(test.records);
                test.records = {};
                test.bytes = {};
                return columns;
            });
            rows = hyx::genTableData(std::move(processed), view.hiddenSet(file));
        } else {
            rows = hyx::buildDocumentTable(file, *out.document, view);
        }
    }
    // A document without rows has no labels either (the grid is cleared).
    if (rows) {
        out.labels = hyx::genTableLabels(file, out.document.get());
        out.table.updateTable(std::move(*rows), out.labels);
    }
    return out;
}

}  // namespace hyxtool
