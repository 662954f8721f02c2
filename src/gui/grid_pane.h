// The grid page: a read-only virtual grid over the table model. Cells are formatted only when
// shown, and columns are sized from the labels and a sample of rows, so a table of 100,000
// records appears at once. A plain click in column 0 toggles the record's chart mark.
#pragma once

#include <wx/grid.h>
#include <wx/panel.h>

#include "model/table_data.h"

namespace hyx::gui {

class GridTable : public wxGridTableBase {
public:
    explicit GridTable(TableData& data);
    ~GridTable() override;
    int GetNumberRows() override { return data_.GetNumberRows(); }
    int GetNumberCols() override { return data_.GetNumberCols(); }
    bool IsEmptyCell(int row, int col) override { return data_.IsEmptyCell(row, col); }
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString& value) override;
    wxString GetColLabelValue(int col) override;
    wxString GetRowLabelValue(int row) override;
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;

private:
    TableData& data_;
    wxGridCellAttr* even_;
    wxGridCellAttr* odd_;
};

class LargeGridPane : public wxPanel {
public:
    LargeGridPane(wxWindow* parent, const wxColour& colour);

    TableData data;
    wxGrid* grid = nullptr;

    // Replaces the rows and tells the grid about the new sizes.
    void updateTable(TableRows rows, const std::vector<std::string>& labels);
    // Column 1 ("Record") 120 pixels; every other column fits its label and a sample of rows.
    void sizeColumns();
    void SelectVisible();
    void SelectAllCells();
    GridSelection selection() const;
    // Puts the selection on the clipboard (kept after the program ends); false when there
    // was nothing to copy.
    bool copyToClipboard(std::string* copied = nullptr);

private:
    void resetView();
    void onLeftClick(wxGridEvent& e);
    int rows_ = 0, cols_ = 0;
};

}  // namespace hyx::gui
