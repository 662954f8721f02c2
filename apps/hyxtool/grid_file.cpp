#include "grid_file.h"

#include <map>

#include "model/object_stream.h"
#include "model/series_builder.h"

namespace hyxtool {

GridFile openGrid(const std::string& file, hyx::ViewState view, bool axisChosen) {
    GridFile out;
    out.isotherm = hyx::isIsothermPath(file);
    if (out.isotherm && !axisChosen) view.principalAxis = "Water Activity";
    out.document = hyx::readObjectStreamFile(file);
    std::map<std::string, hyx::ValuePtr> open{{file, out.document}};
    hyx::RefreshData refresh = hyx::buildTableAndSeries(open, file, view);
    out.labels = refresh.labels;
    if (!refresh.cleared()) out.table.updateTable(std::move(*refresh.table), refresh.labels);
    return out;
}

}  // namespace hyxtool
