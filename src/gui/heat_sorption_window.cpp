// The temperature-effect window: temperature/aw pairs or isotherm files measured at several
// temperatures give ln aw against 1000 / T(K); the line's slope gives the heat of sorption and
// the water activity at another temperature.
#include <wx/radiobut.h>
#include <wx/statbox.h>

#include <memory>

#include "app/heat_sorption_form.h"
#include "calc_chart.h"
#include "calc_frame.h"
#include "isotherm_view_windows.h"
#include "list_input.h"
#include "support/log.h"

namespace hyx::gui {

namespace {

using Form = app::HeatSorptionForm;

struct PairRow {
    std::string temperature, aw;  // as listed
};

class HeatSorptionFrame : public CalcFrame {
public:
    HeatSorptionFrame(wxWindow* owner, Dialogs& dialogs);

private:
    wxStaticBoxSizer* boxIn(wxSizer* parent, const std::string& caption, int proportion = 0);
    std::optional<PairRow> askPair(const PairRow* start);
    std::optional<std::string> askTemperature(const std::string* start);
    std::optional<std::string> askFile(const std::string* start);
    app::HeatSorptionInputs inputs() const;
    void calculateHeat();
    void predict();

    RadioRows mode_;
    std::shared_ptr<ListInput<std::string>> files_;
    std::shared_ptr<ListInput<PairRow>> pairs_;
    std::shared_ptr<ListInput<std::string>> temperatures_;
    wxTextCtrl* moisture_ = nullptr;
    wxRadioButton* adsorption_ = nullptr;
    wxTextCtrl* heat_ = nullptr;
    wxTextCtrl* predictAt_ = nullptr;
    wxTextCtrl* predicted_ = nullptr;
    CalcChart* chart_ = nullptr;
    Form form_;
};

wxStaticBoxSizer* HeatSorptionFrame::boxIn(wxSizer* parent, const std::string& caption,
                                           int proportion) {
    auto* b = new wxStaticBoxSizer(wxVERTICAL, panel(), wxString::FromUTF8(caption + ":"));
    parent->Add(b, proportion, wxEXPAND | wxALL, 4);
    return b;
}

HeatSorptionFrame::HeatSorptionFrame(wxWindow* owner, Dialogs& dialogs)
    : CalcFrame(owner, dialogs, "Temperature Effect - Predicting Water Activity",
                app::kHeatSorptionLogTitle, app::CalcLog(), true) {
    wxPanel* p = panel();
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);
    columns->Add(left, 0, wxEXPAND);
    columns->Add(right, 1, wxEXPAND);
    p->GetSizer()->Add(columns, 1, wxEXPAND);

