#pragma once
// Receives the taps of a sheet: on an editable cell (before the cursor moves
// there) and on a check box.

namespace spreadsheet {

class Sheet;
class Cell;

class SheetDelegate {
public:
    virtual void onCellTapped(Sheet* sheet, Cell* cell) = 0;

protected:
    ~SheetDelegate() = default;
};

} // namespace spreadsheet
