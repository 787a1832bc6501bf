/*
 * Shows the data set as a scrolling list under a heading, and lets the user open records, select
 * them or edit their comments. init() builds the frame and an empty list; drawDataList() must then
 * be called repeatedly, as one call adds at most ten rows. The list view calls fillRow() to build
 * or release a row's contents, which are read afresh from the data set. The record index links it
 * all: it is the tag of rows, comment buttons and the comment editor. Rows do not follow a removal
 * of records, so the list has to be built again after one.
 */
#include "screens/MeasuringDataList.h"

#include <algorithm>
#include <cstring>

#include "core/BTContext.h"
#include "core/BTData.h"
#include "core/DataListColInfo.h"
#include "core/LegibleText.h"
#include "core/ModelDelegate.h"
#include "core/StringUtils.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "screens/SceneCommons.h"
#include "screens/ScreenWidgets.h"
#include "widgets/CommentEditor.h"
#include "widgets/CommentRecord.h"
#include "widgets/DialogKit.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {

const engine::Color3B HEADING_GREY{128, 128, 128};
const engine::Color4F SEPARATOR{0.1796875f, 0.2265625f, 0.296875f, 1};
constexpr float ROW_HEIGHT = 48;
// The keys are also column titles: a comment button is named after its column's title, and
// commentField() compares that name with them.
constexpr const char* COMMENT1 = "datalist.comment1";
constexpr const char* COMMENT2 = "datalist.comment2";

// Puts a node's centre on the point, whatever its anchor.
void placeCentred(engine::Node* node, const Vec2& point) {
    // setPosition() places the anchor, so the offset from the centre to the anchor is added. With
    // anchor (0, 0), width 100, scale 1 and point.x 50 the node goes to x = 50 - 0.5 * 100 = 0 and
    // spans 0 to 100.
    const Size size = node->getContentSize();
    const Vec2 anchor = node->isIgnoreAnchorPointForPosition() ? Vec2(0, 0) : node->getAnchorPoint();
    node->setPosition(Vec2(point.x + (anchor.x - 0.5f) * size.width * node->getScaleX(),
                           point.y + (anchor.y - 0.5f) * size.height * node->getScaleY()));
}

// Stands in when createDataListContent() supplies nothing, so that a comment button still has a
// child whose size CommentEditorClosing() can read. Null when the label cannot be made.
engine::Label* emptyCell(const Size& size) {
    engine::Label* label = engine::Label::createWithTTF("", SceneCommons::BODY_FONT, 14);
    if (label) label->setDimensions(size.width, size.height);
    return label;
}

// The comment text inside its button, clear of the button's frame.
Size commentTextArea(const Size& button) {
    return Size(std::max(button.width - 2 * DialogKit::BUTTON_TEXT_INSET, 1.0f), button.height);
}

// The record field of a comment column key; -1 for other keys or a model without it.
int commentField(BTContext* context, const std::string& key) {
    // isCommentColumn() accepts a title by its prefix alone, so a further comment column needs its
    // key here too, or its button opens no editor.
    if (!context) return -1;
    if (key == COMMENT1) return context->getRecordColumnIndex(ModelDelegate::FIELD_COMMENT1);
    if (key == COMMENT2) return context->getRecordColumnIndex(ModelDelegate::FIELD_COMMENT2);
    return -1;
}

} // namespace

MeasuringDataList* MeasuringDataList::create(const MeasuringActions& actions, const Size& size, const Vec2& centre,
                                             float s, bool deleteMode, engine::Node* controlPanel) {
    return engine::createAutoreleased<MeasuringDataList>(actions, size, centre, s, deleteMode, controlPanel);
}

