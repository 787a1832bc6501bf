#pragma once
// The record list of the measuring screen: the data set's records newest
// first, one row per record with its number and the columns the model
// defines and the user chose to see.
//
// - In normal mode the control panel stands above the list and the column
//   header opens the column editor; a new record carries "new.png"; a row
//   opens the record's details; the two comment columns are buttons that
//   open a one-line editor and write the record back to the data file.
// - In record-delete mode a row toggles its check picture and its record
//   number in the screen's selection.
// - Rows are built at most 10 a frame (drawDataList()), so a long data set
//   does not stall the screen and a record saved meanwhile becomes the new
//   top row in the next frame.
// - Every record keeps a light row (its size, number tag and place in the
//   list view); its contents (number, marks, cells, comment buttons) are
//   built only while the row is in or near the view and released once it is
//   well out of it, so a long data set costs what its visible rows cost.
//
// Sizes: the panel is w x h in the screen's units; the frame inside it, the
// header and the rows are in units scaled by s (the rows' own sizes are
// unscaled, as the list view is).

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Layer.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "screens/MeasuringActions.h"
#include "widgets/CommentEditorDelegate.h"

namespace engine::ui {
class Button;
class ListView;
} // namespace engine::ui

namespace btframework {

struct DataListColInfo;

class MeasuringDataList : public engine::Layer, public CommentEditorDelegate {
public:
    static constexpr int ROWS_PER_FRAME = 10;
    static constexpr int TAG_COLUMN_HEADER = -120;
    static constexpr float CONTROL_PANEL_HEIGHT = 50;
    static constexpr const char* CHECK = "check";
    static constexpr const char* NEW_MARK = "new";
    static constexpr const char* COMMENT_PREFIX = "datalist.comment";

    // controlPanel (normal mode only, may be null) goes on top of the list.
    static MeasuringDataList* create(const MeasuringActions& actions, const engine::Size& size,
                                     const engine::Vec2& centre, float s, bool deleteMode, engine::Node* controlPanel);

    using engine::Layer::init;
    virtual bool init(const MeasuringActions& actions, const engine::Size& size, const engine::Vec2& centre, float s,
                      bool deleteMode, engine::Node* controlPanel);

    // Adds up to 10 rows of records not listed yet; true once every record has its row.
    bool drawDataList();

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchButtonCallback_Comment(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    bool CommentEditorClosing(CommentEditor* editor, CommentEditorResult result) override;

    // Told when the column header is released (normal mode) and when the
    // selection changed (record-delete mode).
    std::function<void()> onColumnHeader;
    std::function<void()> onSelectionChanged;

    engine::ui::ListView* getListView() const { return listView; }
    int getBuiltRowCount() const { return builtRowCount; }
    // The row of record i (null when it is not built).
    engine::ui::Button* rowOf(int record) const;
    // The rows whose contents are built.
    std::size_t getFilledRowCount() const { return rowContents.size(); }

    // A record made after the transaction began: date + "-" + time is not
    // smaller than the start stamp (which ends in ",", so a record of the
    // very second it began is not new).
    static bool isNew(const std::vector<std::string>& fields, const std::string& beginTime);
    // True for the comment columns ("datalist.comment..." titles).
    static bool isCommentColumn(const DataListColInfo& column);

private:
    void drawHeaderButton(engine::Node* frame, const engine::Size& frameSize, float s);
    // The light row of a record: picture, size, number tag, touch.
    engine::ui::Button* createRow(int record, float width);
    // Builds (wanted) or releases the row's contents.
    void fillRow(engine::ui::Widget* row, bool wanted);
    void buildRowContents(engine::ui::Button* row);
    // The column table's shown columns, in table order, and their weights' sum.
    std::vector<const DataListColInfo*> shownColumns(float* weightSum) const;
    std::vector<std::string> fieldsOf(int record) const;
    int recordCount() const;

    MeasuringActions actions_;
    bool deleteMode = false;
    float s = 1;
    engine::ui::ListView* listView = nullptr;
    int builtRowCount = 0;
    // The contents each filled row holds, among its children.
    std::unordered_map<const engine::Node*, std::vector<const engine::Node*>> rowContents;
};

} // namespace btframework
