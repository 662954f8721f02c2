// List-based inputs of the tool windows: a report list of typed rows with Add, Edit and Delete
// buttons beside it, and the modal dialog that asks for one row.
#pragma once

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/calc_form.h"
#include "app/dialogs.h"
#include "app/tool_form.h"

namespace hyx::gui {

class CalcFrame;

// The add/edit dialog of a list: labelled fields stacked in a column, OK and Cancel. The
// dialog stays open while the accept check rejects a field.
class RowDialog {
public:
    RowDialog(CalcFrame* owner, const std::string& title);

    // A labelled text field (maxLength 0: no limit).
    wxTextCtrl* text(const std::string& label, const std::string& tip = "", int maxLength = 0);
    // A labelled numeric field of at most 10 characters.
    wxTextCtrl* number(const std::string& label, const std::string& tip = "");
    // A labelled choice of options, the first chosen unless selection says otherwise.
    wxChoice* choice(const std::string& label, const std::vector<std::string>& options,
                     int selection = 0);
    // A labelled isotherm-file field with its "Browse" button.
    wxTextCtrl* file(const std::string& label, const std::string& tip = "");
    // A unit choice ("g", "lbs"), the label and a numeric field of at most 10 characters on
    // one row; the field is named after the label, the choice after the label and " unit".
    wxTextCtrl* amount(const std::string& label, const std::string& tip, wxChoice** unit);
    // A custom row, for layouts the helpers above do not cover.
    void addRow(wxSizer* row);

    // Shows the dialog until OK is pressed and accept() agrees (true), or it is cancelled.
    bool run(const std::function<bool()>& accept);

    wxDialog& dialog() { return dialog_; }
    CalcFrame* owner() const { return owner_; }

    // The owner's field checks, for use inside accept().
    std::optional<double> number(wxTextCtrl* f, app::FieldCheck check, int decimals = -1);
    std::optional<std::string> text(wxTextCtrl* f, app::FieldCheck check);
    // A form's judgement of the dialog's fields (by key): every field's colour restored, then
    // a failure shown on its field (painted pink, focused) or in a box; true when it failed.
    bool rejected(const std::optional<app::FormFailure>& failure,
                  const std::map<std::string, wxTextCtrl*>& fields);

private:
    wxBoxSizer* labelled(const std::string& label, wxWindow* widget);
    CalcFrame* owner_;
    wxDialog dialog_;
    wxBoxSizer* column_;
};

// Widens every column of a report list to its header and to the cells of its first
// sampleRows rows (never narrower than it is), and makes the list at least as wide as its
// columns.
void fitColumns(wxListCtrl* list, int sampleRows = 50);

struct ListColumn {
    std::string title;
    int width;
};

// The widgets of a list input and what does not depend on the row type.
class ListControls {
public:
    struct Labels {
        std::string add = "Add Entry", edit = "Edit", remove = "Delete";
    };
    ListControls(CalcFrame* frame, wxWindow* parent, wxSizer* sizer, const std::string& name,
                 const std::vector<ListColumn>& columns, wxSize size, const Labels& labels);
    virtual ~ListControls() = default;

    wxListCtrl* list() const { return list_; }
    wxButton* addButton() const { return add_; }
    wxButton* editButton() const { return edit_; }
    wxButton* deleteButton() const { return delete_; }
    // The first selected row, or -1.
    long firstSelected() const;
    void select(long row, bool on = true);

protected:
    void put(long at, const std::vector<std::string>& cells, bool insert);
    CalcFrame* frame_;
    wxListCtrl* list_;
    wxButton* add_;
    wxButton* edit_;
    wxButton* delete_;
};

// A list of rows of type Row. ask(start, rows) asks for a row: start is null when adding and
// the row being edited otherwise, rows are the list's rows (for checks against the others); it
// gives nothing when cancelled. Edit works on the first selected
// row and refuses with ERR_EDIT_SELECT when none is; Delete removes every selected row.
// Create with make(): the buttons keep the list alive as long as the window lives.
template <class Row>
class ListInput : public ListControls {
public:
    using Cells = std::function<std::vector<std::string>(const Row&)>;
    using Ask = std::function<std::optional<Row>(const Row* start, const std::vector<Row>& rows)>;

    static std::shared_ptr<ListInput> make(CalcFrame* frame, wxWindow* parent, wxSizer* sizer,
                                           const std::string& name,
                                           const std::vector<ListColumn>& columns, wxSize size,
                                           Cells cells, Ask ask, const Labels& labels = {}) {
        std::shared_ptr<ListInput> l(new ListInput(frame, parent, sizer, name, columns, size,
                                                   std::move(cells), std::move(ask), labels));
        l->bind(l);
        return l;
    }

    const std::vector<Row>& rows() const { return rows_; }
    bool empty() const { return rows_.empty(); }
    void add(const Row& r) {
        rows_.push_back(r);
        put(static_cast<long>(rows_.size() - 1), cells_(r), true);
        changed();
    }
    void replace(std::size_t at, const Row& r) {
        rows_.at(at) = r;
        put(static_cast<long>(at), cells_(r), false);
        changed();
    }
    void removeSelected() {
        bool any = false;
        for (long at = list_->GetItemCount() - 1; at >= 0; --at)
            if (list_->GetItemState(at, wxLIST_STATE_SELECTED)) {
                list_->DeleteItem(at);
                rows_.erase(rows_.begin() + at);
                any = true;
            }
        if (any) changed();
    }
    // Runs after every add, edit and delete.
    void onChange(std::function<void()> f) { onChange_ = std::move(f); }

    void addClicked() {
        if (auto r = ask_(nullptr, rows_)) add(*r);
    }
    void editClicked() {
        long at = firstSelected();
        if (at < 0) return refuseEdit();
        if (auto r = ask_(&rows_[static_cast<std::size_t>(at)], rows_))
            replace(static_cast<std::size_t>(at), *r);
    }

private:
    ListInput(CalcFrame* frame, wxWindow* parent, wxSizer* sizer, const std::string& name,
              const std::vector<ListColumn>& columns, wxSize size, Cells cells, Ask ask,
              const Labels& labels)
        : ListControls(frame, parent, sizer, name, columns, size, labels),
          cells_(std::move(cells)),
          ask_(std::move(ask)) {}
    void bind(const std::shared_ptr<ListInput>& self) {
        add_->Bind(wxEVT_BUTTON, [self](wxCommandEvent&) { self->addClicked(); });
        edit_->Bind(wxEVT_BUTTON, [self](wxCommandEvent&) { self->editClicked(); });
        delete_->Bind(wxEVT_BUTTON, [self](wxCommandEvent&) { self->removeSelected(); });
    }
    void changed() {
        if (onChange_) onChange_();
    }
    void refuseEdit();

    Cells cells_;
    Ask ask_;
    std::vector<Row> rows_;
    std::function<void()> onChange_;
};

void refuseEditMessage(CalcFrame* frame);

template <class Row>
void ListInput<Row>::refuseEdit() {
    refuseEditMessage(frame_);
}

// The isotherm file the file-open dialog gives ("" when cancelled): prompt
// "Choose an isotherm file to load", the one filter "All Compatible Files".
std::string askIsothermFile(Dialogs& dialogs);

}  // namespace hyx::gui
