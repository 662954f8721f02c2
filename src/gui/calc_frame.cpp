#include "calc_frame.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

#include "list_input.h"
#include "support/log.h"
#include "window_placement.h"

namespace hyx::gui {

using app::FieldCheck;
using app::Words;

// ---- CopyGrid ----

CopyGrid::CopyGrid(wxWindow* parent, Dialogs& dialogs)
    : wxGrid(parent, wxID_ANY), dialogs_(dialogs) {
    Bind(wxEVT_KEY_DOWN, &CopyGrid::onKey, this);
}

std::string CopyGrid::selectedText() const {
    int top = -1, left = -1, bottom = -1, right = -1;
    wxGridCellCoordsArray tl = GetSelectionBlockTopLeft(), br = GetSelectionBlockBottomRight();
    if (!tl.empty() && !br.empty()) {
        top = tl[0].GetRow(), left = tl[0].GetCol(), bottom = br[0].GetRow(),
        right = br[0].GetCol();
    } else if (IsSelection()) {
        // Whole rows or columns, or single cells: their bounding block.
        for (int r = 0; r < GetNumberRows(); ++r)
            for (int c = 0; c < GetNumberCols(); ++c)
                if (IsInSelection(r, c)) {
                    if (top < 0 || r < top) top = r;
                    if (r > bottom) bottom = r;
                    if (left < 0 || c < left) left = c;
                    if (c > right) right = c;
                }
    }
    if (top < 0) return {};
    std::string out;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            if (c > left) out += '\t';
            out += GetCellValue(r, c).utf8_string();
        }
        out += '\n';
    }
    return out;
}

void CopyGrid::copySelection() {
    std::string text = selectedText();
    if (text.empty()) {
        dialogs_.showerror(Words::text("ERR"), Words::text("ERR_SELECT_BLOCK_COPY"));
        return;
    }
    if (!wxTheClipboard->Open()) {
        dialogs_.showerror(Words::text("ERR"), Words::text("ERR_CLIPBOARD"));
        return;
    }
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    wxTheClipboard->Close();
}

void CopyGrid::onKey(wxKeyEvent& e) {
    if (e.ControlDown() && e.GetKeyCode() == 'C') return copySelection();
    if (e.ControlDown() && e.GetKeyCode() == 'A') return SelectAll();
    e.Skip();
}

// ---- RadioRows ----

wxRadioButton* RadioRows::add(wxWindow* parent, const std::string& label,
                              std::vector<wxWindow*> widgets) {
    auto* b = new wxRadioButton(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                rows_.empty() ? wxRB_GROUP : 0);
    std::size_t index = rows_.size();
    b->SetName(wxString::FromUTF8(label) + wxString::Format(" row %d", int(rows_.size())));
    rows_.push_back({b, std::move(widgets)});
    b->Bind(wxEVT_RADIOBUTTON, [this, index](wxCommandEvent&) { choose(index); });
    choose(0);
    return b;
}

void RadioRows::choose(std::size_t row) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (i == row) rows_[i].button->SetValue(true);
        for (wxWindow* w : rows_[i].widgets) w->Enable(i == row);
    }
}

std::size_t RadioRows::chosen() const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].button->GetValue()) return i;
    return 0;
}

// ---- CalcFrame ----

CalcFrame::CalcFrame(wxWindow* owner, Dialogs& dialogs, const std::string& title,
                     const std::string& logTitle, app::CalcLog log, bool resizable)
    : wxFrame(owner, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxDefaultSize,
              (resizable ? wxDEFAULT_FRAME_STYLE
                         : wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX)) |
                  wxFRAME_FLOAT_ON_PARENT),
      dialogs_(dialogs),
      log_(std::move(log)),
      resizable_(resizable) {
    log_.opened(logTitle);
    // Content that does not fit a window made smaller than it scrolls.
    auto* scrolled = new wxScrolledWindow(this);
    scrolled->SetScrollRate(10, 10);
    panel_ = scrolled;
    column_ = new wxBoxSizer(wxVERTICAL);
    panel_->SetSizer(column_);
}

