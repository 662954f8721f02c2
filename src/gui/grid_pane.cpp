#include "grid_pane.h"

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "wx_dialogs.h"

namespace hyx::gui {

namespace {

// Text measured through the toolkit costs a layout per call; a string's width is estimated
// from the widths of its characters, each measured once.
class CharWidths {
public:
    explicit CharWidths(wxDC& dc) : dc_(dc) {}
    int estimate(const wxString& text) {
        int w = 0;
        for (wxUniChar ch : text) {
            auto [it, added] = widths_.try_emplace(ch.GetValue(), 0);
            if (added) it->second = dc_.GetTextExtent(wxString(ch)).x;
            w += it->second;
        }
        return w;
    }

private:
    wxDC& dc_;
    std::unordered_map<wxUint32, int> widths_;
};

}  // namespace

GridTable::GridTable(TableData& data)
    : data_(data), even_(new wxGridCellAttr), odd_(new wxGridCellAttr) {
    Rgb e = hyx::rowColour(0), o = hyx::rowColour(1);
    even_->SetBackgroundColour(wxColour(e.r, e.g, e.b));
    odd_->SetBackgroundColour(wxColour(o.r, o.g, o.b));
    even_->SetReadOnly();
    odd_->SetReadOnly();
}

GridTable::~GridTable() {
    even_->DecRef();
    odd_->DecRef();
}

wxString GridTable::GetValue(int row, int col) {
    return wxs(data_.GetValue(row, col));
}

void GridTable::SetValue(int row, int col, const wxString& value) {
    data_.SetValue(row, col, str(value));
}

wxString GridTable::GetColLabelValue(int col) {
    return wxs(data_.GetColLabelValue(col).value_or(""));
}

wxString GridTable::GetRowLabelValue(int row) {
    return wxs(data_.GetRowLabelValue(row).value_or(""));
}

wxGridCellAttr* GridTable::GetAttr(int row, int, wxGridCellAttr::wxAttrKind) {
    wxGridCellAttr* a = row % 2 == 0 ? even_ : odd_;
    a->IncRef();
    return a;
}

LargeGridPane::LargeGridPane(wxWindow* parent, const wxColour& colour)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN) {
    SetBackgroundColour(colour);
    grid = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxSize(640, 480));
    grid->SetTable(new GridTable(data), true, wxGrid::wxGridSelectCells);
    grid->EnableEditing(false);
    grid->SetRowLabelSize(0);
    grid->DisableDragColMove();
    grid->DisableDragRowSize();
    grid->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &LargeGridPane::onLeftClick, this);
    // Label clicks neither sort nor move columns.
    grid->Bind(wxEVT_GRID_LABEL_LEFT_DCLICK, [](wxGridEvent&) {});
    auto* s = new wxBoxSizer(wxVERTICAL);
    s->Add(grid, 1, wxEXPAND);
    SetSizer(s);
}

void LargeGridPane::resetView() {
    int rows = data.GetNumberRows(), cols = data.GetNumberCols();
    if (rows == rows_ && cols == cols_) {
        grid->ForceRefresh();
        return;
    }
    grid->BeginBatch();
    for (const auto& n : resizeNotices(rows_, cols_, rows, cols)) {
        int kind = n.kind == GridNotice::RowsDeleted    ? wxGRIDTABLE_NOTIFY_ROWS_DELETED
                   : n.kind == GridNotice::RowsAppended ? wxGRIDTABLE_NOTIFY_ROWS_APPENDED
                   : n.kind == GridNotice::ColsDeleted  ? wxGRIDTABLE_NOTIFY_COLS_DELETED
                                                        : wxGRIDTABLE_NOTIFY_COLS_APPENDED;
        bool deleted =
            kind == wxGRIDTABLE_NOTIFY_ROWS_DELETED || kind == wxGRIDTABLE_NOTIFY_COLS_DELETED;
        wxGridTableMessage msg(grid->GetTable(), kind, deleted ? n.position : n.count,
                               deleted ? n.count : 0);
        grid->ProcessTableMessage(msg);
    }
    grid->EndBatch();
    rows_ = rows;
    cols_ = cols;
    grid->ForceRefresh();
}

void LargeGridPane::updateTable(TableRows rows, const std::vector<std::string>& labels) {
    grid->ClearSelection();
    data.updateTable(std::move(rows), labels);
    resetView();
    sizeColumns();
}

