/*
 * Writes values into the sheet's cells from the tools, the keyboard, check boxes and saved
 * readings. Direct entries go through commitInto(), which updates the cell, asks for the workbook
 * to be stored and moves the cursor. Keyboard editing is a longer path: openKeyboard() ties the
 * edit box to a cell through its user data, text changes are mirrored into that cell, and
 * storeEditedCell() ends the edit. attach() must come first, since the rest works on the pointers
 * it sets.
 */
#include "screens/SheetCellCommits.h"

#include "core/BTContext.h"
#include "core/BTDataRipository.h"
#include "core/ModelDelegate.h"
#include "core/ReportData.h"
#include "engine/AudioEngine.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "screens/SceneCommons.h"
#include "screens/SheetControlPanel.h"
#include "screens/SheetExport.h"
#include "spreadsheet/Cell.h"
#include "spreadsheet/Sheet.h"
#include "spreadsheet/SpreadSheetView.h"

namespace btframework {

using engine::Size;
using engine::Vec2;

// The pointers are kept as given, without retaining them, so the objects must outlive their use
// here. The report may be null; the screen and the workbook are used unchecked.
void SheetCellCommits::attach(engine::Node* screen, spreadsheet::SpreadSheetView* sheetView, SheetControlPanel* panel,
                              SheetExport* workbook, ReportData* report, engine::ui::EditBox* editBox, float s,
                              float width) {
    screen_ = screen;
    sheetView_ = sheetView;
    panel_ = panel;
    workbook_ = workbook;
    report_ = report;
    editBox_ = editBox;
    s_ = s;
    width_ = width;
}

void SheetCellCommits::setCellText(spreadsheet::Cell* cell, const std::string& text) {
    if (!cell) return;
    if (cell->_checkBox) {
        // A check box takes no text: it becomes ticked when the text equals its ticked text
        // exactly, and unticked for anything else.
        cell->_ticked = text == cell->_tickedText;
    } else {
        cell->_text = text;
    }
    cell->_textChanged = true;
    cell->_contentSet = true;
}

void SheetCellCommits::afterStore() {
    workbook_->request();
    if (report_) report_->flash();
}

void SheetCellCommits::moveCursor() {
    spreadsheet::Sheet* sheet = sheetView_ ? sheetView_->getSheet() : nullptr;
    if (!sheet || !panel_) return;
    switch (panel_->direction) {
    case SheetControlPanel::DIRECTION_DOWN:
        sheet->_nextEnabled = true;
        sheet->setNextCell(false);
        break;
    // Leaves before the focus call below, so with the direction off the view does not follow the
    // active cell from here.
    case SheetControlPanel::DIRECTION_OFF: sheet->_nextEnabled = false; return;
    default:
        sheet->_nextEnabled = true;
        sheet->setNextCell(true);
        break;
    }
    sheetView_->focusToActiveCell(false);
}

void SheetCellCommits::commit(const std::string& text) {
    spreadsheet::Sheet* sheet = sheetView_ ? sheetView_->getSheet() : nullptr;
    spreadsheet::Cell* cell = sheet ? sheet->getActiveCell() : nullptr;
    if (cell) commitInto(cell, text);
}

// The cell and the sheet view must not be null. The cursor moves last, so that the value is
// written and its storing requested while this cell is still the active one.
void SheetCellCommits::commitInto(spreadsheet::Cell* cell, const std::string& text) {
    cell->beginUpdating();
    setCellText(cell, text);
    cell->endUpdating();
    sheetView_->syncCellContents();
    afterStore();
    moveCursor();
}

void SheetCellCommits::commitLater(const std::string& text, const std::string& key) {
    // The text is captured by copy, but the target cell is looked up when the callback runs: the
    // value goes to whichever cell is active by then.
    screen_->scheduleOnce([this, text](float) { commit(text); }, 0, key);
}

// The tick is flipped inside the callback, on the cell passed in and not on the active one, so the
// cell must still exist at that time. The cursor stays where it is.
void SheetCellCommits::toggleCheck(spreadsheet::Cell* cell) {
    screen_->scheduleOnce(
        [this, cell](float) {
            cell->beginUpdating();
            cell->_textChanged = true;
            cell->_contentSet = true;
            cell->_ticked = !cell->_ticked;
            cell->endUpdating();
            sheetView_->syncCellContents();
            afterStore();
        },
        0, "toggleCheck");
}

// Returns true when the code belongs to a tool handled here, even if there was nothing to act on,
// and false for other codes, which are left to the caller.
bool SheetCellCommits::useTool(int code) {
    spreadsheet::Sheet* sheet = sheetView_ ? sheetView_->getSheet() : nullptr;
    spreadsheet::Cell* cell = sheet ? sheet->getActiveCell() : nullptr;
    switch (code) {
    case SheetControlPanel::TOOL_CUT:
        if (!cell) return true;
        clipboard_ = cell->getShownText();
        clipboardFilled_ = true;
        // Cutting is a copy followed by an ordinary commit of empty text, so it also requests a
        // store and moves the cursor.
        commit("");
        return true;
    case SheetControlPanel::TOOL_COPY:
        if (!cell) return true;
        clipboard_ = cell->getShownText();
        clipboardFilled_ = true;
        return true;
    case SheetControlPanel::TOOL_PASTE:
        // The flag tells a clipboard never filled from one holding an empty text, which can be
        // pasted to clear a cell. The clipboard is read when the callback runs.
        if (clipboardFilled_) screen_->scheduleOnce([this](float) { commit(clipboard_); }, 0, "Clipboard");
        return true;
    case SheetControlPanel::TOOL_KEYBOARD: openKeyboard(); return true;
    default: return false;
    }
}

void SheetCellCommits::placeEditBox(spreadsheet::Cell* cell) {
    const std::string& text = cell->getShownText();
    // A throwaway label measures how high the box must be; "M" stands in for an empty text so that
    // there is still a line to measure. The font size is cut to a whole number: s_ = 1.3 gives
    // 41.6 and so 41.
    engine::Label* probe = engine::Label::createWithTTF(text.empty() ? "M" : text, SceneCommons::BODY_FONT,
                                                        static_cast<float>(static_cast<int>(32 * s_)));
    const float height = (probe ? probe->getContentSize().height : 32 * s_) + 8;
    editBox_->setContentSize(Size(width_, height));
    const Vec2 lower = cell->convertToWorldSpace(Vec2(0, 0));
    editBox_->setPosition(Vec2(editBox_->getPosition().x, lower.y - height / 2));
}

void SheetCellCommits::openKeyboard() {
    spreadsheet::Sheet* sheet = sheetView_ ? sheetView_->getSheet() : nullptr;
    spreadsheet::Cell* cell = sheet ? sheet->getActiveCell() : nullptr;
    if (!cell) return;
    sheetView_->scrollToActiveCell(nullptr);
    // From here isEditing() is true and readings wait, until storeEditedCell() clears the user
    // data.
    editBox_->setUserData(cell);
    editBox_->setText(cell->getShownText());
    placeEditBox(cell);
    editBox_->setVisible(true);
    editBox_->openKeyboard();
}

// Writes the text into the cell as it is typed but requests no store; that is left to
// storeEditedCell(). The box is placed again because the new text may have another height.
void SheetCellCommits::editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) {
    auto* cell = static_cast<spreadsheet::Cell*>(box->getUserData());
    spreadsheet::Sheet* sheet = sheetView_ ? sheetView_->getSheet() : nullptr;
    if (!cell || !sheet) return;
    sheet->beginUpdating();
    setCellText(cell, text);
    sheet->endUpdating();
    placeEditBox(cell);
}