    // Direction first: its radio group must not take in the mode buttons made below.
    auto* rightFile = boxIn(right, "If using data from a file");
    auto* tempBox = boxIn(rightFile, "Enter temperatures to use");
    auto* mcBox = boxIn(rightFile, "Please enter a specific moisture content to use");
    mcBox->GetStaticBox()->SetToolTip("% Moisture Content");
    moisture_ = field(mcBox, "Moisture Content", "", "Moisture Content (%db)", 110);
    auto* dirBox = boxIn(rightFile, "Please specify a sorption direction");
    adsorption_ =
        new wxRadioButton(p, wxID_ANY, "Adsorption", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    auto* desorption = new wxRadioButton(p, wxID_ANY, "Desorption");
    adsorption_->SetName("Adsorption");
    desorption->SetName("Desorption");
    adsorption_->SetValue(true);
    auto* dirRow = new wxBoxSizer(wxHORIZONTAL);
    dirRow->Add(adsorption_, 0, wxALL, 3);
    dirRow->Add(desorption, 0, wxALL, 3);
    dirBox->Add(dirRow);
    temperatures_ = ListInput<std::string>::make(
        this, p, tempBox, "Temperatures", {{"Temperature (C)", 150}}, wxSize(180, 110),
        [](const std::string& t) { return std::vector<std::string>{t}; },
        [this](const std::string* start, const auto&) { return askTemperature(start); });

    chart_ = new CalcChart(p, "", wxSize(360, 260), "Chart");
    chart_->setLabel(app::heatPointLabel);
    right->Add(new ChartNavigation(p, dialogs, {chart_}), 0, wxLEFT | wxTOP, 4);
    right->Add(chart_, 1, wxEXPAND | wxALL, 4);

    auto* inputBox =
        boxIn(left, "Please enter at least three aw/temperature entries OR an isotherm file");
    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    auto* dataRow = new wxBoxSizer(wxHORIZONTAL);
    inputBox->Add(fileRow, 0, wxEXPAND);
    inputBox->Add(dataRow, 0, wxEXPAND);
    auto* fileBox = new wxStaticBoxSizer(wxVERTICAL, p, "Enter one or more .isotherm files:");
    auto* dataBox = new wxStaticBoxSizer(wxVERTICAL, p, "Enter temperature and aw values:");
    files_ = ListInput<std::string>::make(
        this, p, fileBox, "Files", {{"Files", 345}}, wxSize(350, 110),
        [](const std::string& f) { return std::vector<std::string>{f}; },
        [this](const std::string* start, const auto&) { return askFile(start); },
        {"Add File", "Edit", "Delete"});
    pairs_ = ListInput<PairRow>::make(
        this, p, dataBox, "Temperature and aw values", {{"Temperature (C)", 150}, {"Aw", 150}},
        wxSize(350, 110),
        [](const PairRow& r) {
            return std::vector<std::string>{r.temperature, r.aw};
        },
        [this](const PairRow* start, const auto&) { return askPair(start); });

    auto controls = [](ListControls& l) {
        return std::vector<wxWindow*>{l.list(), l.addButton(), l.editButton(), l.deleteButton()};
    };
    std::vector<wxWindow*> fileWidgets = controls(*files_);
    for (wxWindow* w : controls(*temperatures_)) fileWidgets.push_back(w);
    fileWidgets.insert(fileWidgets.end(), {moisture_, adsorption_, desorption});
    fileRow->Add(mode_.add(p, "mode", fileWidgets), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    fileRow->Add(fileBox, 1, wxEXPAND | wxALL, 3);
    dataRow->Add(mode_.add(p, "mode", controls(*pairs_)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    dataRow->Add(dataBox, 1, wxEXPAND | wxALL, 3);
    mode_.choose(0);

    heat_ = result(boxIn(left, "Results"), "Heat Sorption (J/mol k)", 150);
    auto* predictBox = boxIn(left, "Predict Water Activity");
    predictAt_ = field(predictBox, "Temperature (C)", "",
                       "Please enter a temperature (C) for which you would like to predict a "
                       "water activity for",
                       150);
    predicted_ = result(predictBox, "Predict Water Activity", 150);
    bind("moisture", moisture_);
    bind("heat", heat_);
    bind("predict_at", predictAt_);
    bind("predicted", predicted_);
    auto* predictButton = new wxButton(p, wxID_ANY, "Predict Water Activity");
    predictButton->SetName("Predict Water Activity button");
    predictButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        try {
            predict();
        } catch (const std::exception& e) {
            logFailure("Predict Water Activity", e);
            error(e.what());
        }
    });
    predictBox->Add(predictButton, 0, wxALIGN_RIGHT | wxALL, 3);

    finish([this] { calculateHeat(); });
    sizeToDisplay(5.0 / 7, 4.0 / 5);
    chart_->show(form_.chart());
}

std::optional<PairRow> HeatSorptionFrame::askPair(const PairRow* start) {
    RowDialog dlg(this, "Add Entry");
    auto* t = dlg.number("Temperature (C)");
    auto* aw = dlg.number("Aw");
    if (start) {
        show(t, Form::editText(start->temperature));
        show(aw, Form::editText(start->aw));
    }
    PairRow row;
    const bool ok = dlg.run([&] {
        const app::ListEntry e = Form::pair({{"temperature", value(t)}, {"aw", value(aw)}});
        if (dlg.rejected(e.failure, {{"temperature", t}, {"aw", aw}})) return false;
        row = {e.cells[0], e.cells[1]};
        return true;
    });
    if (!ok) return std::nullopt;
    return row;
}

std::optional<std::string> HeatSorptionFrame::askTemperature(const std::string* start) {
    RowDialog dlg(this, "Add Entry");
    auto* t = dlg.number("Temperature (C)");
    if (start) show(t, Form::editText(*start));
    std::string listed;
    const bool ok = dlg.run([&] {
        const app::ListEntry e = Form::temperature({{"temperature", value(t)}});
        if (dlg.rejected(e.failure, {{"temperature", t}})) return false;
        listed = e.cells[0];
        return true;
    });
    if (!ok) return std::nullopt;
    return listed;
}

std::optional<std::string> HeatSorptionFrame::askFile(const std::string* start) {
    if (!start) {
        std::string path = askIsothermFile(dialogs());
        if (path.empty()) {
            error(app::kFileNotSelected);
            return std::nullopt;
        }
        return path;
    }
    RowDialog dlg(this, "Add Entry");
    auto* f = dlg.file("File");
    show(f, *start);
    std::string path;
    const bool ok = dlg.run([&] {
        const app::ListEntry e = Form::file({{"file", value(f)}});
        if (dlg.rejected(e.failure, {{"file", f}})) return false;
        path = e.cells[0];
        return true;
    });
    if (!ok) return std::nullopt;
    return path;
}

app::HeatSorptionInputs HeatSorptionFrame::inputs() const {
    app::HeatSorptionInputs in;
    in.useFiles = mode_.chosen() == 0;
    for (const auto& r : pairs_->rows()) in.pairs.emplace_back(r.temperature, r.aw);
    in.files = files_->rows();
    in.temperatures = temperatures_->rows();
    in.moisture = value(moisture_);
    in.direction = adsorption_->GetValue() ? 1 : 0;
    return in;
}

void HeatSorptionFrame::calculateHeat() {
    const app::FormOutcome out = form_.calculate(inputs(), &log());
    if (!out.series.empty()) chart_->show(form_.chart());
    showOutcome(out);
}

void HeatSorptionFrame::predict() {
    showOutcome(form_.predict(formValues(), &log()));
}

}  // namespace

CalcFrame* openHeatSorption(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    auto* f = new HeatSorptionFrame(owner, dialogs);
    f->Show();
    return f;
}

}  // namespace hyx::gui