void LargeGridPane::sizeColumns() {
    int cols = data.GetNumberCols(), rows = data.GetNumberRows();
    if (cols == 0) return;
    wxClientDC dc(grid->GetGridWindow());
    dc.SetFont(grid->GetDefaultCellFont());
    wxClientDC ldc(grid->GetGridColLabelWindow());
    ldc.SetFont(grid->GetLabelFont());
    const int sample = 300;
    // Only the widest sampled cells by estimate are measured exactly.
    const std::size_t exact = 4;
    CharWidths chars(dc);
    std::vector<std::pair<int, wxString>> cells;
    int maxLines = 1;
    for (int c = 0; c < cols; ++c) {
        wxString label = wxs(data.GetColLabelValue(c).value_or(""));
        int w = 0, lines = 0;
        for (const auto& part : wxSplit(label, '\n')) {
            w = std::max(w, ldc.GetTextExtent(part).x);
            ++lines;
        }
        maxLines = std::max(maxLines, lines);
        cells.clear();
        auto take = [&](int r) {
            wxString v = wxs(data.GetValue(r, c));
            cells.emplace_back(chars.estimate(v), std::move(v));
        };
        for (int r = 0; r < std::min(rows, sample); ++r) take(r);
        for (int r = std::max(sample, rows - sample); r < rows; ++r) take(r);
        auto widest = cells.begin() + static_cast<std::ptrdiff_t>(std::min(exact, cells.size()));
        std::partial_sort(cells.begin(), widest, cells.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto it = cells.begin(); it != widest; ++it)
            w = std::max(w, dc.GetTextExtent(it->second).x);
        grid->SetColSize(c, c == 1 ? 120 : w + 14);
    }
    grid->SetColLabelSize(maxLines * ldc.GetCharHeight() + 8);
    grid->ForceRefresh();
}

void LargeGridPane::onLeftClick(wxGridEvent& e) {
    if (e.ShiftDown() || e.ControlDown()) {
        e.Skip();
        return;
    }
    grid->SetGridCursor(e.GetRow(), e.GetCol());
    if (e.GetCol() == 0 && data.toggleMark(e.GetRow()))
        grid->RefreshBlock(e.GetRow(), 0, e.GetRow(), 0);
    e.Skip();
}

void LargeGridPane::SelectVisible() {
    int rows = data.GetNumberRows(), cols = data.GetNumberCols();
    if (rows == 0 || cols == 0) return;
    int row = grid->GetFirstFullyVisibleRow();
    int col = std::max(0, grid->GetFirstFullyVisibleColumn());
    if (row < 0) return;
    int last = row;
    while (last + 1 < rows && grid->IsVisible(last + 1, col, true)) ++last;
    grid->ClearSelection();
    grid->SelectBlock(row, 0, last, cols - 1);
}

void LargeGridPane::SelectAllCells() {
    grid->ClearSelection();
    grid->SelectAll();
}

GridSelection LargeGridPane::selection() const {
    GridSelection s;
    s.cursorRow = std::max(0, grid->GetGridCursorRow());
    s.cursorCol = std::max(0, grid->GetGridCursorCol());
    wxGridCellCoordsArray cells = grid->GetSelectedCells();
    for (size_t i = 0; i < cells.GetCount(); ++i)
        s.cells.push_back({cells[i].GetRow(), cells[i].GetCol()});
    wxGridCellCoordsArray tl = grid->GetSelectionBlockTopLeft();
    wxGridCellCoordsArray br = grid->GetSelectionBlockBottomRight();
    for (size_t i = 0; i < tl.GetCount() && i < br.GetCount(); ++i)
        s.blocks.push_back({tl[i].GetRow(), tl[i].GetCol(), br[i].GetRow(), br[i].GetCol()});
    wxArrayInt selCols = grid->GetSelectedCols();
    for (size_t i = 0; i < selCols.GetCount(); ++i) s.columns.push_back(selCols[i]);
    // Whole rows (Select All selects every row) count as one block over all columns. They are
    // read from the selection's blocks: the grid's list of selected rows takes time quadratic
    // in their number (minutes for a long test).
    if (s.blocks.empty()) {
        const int lastCol = data.GetNumberCols() - 1;
        int lo = -1, hi = -1;
        for (const wxGridBlockCoords& b : grid->GetSelectedBlocks()) {
            if (b.GetLeftCol() != 0 || b.GetRightCol() != lastCol) continue;
            lo = lo < 0 ? b.GetTopRow() : std::min(lo, b.GetTopRow());
            hi = std::max(hi, b.GetBottomRow());
        }
        if (lo >= 0) s.blocks.push_back({lo, 0, hi, lastCol});
    }
    return s;
}

bool LargeGridPane::copyToClipboard(std::string* copied) {
    auto text = data.clipboardText(selection());
    if (!text) return false;
    if (copied) *copied = *text;
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(wxs(*text)));
        wxTheClipboard->Flush();
        wxTheClipboard->Close();
    }
    return true;
}

}  // namespace hyx::gui
