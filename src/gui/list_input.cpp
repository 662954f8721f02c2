#include "list_input.h"

#include <wx/settings.h>
#include <wx/stattext.h>

#include <algorithm>

#include "calc_frame.h"
#include "window_placement.h"

namespace hyx::gui {

using app::Words;

std::string askIsothermFile(Dialogs& dialogs) {
    FileTypes types{{}, {{"All Compatible Files", ".isotherm"}}};
    return dialogs.askopenfilename({}, types, Words::text("LOAD_FILE_PROMPT"));
}

void refuseEditMessage(CalcFrame* frame) {
    frame->error(Words::text("ERR_EDIT_SELECT"));
}

RowDialog::RowDialog(CalcFrame* owner, const std::string& title)
    : owner_(owner), dialog_(owner, wxID_ANY, wxString::FromUTF8(title)) {
    column_ = new wxBoxSizer(wxVERTICAL);
}

wxBoxSizer* RowDialog::labelled(const std::string& label, wxWindow* widget) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(&dialog_, wxID_ANY, wxString::FromUTF8(label + ":"),
                              wxDefaultPosition, wxSize(110, -1)),
             0, wxALIGN_CENTER_VERTICAL | wxRIGHT, dialog_.FromDIP(6));
    row->Add(widget, 1, wxALIGN_CENTER_VERTICAL);
    widget->SetName(wxString::FromUTF8(label));
    column_->Add(row, 0, wxEXPAND | wxALL, 3);
    return row;
}

wxTextCtrl* RowDialog::text(const std::string& label, const std::string& tip, int maxLength) {
    auto* t = new wxTextCtrl(&dialog_, wxID_ANY);
    if (maxLength > 0) t->SetMaxLength(maxLength);
    if (!tip.empty()) t->SetToolTip(wxString::FromUTF8(tip));
    labelled(label, t);
    return t;
}

wxTextCtrl* RowDialog::number(const std::string& label, const std::string& tip) {
    auto* t = text(label, tip);
    limitTyping(t);
    return t;
}

wxChoice* RowDialog::choice(const std::string& label, const std::vector<std::string>& options,
                            int selection) {
    auto* c = new wxChoice(&dialog_, wxID_ANY);
    for (const auto& o : options) c->Append(wxString::FromUTF8(o));
    if (!options.empty()) c->SetSelection(selection);
    labelled(label, c);
    return c;
}

