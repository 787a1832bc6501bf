#pragma once
// The record list of the drawing display: one row per box, over all views
// in order ("1-1", "1-2", ... "2-1", ...), each showing the record at the
// box's position with the columns the data set defines and the user chose
// to see.
//
// - Rows and their cell buttons carry view number x 200 + box number as
//   their tag (201, 202, ... for view 1; 401, ... for view 2).
// - In normal mode the control panel stands above the list and the column
//   header opens the column editor; a record made since the transaction
//   began carries "new.png"; a row makes its box the active one; the comment
//   and value cells open a one-line editor that writes the record back (a
//   value also fills its box and sets the box's record number in the drawing
//   file); a location cell opens the map.
// - In delete mode a row toggles its check and its record in the screen's
//   selection.
// - Rows are built at most 10 a frame (drawDataList()); a record the context
//   names as changed gets its row built anew in the next frame.
//
// Sizes: the list is w x h in the screen's units; the frame inside it, the
// header and the rows are in units scaled by s (the rows' own sizes are
// unscaled, as the list view is).

#include <string>
#include <vector>

#include "engine/Layer.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "screens/DrawingDisplayActions.h"
#include "widgets/CommentEditorDelegate.h"

namespace engine::ui {
class Button;
class ListView;
} // namespace engine::ui

namespace btframework {

struct DataListColInfo;

class DrawingDisplayDataList : public engine::Layer, public CommentEditorDelegate {
public:
    static constexpr int TAG_COLUMNS = -120;
    static constexpr int VIEW_TAG_STEP = 200;
    static constexpr int ROWS_PER_FRAME = 10;
    static constexpr float CONTROL_PANEL_HEIGHT = 50;
    static constexpr const char* CHECK_NAME = "check";

    // controlPanel (normal mode only, may be null) goes on top of the list.
    static DrawingDisplayDataList* create(const DrawingDisplayActions& actions, const engine::Size& size,
                                          const engine::Vec2& centre, float s, bool deleteMode,
                                          engine::Node* controlPanel);

    using engine::Layer::init;
    virtual bool init(const DrawingDisplayActions& actions, const engine::Size& size, const engine::Vec2& centre,
                      float s, bool deleteMode, engine::Node* controlPanel);

    // The frame's work: the row of the record the context names as changed,
    // or else up to 10 more rows; true in the latter case once every record
    // has its row.
    bool drawDataList();

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchButtonCallback_Comment(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchButtonCallback_Map(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchButtonCallback_Value(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    bool CommentEditorClosing(CommentEditor* editor, CommentEditorResult result) override;

    engine::ui::ListView* getListView() const { return listView; }
    int getRowsBuilt() const { return rowsBuilt_; }

    // The box counts of the shown views; without a display (delete mode
    // opened on its own) those of the drawing file.
    static std::vector<int> boxCounts(const BTContext* context);
    static int recordCount(const BTContext* context);

    // --- Rules kept apart so they can be checked alone ----------------------
    // The fields of a comma-separated record (an empty last field dropped).
    static std::vector<std::string> recordFields(const std::string& record);
    // The record position of a row tag, given each view's box count; -1 when
    // the tag names no box.
    static int recordPosition(int tag, const std::vector<int>& boxCounts);
    // The row tag of a record position, 0 when it has no box.
    static int rowTag(int position, const std::vector<int>& boxCounts);
    // Sets field `field` of a comma-separated record as the comment and value
    // edits do: short records are padded, every field ends with ",", and a
    // last-field target gets one empty field after it.
    static std::string setRecordField(const std::string& record, int field, const std::string& text);
    // The record index a changed-record number names while the view tagged
    // activeViewTag is active (the number is that tag + the index); -1 for none.
    static int changedRecordIndex(int changedRecord, int activeViewTag);

private:
    void drawHeader(const engine::Size& size, float W, float p, float s);
    // The weights of the shown columns, summed (0 for none).
    float shownWidthSum(const DataListColInfo* columns) const;
    engine::ui::Button* buildRow(int record, int viewNumber, int boxNumber, bool withTick);
    // Adds the next batch of rows; true once every record has its row.
    bool insertData();
    void replaceRowData(int index);
    void toggleRow(engine::Node* row);
    void openCellEditor(engine::Node* cell, bool value);
    // The fields of a stored record in drawing order, whichever kind of data
    // set the screen shows (a drawing's, or an instrument model's own).
    std::vector<std::string> drawingFields(const std::string& record) const;
    std::vector<std::string> drawingFields(int record) const;

    DrawingDisplayActions actions_;
    BTContext* context = nullptr;
    bool deleteMode_ = false;
    engine::ui::ListView* listView = nullptr;
    int rowsBuilt_ = 0;
    int rowViewIndex_ = 0;
    int rowBoxNumber_ = 1;
    bool listBuilt_ = false; // every record's row built once
};

} // namespace btframework
