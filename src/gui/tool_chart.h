// The chart of a tool window: a chart panel whose data points show a label when clicked (at
// once) or rested on, and "Points are too close together, please zoom in." when a click hits
// more than one point. Lines are not points.
#pragma once

#include <wx/frame.h>

#include <functional>
#include <optional>
#include <string>

#include "app/dialogs.h"
#include "chart_panel.h"
#include "support/message_bus.h"

namespace hyx::gui {

inline constexpr const char* kPointsTooClose = "Points are too close together, please zoom in.";

class ToolChart : public ChartPanel {
public:
    using Label = std::function<std::string(chart::PointD)>;
    ToolChart(wxWindow* parent, Label label);

    // Draws a new picture; Home returns to it after panning and zooming.
    void draw(chart::GraphicsList list, std::optional<chart::Range> x = std::nullopt);
    void home();
    // Writes the chart as shown to a .png, .bmp, .jpg, .svg or .pdf file; throws ChartError.
    void saveImage(const std::string& path);
    // The chart below a row of "Home" and "Save Image" buttons; a save asks for the file
    // through dialogs and reports a failure in a box titled "Error".
    wxSizer* withBar(Dialogs& dialogs);

    // The label shown for a click at a screen position (empty: no point there), shown on the
    // chart as well.
    std::string clickAt(chart::PointD screen);

private:
    void showLabel(const chart::TracePtr& trace, chart::PointD user, const std::string& text);
    Label label_;
    Subscription hover_;
    chart::GraphicsList home_;
    std::optional<chart::Range> homeX_;
};

}  // namespace hyx::gui