wxTextCtrl* RowDialog::file(const std::string& label, const std::string& tip) {
    auto* t = new wxTextCtrl(&dialog_, wxID_ANY, "", wxDefaultPosition, wxSize(220, -1));
    if (!tip.empty()) t->SetToolTip(wxString::FromUTF8(tip));
    auto* row = labelled(label, t);
    auto* browse = new wxButton(&dialog_, wxID_ANY, "Browse");
    browse->SetName(wxString::FromUTF8(label + " Browse"));
    browse->Bind(wxEVT_BUTTON, [this, t](wxCommandEvent&) {
        CalcFrame::show(t, askIsothermFile(owner_->dialogs()));
    });
    row->Add(browse, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    return t;
}

wxTextCtrl* RowDialog::amount(const std::string& label, const std::string& tip, wxChoice** unit) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    *unit = new wxChoice(&dialog_, wxID_ANY);
    (*unit)->Append("g");
    (*unit)->Append("lbs");
    (*unit)->SetSelection(0);
    (*unit)->SetName(wxString::FromUTF8(label + " unit"));
    row->Add(*unit, 0, wxRIGHT, 5);
    row->Add(new wxStaticText(&dialog_, wxID_ANY, wxString::FromUTF8(label + ":")), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    auto* t = new wxTextCtrl(&dialog_, wxID_ANY);
    limitTyping(t);
    if (!tip.empty()) t->SetToolTip(wxString::FromUTF8(tip));
    t->SetName(wxString::FromUTF8(label));
    row->Add(t, 1);
    addRow(row);
    return t;
}

void RowDialog::addRow(wxSizer* row) {
    column_->Add(row, 0, wxEXPAND | wxALL, 3);
}

bool RowDialog::run(const std::function<bool()>& accept) {
    column_->Add(dialog_.CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    // A margin round the fields, and wide enough for the whole title.
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column_, 1, wxEXPAND | wxALL, dialog_.FromDIP(6));
    dialog_.SetSizerAndFit(outer);
    widenForTitle(&dialog_);
    placeOverParent(&dialog_, owner_);
    while (dialog_.ShowModal() == wxID_OK)
        if (accept()) return true;
    return false;
}

std::optional<double> RowDialog::number(wxTextCtrl* f, app::FieldCheck check, int decimals) {
    return owner_->number(f, check, decimals);
}

std::optional<std::string> RowDialog::text(wxTextCtrl* f, app::FieldCheck check) {
    return owner_->text(f, check);
}

bool RowDialog::rejected(const std::optional<app::FormFailure>& failure,
                         const std::map<std::string, wxTextCtrl*>& fields) {
    for (const auto& [key, field] : fields)
        field->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    if (!failure) return false;
    auto it = fields.find(failure->field);
    if (it != fields.end())
        owner_->reject(it->second, failure->message);
    else
        owner_->error(failure->message);
    return true;
}

ListControls::ListControls(CalcFrame* frame, wxWindow* parent, wxSizer* sizer,
                           const std::string& name, const std::vector<ListColumn>& columns,
                           wxSize size, const Labels& labels)
    : frame_(frame) {
    list_ = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, size, wxLC_REPORT);
    list_->SetName(wxString::FromUTF8(name));
    for (const auto& c : columns)
        list_->AppendColumn(wxString::FromUTF8(c.title), wxLIST_FORMAT_LEFT, c.width);
    fitColumns(list_);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(list_, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto button = [&](const std::string& label) {
        auto* b = new wxButton(parent, wxID_ANY, wxString::FromUTF8(label));
        b->SetName(wxString::FromUTF8(label));
        buttons->Add(b, 0, wxEXPAND | wxALL, 3);
        return b;
    };
    add_ = button(labels.add);
    edit_ = button(labels.edit);
    delete_ = button(labels.remove);
    row->Add(buttons, 0);
    sizer->Add(row, 1, wxEXPAND);
}

long ListControls::firstSelected() const {
    return list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void ListControls::select(long row, bool on) {
    list_->SetItemState(row, on ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

void ListControls::put(long at, const std::vector<std::string>& cells, bool insert) {
    if (insert) list_->InsertItem(at, cells.empty() ? wxString() : wxString::FromUTF8(cells[0]));
    for (std::size_t i = 0; i < cells.size(); ++i)
        list_->SetItem(at, static_cast<long>(i), wxString::FromUTF8(cells[i]));
    if (at < 50) fitColumns(list_);
}

void fitColumns(wxListCtrl* list, int sampleRows) {
    constexpr int kMargin = 16;  // the cell's padding and the column separator
    int total = 0;
    const int rows = std::min(list->GetItemCount(), sampleRows);
    for (int c = 0; c < list->GetColumnCount(); ++c) {
        wxListItem header;
        header.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(c, header);
        int width =
            std::max(list->GetColumnWidth(c), list->GetTextExtent(header.GetText()).x + kMargin);
        for (int r = 0; r < rows; ++r)
            width = std::max(width, list->GetTextExtent(list->GetItemText(r, c)).x + kMargin);
        if (width != list->GetColumnWidth(c)) list->SetColumnWidth(c, width);
        total += width;
    }
    const wxSize least = list->GetMinSize();
    const int wanted = total + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list) + 4;
    if (least.x < wanted) list->SetMinSize(wxSize(wanted, least.y));
}

}  // namespace hyx::gui