bool MeasuringDataList::init(const MeasuringActions& withActions, const Size& size, const Vec2& centre, float scale,
                             bool deletion, engine::Node* controlPanel) {
    if (!Layer::init()) return false;
    // The fields are set before anything is drawn, since drawHeaderButton() and shownColumns()
    // read the mode and the context from them.
    actions_ = withActions;
    deleteMode = deletion;
    s = scale;
    setContentSize(size);
    ScreenWidgets::placeByCentre(this, centre);
    const float w = size.width, h = size.height;

    // The height kept free for the control panel. With w = 322, h = 401, s = 2 and b = 50 the
    // frame is 320 / 2 = 160 wide and 400 / 2 - 50 = 150 high. The floor of 52 keeps the list
    // view's height, which is 52 less, from going negative.
    const float b = deleteMode ? 0 : CONTROL_PANEL_HEIGHT;
    if (!deleteMode && controlPanel) {
        controlPanel->setPosition(Vec2(w / 2, h - CONTROL_PANEL_HEIGHT / 2));
        addChild(controlPanel);
    }

    // The frame, in units scaled by s.
    const Size frameSize((w - 2) / s, std::max((h - 1) / s - b, 52.0f));
    engine::Layer* frame = engine::Layer::create();
    frame->setContentSize(frameSize);
    frame->setScale(s);
    frame->setIgnoreAnchorPointForPosition(false);
    frame->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The position is in unscaled units. In the example above y = 401 - 1 - 100 - 150 = 150, so
    // the frame spans 0 to 300, with 100 free above it and a margin of 1.
    frame->setPosition(Vec2(1 + frameSize.width * s / 2, h - 1 - b * s - frameSize.height * s / 2));
    addChild(frame);
    if (engine::Scale9Sprite* back = engine::Scale9Sprite::create("datalist_0.png")) {
        back->setContentSize(frameSize);
        back->setPosition(Vec2(frameSize.width / 2, frameSize.height / 2));
        frame->addChild(back);
    }
    drawHeaderButton(frame, frameSize, s);

    engine::DrawNode* line = engine::DrawNode::create();
    line->drawSegment(Vec2(2 * s, frameSize.height - ROW_HEIGHT),
                      Vec2(frameSize.width - 2, frameSize.height - ROW_HEIGHT), 1, SEPARATOR);
    frame->addChild(line);

    listView = engine::ui::ListView::create();
    // The list's top lies at frame height - 49, 1 below the separator. A change of ROW_HEIGHT has
    // to change the 52 here and in the frame's floor as well.
    listView->setContentSize(Size(frameSize.width - 2, frameSize.height - 52));
    listView->setPosition(Vec2(1, 3));
    listView->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    listView->setBounceEnabled(true);
    listView->setItemContentsCallback([this](engine::ui::Widget* row, bool wanted) { fillRow(row, wanted); });
    // Rows scroll as pictures: only the rows coming into view are painted.
    listView->setItemsUseKeptSubtrees(true);
    frame->addChild(listView);
    return true;
}

// One button spans the whole heading. The columns share the width by weight: with 300 units to
// share, weights 1 and 2 give 100 and 200. buildRowContents() uses the same formula, and the two
// must change together or the titles no longer stand over their cells.
void MeasuringDataList::drawHeaderButton(engine::Node* frame, const Size& frameSize, float scale) {
    engine::ui::Button* header = engine::ui::Button::create("datalist_0.png", "datalist_1.png", "datalist_0.png");
    header->setScale9Enabled(true);
    header->setContentSize(Size(frameSize.width, ROW_HEIGHT));
    header->setPosition(Vec2(frameSize.width / 2, frameSize.height - ROW_HEIGHT / 2));
    header->setTag(TAG_COLUMN_HEADER);
    header->setEnabled(!deleteMode);
    header->addTouchEventListener([this](engine::Ref*, TouchType type) {
        if (type == TouchType::ENDED && onColumnHeader) onColumnHeader();
    });
    frame->addChild(header);
    if (!deleteMode) {
        if (engine::Sprite* setup = engine::Sprite::create("setup.png")) {
            setup->setPosition(Vec2(16 / scale, 24));
            header->addChild(setup);
        }
    }

    float sum = 0;
    const std::vector<const DataListColInfo*> columns = shownColumns(&sum);
    if (sum <= 0) return;
    const float m = 32 / scale;
    float x = m;
    for (const DataListColInfo* column : columns) {
        const float cw = (frameSize.width - m - ScreenWidgets::listRightInset(scale)) * column->width / sum;
        ScreenWidgets::columnHeading(header, column->title, cw, ROW_HEIGHT, x + cw / 2, HEADING_GREY);
        x += cw;
    }
}

// Walks the table up to the entry with a null title. The result points into that table and copies
// nothing. Without a context it is empty and the sum is 0, which callers must check before
// dividing; weightSum may be null.
std::vector<const DataListColInfo*> MeasuringDataList::shownColumns(float* weightSum) const {
    std::vector<const DataListColInfo*> shown;
    float sum = 0;
    BTContext* context = actions_.context;
    const DataListColInfo* table = context ? context->getDataListColInfo() : nullptr;
    for (const DataListColInfo* column = table; column && column->title; ++column) {
        if (!context->getHeaderVisible(column->title)) continue;
        shown.push_back(column);
        sum += column->width;
    }
    if (weightSum) *weightSum = sum;
    return shown;
}

