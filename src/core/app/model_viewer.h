// What the isotherm model viewer decides without the toolkit: from one isotherm file, the
// measured points, the text of each stored model (with the standard error and 95 % interval of
// every coefficient and the AICc, read from the file or computed from its rows), the messages
// shown on opening, and the chart for the three model choices. Nothing is refitted.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/tool_form.h"
#include "chart/plot_model.h"
#include "tools/isotherm_file.h"
#include "tools/isotherm_models.h"

namespace hyx::app {

inline constexpr const char* kModelViewerTitle = "View Isotherm Models";
inline constexpr const char* kNoGabMessage =
    "Unable to calculate DLP, BET, or GAB from current Data. Need at least 3 data points.";
inline constexpr const char* kNoBetMessage =
    "Unable to calculate BET with provided data, you must have at least 3 points below 0.50 aw.";
inline constexpr const char* kNoDlpMessage =
    "Unable to calculate DLP with provided data, you must have at least 4 data points.";

struct ViewedModel {
    IsothermModel model = IsothermModel::DLP;
    bool available = false;
    std::vector<double> coef;                   // as stored
    std::vector<double> shownCoef;              // rounded to the four decimals shown
    FitStats stats;                             // as stored
    std::optional<CoefficientStats> coefStats;  // stored, else computed; none when unavailable
    std::string text;                           // the pane's text ("DLP Unavailable", ...)
};

struct ModelViewerData {
    std::vector<chart::PointD> points;  // (aw, moisture) shown: type 4 or 6 rows of a DVS file
    bool dvs = false;                   // some row has type 5
    double minAw = 0, maxAw = 0;        // over every row of the file
    std::vector<double> betAw;          // the BET water activities
    std::array<ViewedModel, 3> models;  // DLP, GAB, BET
    std::vector<std::string> messages;  // shown in order on opening, titled "Error"
};

// Reads what the viewer shows from an isotherm file's contents; rows without the numbers
// needed are left out. Throws IsothermFileError for an entry of a form no isotherm file holds.
ModelViewerData viewIsothermModels(const IsothermFileData& iso);
// The same from the file at path; a file that cannot be read throws its reader's error.
ModelViewerData viewIsothermModels(const std::string& path);

// "Select file to model": the file field ("iso") judged on OK, an isotherm file name.
std::optional<FormFailure> modelFileFailure(const FormValues& values);

// The entries of each of the three model choices: the empty one, then "DLP", "GAB", "BET".
const std::vector<std::string>& modelChoices();

// "DLP", "GAB", "BET", or "" for the empty choice; anything else is no model.
std::optional<IsothermModel> modelChoice(const std::string& choice);

// The pane texts for the three choices: an empty choice or one repeating an earlier choice
// gives an empty pane.
std::array<std::string, 3> paneTexts(const ModelViewerData& data,
                                     const std::array<std::string, 3>& choices);

// The curve of an available model over the file's aw range in 100 steps (BET below 0.5 only),
// with the coefficients as shown; empty for an unavailable model.
std::vector<chart::PointD> modelCurve(const ModelViewerData& data, IsothermModel model);

// The chart: the points ("Isotherm", #009B76 with white edges) and one line per chosen model.
chart::GraphicsList modelViewerChart(const ModelViewerData& data,
                                     const std::array<std::string, 3>& choices);

// The file's aw range with a margin of 5 % of its span on each side.
chart::Range modelViewerXRange(const ModelViewerData& data);

// "X: %f aw\nY: %f wc", the label of a clicked point.
std::string modelPointLabel(chart::PointD p);

}  // namespace hyx::app