void SheetCellCommits::editBoxReturn(engine::ui::EditBox*) {
    // Put off by a scheduled callback under a key of its own, so that storeEditedCell() can cancel
    // it when the edit is ended another way first.
    screen_->scheduleOnce([this](float) { storeEditedCell(true); }, 0, "editBoxReturn");
}

bool SheetCellCommits::isEditing() const { return editBox_ && editBox_->getUserData() != nullptr; }

// Does nothing when no cell is being edited, so it may be called at any time. With moveOn false
// the value is stored and the box hidden, but the view does not scroll and the cursor stays.
void SheetCellCommits::storeEditedCell(bool moveOn) {
    auto* cell = editBox_ ? static_cast<spreadsheet::Cell*>(editBox_->getUserData()) : nullptr;
    if (!cell || !sheetView_) return;
    // The box lets go of the cell first: closing the keyboard reports a return,
    // whose commit must then find nothing to do.
    editBox_->setUserData(nullptr);
    if (editBox_->isEditing()) editBox_->closeKeyboard();
    // Comes after closing the keyboard, so that a return reported by the closing is cancelled as
    // well.
    screen_->unschedule("editBoxReturn");
    cell->beginUpdating();
    setCellText(cell, editBox_->getText());
    cell->endUpdating();
    sheetView_->syncCellContents();
    editBox_->setVisible(false);
    if (moveOn) sheetView_->scrollToActiveCell(nullptr);
    afterStore();
    if (moveOn) moveCursor();
}

// Handles at most one reading per call, the oldest in the queue, so a backlog needs repeated
// calls.
void SheetCellCommits::enterSavedReading(BTContext* context) {
    if (!context || !context->data) return;
    BTDataRipository* queue = context->data->getRepogitory();
    // While the keyboard edits a cell, readings wait in the queue: the return
    // would overwrite the entry and move the cursor a second time.
    if (!queue || queue->empty() || isEditing()) return;
    const std::string record = queue->front();
    // Removed before the checks below, so a reading that arrives with automatic entry off, or with
    // no active cell, is used up and not entered later. The record was copied first because the
    // entry leaves the queue here.
    queue->remove({0});
    if (!panel_ || panel_->autoEntry != SheetControlPanel::AUTO_ON || !context->model) return;
    spreadsheet::Sheet* sheet = sheetView_ ? sheetView_->getSheet() : nullptr;
    spreadsheet::Cell* cell = sheet ? sheet->getActiveCell() : nullptr;
    if (!cell) return; // no sheet built, or no active cell: nothing is entered
    // Asks for the text with its unit first: a record that gives nothing even then is skipped, and
    // the cell keeps its content.
    if (context->model->getReportText(record, true, 0).empty()) return;
    const std::string text =
        context->model->getReportText(record, panel_->withUnit, SheetControlPanel::holdCode(panel_->hold));
    commitInto(cell, text);
    // moveCursor() returns without focusing when the direction is off, so the view is brought to
    // the filled cell here.
    if (panel_->direction == SheetControlPanel::DIRECTION_OFF) sheetView_->focusToActiveCell(false);
    engine::AudioEngine::getInstance()->playEffect("pi.wav", false, 1.0f, 1.0f, 1.0f);
}

} // namespace btframework