bool MeasuringDataList::isCommentColumn(const DataListColInfo& column) {
    return column.title && std::strncmp(column.title, COMMENT_PREFIX, std::strlen(COMMENT_PREFIX)) == 0;
}

// The comparison is by characters, so it follows time only while the fields have a fixed width:
// "9:00" would rank after "10:00". Against the stamp "D-10:00:05," the record "D-10:00:05" is
// shorter and ranks before it, while "D-10:00:06" ranks after it and is new.
bool MeasuringDataList::isNew(const std::vector<std::string>& fields, const std::string& beginTime) {
    if (fields.size() < 2) return false;
    return (fields[0] + "-" + fields[1]).compare(beginTime) >= 0;
}

int MeasuringDataList::recordCount() const {
    BTData* data = actions_.context ? actions_.context->data : nullptr;
    return data ? static_cast<int>(data->getRepogitory()->size()) : 0;
}

// Gives an empty list when there is no data or the index is out of range, so code that indexes the
// result has to check its size first.
std::vector<std::string> MeasuringDataList::fieldsOf(int record) const {
    std::vector<std::string> fields;
    BTData* data = actions_.context ? actions_.context->data : nullptr;
    if (!data || record < 0) return fields;
    const BTDataRipository& records = *data->getRepogitory();
    if (static_cast<std::size_t>(record) < records.size()) {
        StringUtils::split(records[static_cast<std::size_t>(record)], ",", fields);
    }
    return fields;
}

// Continues where the last call stopped: with 25 records, three calls add 0 to 9, 10 to 19 and 20
// to 24 and return false, false and true. Each row goes in at place 0, so the highest record ends
// on top. The count is read again on each call, so a record appended later gets its row on the
// next one.
bool MeasuringDataList::drawDataList() {
    if (!listView) return true;
    const int n = recordCount();
    if (builtRowCount >= n) return true;
    const int end = std::min(builtRowCount + ROWS_PER_FRAME, n);
    const float width = listView->getContentSize().width;
    for (int i = builtRowCount; i < end; ++i) {
        if (engine::ui::Button* row = createRow(i, width)) listView->insertCustomItem(row, 0);
        builtRowCount = i + 1;
    }
    return builtRowCount >= n;
}