wxStaticBoxSizer* CalcFrame::box(const std::string& caption, bool colon) {
    auto* b = new wxStaticBoxSizer(wxVERTICAL, panel_,
                                   wxString::FromUTF8(colon ? caption + ":" : caption));
    column_->Add(b, 0, wxEXPAND | wxALL, 5);
    return b;
}

wxStaticText* CalcFrame::label(const std::string& text, int width) {
    auto* l = new wxStaticText(panel_, wxID_ANY, wxString::FromUTF8(text), wxDefaultPosition,
                               wxSize(width, -1));
    if (width > 0) l->Wrap(width);
    return l;
}

void limitTyping(wxTextCtrl* f) {
    // Typing stops at 10 characters; rewritten values (eight decimals) may be longer, which
    // a toolkit length limit would cut.
    f->Bind(wxEVT_CHAR, [f](wxKeyEvent& e) {
        long from = 0, to = 0;
        f->GetSelection(&from, &to);
        const int key = e.GetKeyCode();
        const bool printable = key >= WXK_SPACE && key < WXK_DELETE && !e.ControlDown();
        if (printable && from == to && f->GetLastPosition() >= 10) return;
        e.Skip();
    });
}

namespace {
wxBoxSizer* addRow(wxSizer* sizer, wxWindow* label, wxWindow* widget) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(widget, 1, wxALIGN_CENTER_VERTICAL);
    sizer->Add(row, 0, wxEXPAND | wxALL, 3);
    return row;
}
}  // namespace

wxTextCtrl* CalcFrame::field(wxSizer* sizer, const std::string& text, const std::string& value,
                             const std::string& tip, int labelWidth) {
    auto* f = new wxTextCtrl(panel_, wxID_ANY, wxString::FromUTF8(value));
    limitTyping(f);
    f->SetName(wxString::FromUTF8(text));
    if (!tip.empty()) f->SetToolTip(wxString::FromUTF8(tip));
    addRow(sizer, label(text + ":", labelWidth), f);
    return f;
}

wxTextCtrl* CalcFrame::result(wxSizer* sizer, const std::string& text, int labelWidth) {
    auto* f = new wxTextCtrl(panel_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    f->SetName(wxString::FromUTF8(text));
    addRow(sizer, label(text + ":", labelWidth), f);
    return f;
}

wxTextCtrl* CalcFrame::fileField(wxSizer* sizer, const std::string& text, const std::string& path,
                                 wxButton** browse, int labelWidth) {
    auto* f = new wxTextCtrl(panel_, wxID_ANY, wxString::FromUTF8(path), wxDefaultPosition,
                             wxSize(220, -1));
    auto* b = new wxButton(panel_, wxID_ANY, "Browse");
    b->Bind(wxEVT_BUTTON, [this, f](wxCommandEvent&) { show(f, askIsothermFile(dialogs_)); });
    auto* row = addRow(sizer, label(text.empty() ? "" : text + ":", labelWidth), f);
    row->Add(b, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    if (browse) *browse = b;
    return f;
}

CopyGrid* CalcFrame::grid(wxSizer* sizer, int rows, int cols) {
    auto* g = new CopyGrid(panel_, dialogs_);
    g->CreateGrid(rows, cols);
    g->EnableEditing(false);
    sizer->Add(g, 1, wxEXPAND | wxALL, 3);
    return g;
}

void CalcFrame::finish(std::function<void()> calculate) {
    onCalculate_ = std::move(calculate);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    calculate_ = new wxButton(panel_, wxID_ANY, wxString::FromUTF8(Words::text("CALCULATE")));
    auto* cancel = new wxButton(panel_, wxID_CANCEL, "Cancel");
    buttons->Add(calculate_, 0, wxALL, 5);
    buttons->Add(cancel, 0, wxALL, 5);
    column_->Add(buttons, 0, wxALIGN_CENTER);
    calculate_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { this->calculate(); });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); });
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(panel_, 1, wxEXPAND);
    SetSizer(top);
    // The scrolled panel asks for little room of its own: the window is sized from its content.
    SetSize(contentSize());
    SetMinSize(GetSize());
    if (!resizable_) SetMaxSize(GetSize());
    Layout();
    placeToolWindow(this);
}

