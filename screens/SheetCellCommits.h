#pragma once
// What entering a value into a cell of the sheet screen does: every change
// is a cell commit, in this order: set the active cell's text (a check box
// ticks when the text equals its ticked form), store all sheets' contents,
// request an export of the workbook, flash the report data set, then move
// the cursor by the panel's direction (right, down, or stay). There is no
// undo: cut is a commit of an empty text.
//
// Values come from the panel's phrases and tools (cut, copy, paste, the
// keyboard), a tap on a read-only check box (ticked or not, the cursor
// stays), the keyboard's edit box (stored on return, or before another
// sheet is built) and the saved readings: at most one a frame, with
// automatic entry on and a model present, as the model's report text.
// Without a sheet or an active cell nothing is entered, and the reading is
// still taken; while the keyboard edits a cell none is taken, so readings
// wait until the typed text is stored.
//
// Commits asked for "in the next frame" are scheduled on the screen under
// their own keys, so that the screen's leaving cancels them.

#include <string>

#include "engine/ui/EditBox.h"

namespace engine {
class Node;
} // namespace engine

namespace spreadsheet {
class Cell;
class SpreadSheetView;
} // namespace spreadsheet

namespace btframework {

class BTContext;
class ReportData;
class SheetControlPanel;
class SheetExport;

class SheetCellCommits : public engine::ui::EditBoxDelegate {
public:
    // The parts a commit goes through; editBox (width wide, at scale s) is
    // the screen's one keyboard input, with this as its delegate.
    void attach(engine::Node* screen, spreadsheet::SpreadSheetView* sheetView, SheetControlPanel* panel,
                SheetExport* workbook, ReportData* report, engine::ui::EditBox* editBox, float s, float width);

    // Sets a cell's text as an edit does: a check box ticks when the text is its ticked form.
    static void setCellText(spreadsheet::Cell* cell, const std::string& text);

    // A cell commit of text into the active cell (nothing without a sheet or an active cell).
    void commit(const std::string& text);
    // The same in the next frame, scheduled under key.
    void commitLater(const std::string& text, const std::string& key);
    // A read-only check box tapped: ticked or not in the next frame, stored and exported.
    void toggleCheck(spreadsheet::Cell* cell);
    // The panel's cut, copy, paste and keyboard tools; false for other codes.
    bool useTool(int code);
    // Takes at most one saved reading of context and, with automatic entry on, enters it.
    void enterSavedReading(BTContext* context);

    // True from the keyboard tool until the typed text is stored.
    bool isEditing() const;
    // Stores the edit box's text into the cell it edits and hides the box;
    // moveOn then moves the cursor as a commit does. Nothing while no cell is edited.
    void storeEditedCell(bool moveOn);

    const std::string& clipboard() const { return clipboard_; }

    void editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::ui::EditBox* box) override;

private:
    // The commit into cell, from its text on.
    void commitInto(spreadsheet::Cell* cell, const std::string& text);
    // Requests an export of the workbook and flashes the report.
    void afterStore();
    void moveCursor();
    void openKeyboard();
    void placeEditBox(spreadsheet::Cell* cell);

    engine::Node* screen_ = nullptr;
    spreadsheet::SpreadSheetView* sheetView_ = nullptr;
    SheetControlPanel* panel_ = nullptr;
    SheetExport* workbook_ = nullptr;
    ReportData* report_ = nullptr;
    engine::ui::EditBox* editBox_ = nullptr;
    float s_ = 1;
    float width_ = 0;
    std::string clipboard_;
    bool clipboardFilled_ = false;
};

} // namespace btframework
