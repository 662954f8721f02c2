// The DLP, GAB and BET sorption-isotherm models, their least-squares fits and statistics.
// Water activity is a fraction; moisture content is percent on whatever basis the rows carry.
// Inputs are rounded to single precision before fitting, as the stored isotherms were made;
// the models are evaluated in double precision and model values are kept as 32-bit floats.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lm_fit.h"
#include "tools/student_t.h"

namespace hyx {

class TableData;

enum class IsothermModel { DLP, GAB, BET };

// "DLP", "GAB", "BET".
const char* modelName(IsothermModel model);
// Number of coefficients: DLP 4 (b0, b1, b2, b3), GAB 3 (c1, k, mo), BET 2 (c, mo).
std::size_t coefficientCount(IsothermModel model);

// Model value at one water activity; p holds the coefficients in the order above.
// GAB with c1 >= 10000 evaluates as mo / (1 - k * aw).
double EvalDlp(const std::vector<double>& p, double aw);
double EvalGab(const std::vector<double>& p, double aw);
double EvalBet(const std::vector<double>& p, double aw);
double evalModel(IsothermModel model, const std::vector<double>& p, double aw);
std::vector<double> evalModel(IsothermModel model, const std::vector<double>& p,
                              const std::vector<double>& aw);

// Goodness of fit of one model: linear regression of the predicted on the measured values.
struct FitStats {
    double stdErr = 0;    // standard error of the regression slope
    double rSquared = 0;  // squared correlation coefficient
    double eop = 0;       // error of prediction, sqrt(sum (pred - m)^2 / (n - 1))
};

FitStats CalcStats(IsothermModel model, const std::vector<double>& p, const std::vector<double>& wc,
                   const std::vector<double>& aw);

// How well the data determine each coefficient, from the Jacobian J of the model at the
// solution: covariance s^2 (J'J)^-1 with s^2 = SSR / (n - p); the 95 % interval is
// coef -/+ t(0.975, n - p) * stdErr. AICc = n ln(SSR / n) + 2k + 2k(k + 1) / (n - k - 1) with
// k = p + 1 (the coefficients and the error variance). Undefined figures are NaN (no degrees
// of freedom left, a singular J'J, n - k - 1 <= 0).
struct CoefficientStats {
    std::vector<double> stdErr;
    std::vector<double> ciLow;
    std::vector<double> ciHigh;
    double aicc = 0;
};

struct ModelFit {
    std::vector<double> coef;
    FitStats stats;
    std::vector<float> values;  // model value at each fitted point
    CoefficientStats coefStats;
};

// The coefficient statistics of model with coefficients p at the points (aw, wc).
CoefficientStats coefficientStats(IsothermModel model, const std::vector<double>& p,
                                  const std::vector<double>& aw, const std::vector<double>& wc);

// Fits one model to (aw, wc) from the start values (all 1). Throws FitError when there are
// fewer points than coefficients or when the fit gives values that are not finite (for DLP,
// any aw of 0, 1 or more).
ModelFit fitModel(IsothermModel model, const std::vector<double>& aw,
                  const std::vector<double>& wc);

// Result of the generation path; a model that was not fitted is absent.
struct ModelResults {
    std::optional<ModelFit> dlp;
    std::optional<ModelFit> gab;
    std::optional<ModelFit> bet;
    std::vector<double> betAw;  // the water activities below 0.5 (the BET points)
};

// Generation path: DLP and GAB are fitted separately (a failure is logged and leaves that
// model absent); BET only when runBET is set and more than 2 points have aw < 0.5.
// Throws FitError when either list is empty or the lengths differ.
ModelResults CalculateModels(const std::vector<double>& aw, const std::vector<double>& wc,
                             bool runBET = true);
// The same with moisture contents as decimal texts; a text that is not a number throws FitError.
ModelResults CalculateModels(const std::vector<double>& aw, const std::vector<std::string>& wc,
                             bool runBET = true);

// One row of the main grid as the model fit sees it: the texts shown in the cells.
struct GridModelRow {
    std::string aw;        // four decimals, or "***"
    std::string moisture;  // two decimals, "***" or empty
    std::string dataType;  // e.g. "Equilibration Point"
    std::string method;    // "DDI", "DVS", ...
    std::string sorption;  // "Adsorption", "Desorption", ...
};

// Picks the cells from a table row of an isotherm document (aw 4, moisture 7, type 9,
// method 10, sorption 11) or a test document (aw 4, moisture 8, type 10, method 11,
// sorption 12). Missing cells read as empty texts.
GridModelRow gridModelRow(const std::vector<std::string>& tableRow, bool isothermDocument);

// The rows first..last (inclusive, clamped to the table) of the grid's table model as the
// model fit reads them; isothermDocument chooses the column layout as gridModelRow does.
// Rows a fit leaves out (DVS readings other than equilibrium points) carry only their method
// and data type.
std::vector<GridModelRow> gridModelRows(const TableData& table, int first, int last,
                                        bool isothermDocument);

// Result of the main-grid path.
struct GridModels {
    ModelFit dlp;
    ModelFit gab;
    std::optional<ModelFit> bet;  // absent when no row has aw < 0.5
};

// The points the main-grid path fits: rows with "***" are skipped, as are DVS rows other than
// "Equilibration Point" and "Endpoint" and rows with an empty cell. adsorption[i] is true for
// rows whose sorption cell reads "Adsorption". Throws FitError naming a cell that is not a
// number.
struct ModelPoints {
    std::vector<double> aw;
    std::vector<double> wc;
    std::vector<bool> adsorption;
    std::vector<std::size_t> rows = {};  // the index of each point's row in the rows given
};
ModelPoints modelPoints(const std::vector<GridModelRow>& rows);

// Main-grid path over the rows given (the caller passes the selected range): rows with "***"
// are skipped, as are DVS rows other than "Equilibration Point" and "Endpoint"; rows with both
// cells filled are fitted; those with aw < 0.5 also go to BET. Any failure throws FitError.
GridModels calculateModels(const std::vector<GridModelRow>& rows);

// One model's part of the model report: its name ("DLP"), then its lines (the equation,
// the coefficients and the statistics line, or the reason it was not fitted). fit is the
// model's fit, nullptr when it was not fitted.
struct ModelReportSection {
    std::string name;
    std::vector<std::string> lines;
    const ModelFit* fit = nullptr;
};
// The opening lines of the model report (the time span and the contact line).
std::vector<std::string> modelReportHeading(std::string_view firstTime, std::string_view lastTime);
// The DLP, GAB and BET sections of the model report, in that order; they point into models.
std::vector<ModelReportSection> modelReportSections(const GridModels& models);
// A number as the model report writes it: six decimals whatever the locale ("nan", "inf").
std::string reportDecimals(double value);

// The text of the model report. firstTime and lastTime are the Date/Time texts of the first
// and last selected rows. Without BET the BET section says that points below aw 0.5 are
// needed. Numbers are written with six decimals whatever the locale.
std::string viewModelsReport(const GridModels& models, std::string_view firstTime,
                             std::string_view lastTime);

// Message shown when the main-grid fit fails.
inline constexpr const char* kModelCalculationFailedTitle = "Model Calculation Failed";
inline constexpr const char* kModelCalculationFailedText =
    "Unable to generate model with selected values.\nPlease be sure that your measurements "
    "include moisture content values.";
// The text of that box for a given failure: the first line above and the fitter's reason
// ("The DLP model needs at least 4 points; 2 given."); the whole text above when the
// selection held no moisture content values or the failure is not the fitter's.
std::string modelCalculationFailedText(const std::exception& failure);

// Parses a decimal text the way the grid's and files' numbers are written (no locale);
// surrounding blanks allowed. Empty optional when the text is not a number.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace hyx