wxSize CalcFrame::contentSize() const {
    const wxSize content = panel_->GetSizer() ? panel_->GetSizer()->GetMinSize() : wxSize(0, 0);
    return ClientToWindowSize(content);
}

void CalcFrame::sizeToDisplay(double widthShare, double heightShare) {
    const int shown = wxDisplay::GetFromWindow(this);
    const wxRect area = wxDisplay(shown == wxNOT_FOUND ? 0u : unsigned(shown)).GetClientArea();
    // The share of the display, never smaller than the contents, never beyond the display.
    const wxSize fitted = contentSize();
    const wxSize wanted(std::min(std::max(fitted.x, int(area.width * widthShare)), area.width),
                        std::min(std::max(fitted.y, int(area.height * heightShare)), area.height));
    SetMaxSize(wxDefaultSize);
    SetMinSize(resizable_ ? wxSize(std::min({fitted.x, 640, area.width}),
                                   std::min({fitted.y, 480, area.height}))
                          : wanted);
    SetSize(wanted);
    if (!resizable_) SetMaxSize(wanted);
    Layout();
    placeToolWindow(this);
}

void CalcFrame::calculate() {
    if (!onCalculate_) return;
    try {
        onCalculate_();
    } catch (const std::exception& e) {
        // The handler ends; the window stays open and the failure is in the run log.
        logFailure("Calculate", e);
        error(e.what());
    }
}

void CalcFrame::error(const std::string& message) {
    dialogs_.showerror(Words::text("ERR"), message);
}

bool CalcFrame::reject(wxWindow* f, const std::string& message) {
    error(message);
    f->SetBackgroundColour(wxColour("pink"));
    f->SetFocus();
    f->Refresh();
    return false;
}

std::optional<double> CalcFrame::number(wxTextCtrl* f, FieldCheck check, int decimals) {
    auto t = text(f, check);
    if (!t) return std::nullopt;
    double v = *app::fieldNumber(*t);
    if (decimals >= 0) show(f, app::fixed(v, decimals));
    return v;
}

std::optional<std::string> CalcFrame::text(wxTextCtrl* f, FieldCheck check) {
    std::string t = value(f);
    if (auto message = app::checkField(check, t)) {
        reject(f, *message);
        return std::nullopt;
    }
    f->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    f->Refresh();
    return t;
}

void CalcFrame::bind(const std::string& key, wxTextCtrl* field) {
    fields_[key] = field;
}

void CalcFrame::bind(const std::string& key, std::function<std::string()> get) {
    choices_[key] = std::move(get);
}

wxTextCtrl* CalcFrame::bound(const std::string& key) const {
    auto it = fields_.find(key);
    return it == fields_.end() ? nullptr : it->second;
}

app::FormValues CalcFrame::formValues() const {
    app::FormValues v;
    for (const auto& [key, f] : fields_) v[key] = value(f);
    for (const auto& [key, get] : choices_) v[key] = get();
    return v;
}

bool CalcFrame::runForm(const app::ToolForm& form) {
    return showOutcome(form.calculate(formValues(), &log_));
}

bool CalcFrame::showOutcome(const app::FormOutcome& out) {
    for (const auto& [key, f] : fields_) {
        auto it = out.values.find(key);
        if (it != out.values.end() && it->second != value(f)) show(f, it->second);
        if (f->IsEditable())
            f->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
        f->Refresh();
    }
    if (!out.failure) return true;
    if (out.failure->toRunLog)
        logFailure("Calculate",
                   std::runtime_error(out.failure->reason.empty() ? out.failure->message
                                                                  : out.failure->reason));
    if (wxTextCtrl* f = bound(out.failure->field)) {
        reject(f, out.failure->message);
    } else {
        error(out.failure->message);
    }
    return false;
}

}  // namespace hyx::gui