// The tag ties the row to its record for the build, the touch handler and rowOf(). The height is
// settled here, so a row has its full size while it is still empty.
engine::ui::Button* MeasuringDataList::createRow(int record, float rw) {
    BTContext* context = actions_.context;
    const float rh = context ? context->getDataListHeight(fieldsOf(record), ROW_HEIGHT) : ROW_HEIGHT;
    engine::ui::Button* row = engine::ui::Button::create("cell_d_0.png", "cell_d_1.png");
    row->setScale9Enabled(true);
    row->setContentSize(Size(rw, rh));
    row->setTag(record);
    row->addTouchEventListener([this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
    return row;
}

// Repeated calls do no harm: an entry in rowContents marks a row as filled, so it is not built
// twice, and without an entry there is nothing to release.
void MeasuringDataList::fillRow(engine::ui::Widget* item, bool wanted) {
    auto* row = dynamic_cast<engine::ui::Button*>(item);
    if (!row) return;
    if (wanted) {
        if (rowContents.count(row)) return;
        // The contents are the children the build adds next to the row's pictures.
        const std::vector<const engine::Node*> pictures(row->getChildren().begin(), row->getChildren().end());
        buildRowContents(row);
        std::vector<const engine::Node*>& contents = rowContents[row];
        for (const engine::Node* child : row->getChildren()) {
            if (std::find(pictures.begin(), pictures.end(), child) == pictures.end()) contents.push_back(child);
        }
        return;
    }
    // The stored pointers are only compared, not followed. The nodes to remove are collected first
    // because removeChild() changes the list of children being walked.
    auto it = rowContents.find(row);
    if (it == rowContents.end()) return;
    const std::vector<const engine::Node*> contents = std::move(it->second);
    rowContents.erase(it);
    // Only the row's live children are touched: a content node gone meanwhile is not.
    std::vector<engine::Node*> gone;
    for (engine::Node* child : row->getChildren()) {
        if (std::find(contents.begin(), contents.end(), child) != contents.end()) gone.push_back(child);
    }
    for (engine::Node* child : gone) row->removeChild(child, true);
}

// Reads the record, the selection and the shown columns as they are now, so a row that scrolls
// back into view shows edits made while it was empty.
void MeasuringDataList::buildRowContents(engine::ui::Button* row) {
    BTContext* context = actions_.context;
    const int record = row->getTag();
    const std::vector<std::string> fields = fieldsOf(record);
    const float rw = row->getContentSize().width, rh = row->getContentSize().height;
    const float m = 32 / s;

    // In record-delete mode the check mark takes the left half of the number
    // column and the number the right half, so that the mark never covers it.
    const float markWidth = deleteMode ? m / 2 : 0;
    // With s = 2 the number column is 16 wide. In record-delete mode the mark has 0 to 8, and the
    // number is 16 - 8 - 4 = 4 wide, centred at 8 + 8 / 2 = 12.
    if (engine::Label* number = engine::Label::createWithTTF(std::to_string(record + 1), SceneCommons::BODY_FONT, 16)) {
        number->enableWrap(false);
        number->setDimensions(std::max(m - markWidth - 4, 1.0f), std::max(rh - 6, 1.0f));
        number->setOverflow(engine::Label::Overflow::SHRINK);
        number->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        number->setColor(engine::Color3B::white());
        number->setPosition(Vec2(markWidth + (m - markWidth) / 2, rh / 2));
        row->addChild(number);
    }

    const bool selected =
        actions_.selection && std::find(actions_.selection->begin(), actions_.selection->end(),
                                        static_cast<unsigned int>(record)) != actions_.selection->end();
    engine::Sprite* mark = nullptr;
    // The check mark is added even for an unselected record, only hidden, because
    // touchButtonCallback() finds it by name and switches its visibility.
    if (deleteMode) {
        mark = engine::Sprite::create("check_g.png");
        if (mark) {
            mark->setName(CHECK);
            mark->setVisible(selected);
        }
    } else if (context && isNew(fields, context->beginTime)) {
        mark = engine::Sprite::create("new.png");
        if (mark) mark->setName(NEW_MARK);
    }
    if (mark) {
        // A mark 20 wide with 8 free gets the scale 0.4. The bounding box is read after this, so
        // the position below uses the shrunk size.
        if (deleteMode && mark->getContentSize().width > markWidth)
            mark->setScale(markWidth / mark->getContentSize().width);
        const Size size = mark->getBoundingBox().size;
        // The check mark stands where a normal row's top is; the new mark goes
        // to the top of every row, so that on a taller row it stays clear of
        // the number centred in the row.
        const float top = deleteMode ? ROW_HEIGHT : rh;
        mark->setPosition(Vec2(size.width / 2, top - size.height / 2));
        row->addChild(mark);
    }

    float sum = 0;
    const std::vector<const DataListColInfo*> columns = shownColumns(&sum);
    // Guards the division, and a positive sum also proves there is a context, which the loop uses
    // without a check.
    if (sum <= 0) return;
    float x = m;
    for (const DataListColInfo* column : columns) {
        const float cw = (rw - m - ScreenWidgets::listRightInset(s)) * column->width / sum;
        const Size cell(std::max(cw - 8, 1.0f), std::max(rh - 6, 1.0f));
        const bool comment = isCommentColumn(*column);
        engine::Node* content = context->createDataListContent(fields, column, comment ? commentTextArea(cell) : cell);
        const Vec2 centre(x + cw / 2, rh / 2);
        if (!comment) {
            if (content) {
                placeCentred(content, centre);
                row->addChild(content);
            }
        } else {
            if (!content) content = emptyCell(commentTextArea(cell));
            engine::ui::Button* button = engine::ui::Button::create("button_0.png", "button_1.png");
            button->setScale9Enabled(true);
            button->setContentSize(cell);
            button->setPosition(centre);
            // Tag and name carry the record and column key to touchButtonCallback_Comment();
            // CommentEditorClosing() finds the button by the same name.
            button->setTag(record);
            button->setName(column->title);
            button->addTouchEventListener(
                [this](engine::Ref* sender, TouchType type) { touchButtonCallback_Comment(sender, type); });
            if (content) {
                placeCentred(content, Vec2(cell.width / 2, cell.height / 2));
                button->addChild(content);
            }
            // Lets CommentEditorClosing() find the text node it replaces. It is stored as
            // engine::Node*, possibly null, and must be cast back to exactly that type.
            button->setUserData(content);
            row->addChild(button);
        }
        x += cw;
    }
}

// With 10 rows built, record 3 is expected at 10 - 1 - 3 = 6. The tag confirms the guess;
// otherwise the whole list is searched.
engine::ui::Button* MeasuringDataList::rowOf(int record) const {
    if (!listView) return nullptr;
    // Rows go on top in record order, so record i is usually count - 1 - i from the top.
    const long guess = static_cast<long>(listView->getItemCount()) - 1 - record;
    if (guess >= 0) {
        engine::ui::Widget* item = listView->getItem(static_cast<std::size_t>(guess));
        if (item && item->getTag() == record) return dynamic_cast<engine::ui::Button*>(item);
    }
    for (engine::ui::Widget* item : listView->getItems()) {
        if (item->getTag() == record) return dynamic_cast<engine::ui::Button*>(item);
    }
    return nullptr;
}

// In record-delete mode a tap toggles the record: starting from nothing, tapping 5, 2 and 5 again
// leaves only 2. New numbers go to the end, so the selection need not be sorted. The listener is
// told last and finds the selection already changed.
void MeasuringDataList::touchButtonCallback(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    auto* row = dynamic_cast<engine::Node*>(sender);
    if (!row) return;
    const int record = row->getTag();
    if (record < 0 || record >= recordCount()) return;
    if (!deleteMode) {
        if (actions_.openDetails) actions_.openDetails(record);
        return;
    }
    if (!actions_.selection) return;
    std::vector<unsigned int>& selection = *actions_.selection;
    const auto number = static_cast<unsigned int>(record);
    // A row whose contents are released shows the selection when they are built again.
    engine::Node* check = row->getChildByName(CHECK);
    const bool selected =
        check ? check->isVisible() : std::find(selection.begin(), selection.end(), number) != selection.end();
    if (selected) {
        selection.erase(std::remove(selection.begin(), selection.end(), number), selection.end());
    } else {
        selection.push_back(number);
    }
    if (check) check->setVisible(!selected);
    if (onSelectionChanged) onSelectionChanged();
}

// Does nothing when the key has no field or the record is too short to hold it. The editor takes
// over the record index and key, so closing it does not depend on this button, which may be
// released with its row meanwhile.
void MeasuringDataList::touchButtonCallback_Comment(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button) return;
    const int record = button->getTag();
    const std::string key = button->getName();
    const std::vector<std::string> fields = fieldsOf(record);
    const int column = commentField(actions_.context, key);
    if (column < 0 || static_cast<std::size_t>(column) >= fields.size()) return;
    CommentEditor* editor = CommentEditor::createSingle(fields[static_cast<std::size_t>(column)],
                                                        SceneCommons::text(key.c_str()), this, "scene.commentinput");
    if (!editor) return;
    editor->setTag(record);
    editor->setName(key);
    if (engine::Scene* screen = getScene()) screen->addChild(editor);
}

// Returns true on each path, whether or not a comment was stored. Record and column are worked out
// again from the editor's tag and name and checked against the data as it is now.
bool MeasuringDataList::CommentEditorClosing(CommentEditor* editor, CommentEditorResult result) {
    if (result != CommentEditorResultOK || !editor) return true;
    BTContext* context = actions_.context;
    BTData* data = context ? context->data : nullptr;
    const int record = editor->getTag();
    const std::string key = editor->getName();
    const int column = commentField(context, key);
    if (!data || column < 0 || record < 0 || record >= recordCount()) return true;

    // The record keeps its form: an edit adds no comma at its end.
    std::string& line = (*data->getRepogitory())[static_cast<std::size_t>(record)];
    line = CommentRecord::replaceField(line, column, editor->comment1);
    data->flash();

    // The cell shows the new comment; a row without contents shows it once they are built.
    engine::ui::Button* row = rowOf(record);
    engine::Node* button = row && rowContents.count(row) ? row->getChildByName(key) : nullptr;
    auto* old = button ? static_cast<engine::Node*>(button->getUserData()) : nullptr;
    if (!button) return true;
    const std::vector<std::string> fields = fieldsOf(record);
    for (const DataListColInfo* shown : shownColumns(nullptr)) {
        if (key != shown->title) continue;
        const Size cell = old ? old->getContentSize() : commentTextArea(button->getContentSize());
        engine::Node* content = context->createDataListContent(fields, shown, cell);
        if (!content) content = emptyCell(cell);
        if (!content) break;
        placeCentred(content, Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
        // The new node is added and noted before the old one is removed, so the user data does not
        // point to a removed node. If no node could be made, the loop has already ended and the
        // old text stays.
        button->addChild(content);
        button->setUserData(content);
        if (old) old->removeFromParent();
        break;
    }
    return true;
}

} // namespace btframework
