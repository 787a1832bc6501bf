/*
 * Fills a scrolling list with a row per stored record, matched in order to the numbered boxes of
 * the drawing's views. The tag ties it together: rowTag() derives it from a record position,
 * recordPosition() turns it back, and rows, cell buttons and the comment editor carry it, so
 * handlers find their record without a pointer. drawDataList() has to be called repeatedly, since
 * one call adds a batch of rows or replaces one row. An edit goes from a cell to the editor and
 * returns through CommentEditorClosing(), which writes the record and redraws the cell. The
 * holding screen is reached through actions_, and box state through the Drawing singleton.
 */
#include "screens/DrawingDisplayDataList.h"

#include <algorithm>
#include <cstdio>

#include "core/AppShell.h"
#include "core/BTContext.h"
#include "core/BTData.h"
#include "core/BTDataRipository.h"
#include "core/DrawingRecordLayout.h"
#include "core/NativeInterface.h"
#include "drawing/Drawing.h"
#include "drawing/DrawingFile.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "screens/SceneCommons.h"
#include "screens/ScreenWidgets.h"
#include "widgets/CommentEditor.h"

namespace btframework {

namespace {

using engine::Color3B;
using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

constexpr int Z_OVERLAY = 10;
const Color3B GREY{128, 128, 128};

// Record-column ids of the drawing record (not the list's column ids).
constexpr unsigned RECORD_LATITUDE = 30;
constexpr unsigned RECORD_LONGITUDE = 40;
constexpr unsigned RECORD_COMMENT1 = 50;
constexpr unsigned RECORD_COMMENT2 = 60;
constexpr unsigned RECORD_VALUE = 80;

// An index outside the record, negative ones included, reads as an empty field. Callers can
// therefore pass the result of a column lookup straight in, even for a short record.
std::string field(const std::vector<std::string>& fields, int index) {
    return index >= 0 && static_cast<size_t>(index) < fields.size() ? fields[static_cast<size_t>(index)] : "";
}

int recordColumn(unsigned id) { return drawing::Drawing::getInstance()->getDrawingRecordColumnIndex(id); }

// Ends each field with a comma, the last one too. recordFields() drops just the empty piece after
// the final comma, so the pair round-trips: "a" and "" join to "a,," and split into the same two
// fields.
std::string joinFields(const std::vector<std::string>& fields) {
    std::string out;
    for (const std::string& f : fields) out += f + ",";
    return out;
}

} // namespace

// --- Rules --------------------------------------------------------------------

std::vector<std::string> DrawingDisplayDataList::recordFields(const std::string& record) {
    // Empty fields in the middle keep their place, so column indexes stay right: "a,,b" gives
    // three fields, while "a,b" and "a,b," both give two and an empty record gives none.
    std::vector<std::string> fields;
    std::string field;
    for (char c : record) {
        if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty()) fields.push_back(field);
    return fields;
}

// With box counts {3, 5}, tag 402 is view 2, box 2: the 3 boxes of view 1 come first, so the
// position is 3 + 2 - 1 = 4. The bounds test runs before counts is indexed, and box 0 or a box
// past the view's count gives -1.
int DrawingDisplayDataList::recordPosition(int tag, const std::vector<int>& counts) {
    const int view = tag / VIEW_TAG_STEP, box = tag % VIEW_TAG_STEP;
    if (view < 1 || static_cast<size_t>(view) > counts.size() || box < 1 || box > counts[view - 1]) return -1;
    int position = 0;
    for (int i = 0; i < view - 1; ++i) position += counts[i];
    return position + box - 1;
}

// Inverse of recordPosition(). Each view that cannot hold the position takes its box count off:
// with counts {3, 5}, position 4 becomes 1 in the second view and gives 2 x 200 + 1 + 1 = 402.
int DrawingDisplayDataList::rowTag(int position, const std::vector<int>& counts) {
    if (position < 0) return 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (position < counts[i]) return static_cast<int>(i + 1) * VIEW_TAG_STEP + position + 1;
        position -= counts[i];
    }
    return 0;
}

// Setting field 3 of "a,b" to "x" pads to four fields, adds the empty one and gives "a,b,,x,,".
// Setting the same field again finds five fields, so nothing more is appended. The target must not
// be negative, as it is used as an index unchecked; CommentEditorClosing() tests this first.
std::string DrawingDisplayDataList::setRecordField(const std::string& record, int target, const std::string& text) {
    std::vector<std::string> fields = recordFields(record);
    // An eleven-field record written without its trailing comma still has
    // eleven fields; the split drops only an empty last one.
    while (static_cast<int>(fields.size()) <= target) fields.emplace_back();
    fields[static_cast<size_t>(target)] = text;
    if (static_cast<int>(fields.size()) == target + 1) fields.emplace_back();
    return joinFields(fields);
}

int DrawingDisplayDataList::changedRecordIndex(int changedRecord, int activeViewTag) {
    // The context adds the record index to the tag of the view that was
    // active when it saved, and that view is still the active one; taking
    // the tag off again names the record even past 200 records.
    if (changedRecord < 0) return -1;
    // With view tag 200 active, 450 names record 250, where the remainder alone would give 50. The
    // remainder is the fallback when no view tag is known or the number is smaller than the tag.
    if (activeViewTag > 0 && changedRecord >= activeViewTag) return changedRecord - activeViewTag;
    return changedRecord % VIEW_TAG_STEP;
}

std::vector<int> DrawingDisplayDataList::boxCounts(const BTContext* context) {
    std::vector<int> counts = drawing::Drawing::getInstance()->getMeasBoxCounts();
    if (counts.empty() && context)
        for (drawing::DrawingFileItem* item : context->getDrawingItems())
            counts.push_back(static_cast<int>(item->meas.size()));
    return counts;
}

// A missing context or data set counts as zero records, so a range test against this result also
// proves that the data set exists.
int DrawingDisplayDataList::recordCount(const BTContext* context) {
    return context && context->data ? static_cast<int>(context->data->getRepogitory()->size()) : 0;
}

// --- Set-up -------------------------------------------------------------------

DrawingDisplayDataList* DrawingDisplayDataList::create(const DrawingDisplayActions& actions, const Size& size,
                                                       const Vec2& centre, float s, bool deleteMode,
                                                       engine::Node* controlPanel) {
    return engine::createAutoreleased<DrawingDisplayDataList>(actions, size, centre, s, deleteMode, controlPanel);
}

bool DrawingDisplayDataList::init(const DrawingDisplayActions& actions, const Size& size, const Vec2& centre, float s,
                                  bool deleteMode, engine::Node* controlPanel) {
    if (!Layer::init()) return false;
    actions_ = actions;
    context = actions.context;
    deleteMode_ = deleteMode;
    setContentSize(size);
    ScreenWidgets::placeByCentre(this, centre);

    // p is the height kept free above the list for the control panel, in units before scaling;
    // delete mode has no panel, so the frame then takes the full height.
    const float p = deleteMode_ ? 0 : CONTROL_PANEL_HEIGHT;
    if (controlPanel && !deleteMode_) addChild(controlPanel);
    // W and H are in units before scaling, because the inner layer is scaled by s. For a size of
    // 402 x 601 with s = 2 and the 50-unit panel, W is 200 and H is 300 - 50 = 250; the layer's
    // centre is then at y = 600 - 2 x 175 = 250, so it spans 0 to 500 and leaves 100 for the
    // panel.
    const float W = (size.width - 2) / s, H = (size.height - 1) / s - p;
    engine::Layer* inner = engine::Layer::create();
    inner->setContentSize(Size(W, H));
    ScreenWidgets::placeByCentre(inner, Vec2(s * W / 2 + 1, size.height - 1 - s * (p + H / 2)));
    inner->setScale(s);
    if (engine::Scale9Sprite* back = engine::Scale9Sprite::create("datalist_0.png")) {
        back->setContentSize(Size(W, H));
        back->setPosition(Vec2(W / 2, H / 2));
        inner->addChild(back);
    }
    addChild(inner);
    drawHeader(size, W, p, s);

    listView = engine::ui::ListView::create();
    listView->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    listView->setBounceEnabled(true);
    // The list runs from y = 3 to H - 49, which leaves the 48-unit header and a one-unit gap above
    // it.
    listView->setContentSize(Size(W - 2, H - 52));
    listView->setPosition(Vec2(1, 3));
    inner->addChild(listView);
    return true;
}

// The header is a child of this layer and not of the scaled inner one, so it gets scale s itself,
// and its position repeats the offset below the control panel.
void DrawingDisplayDataList::drawHeader(const Size& size, float W, float p, float s) {
    engine::ui::Button* header = engine::ui::Button::create("datalist_0.png", "datalist_1.png", "datalist_0.png");
    header->setScale9Enabled(true);
    header->setContentSize(Size(W, 48));
    header->setScale(s);
    header->setPosition(Vec2(s * W / 2 + 1, size.height - 1 - s * (p + 24)));
    header->setTag(TAG_COLUMNS);
    ScreenWidgets::bind(header, [this](engine::Ref*, TouchType type) {
        if (type == TouchType::ENDED && !deleteMode_ && !actions_.hasLeft()) actions_.openColumnEditor();
    });
    header->setEnabled(!deleteMode_);
    if (!deleteMode_) {
        if (engine::Sprite* setup = engine::Sprite::create("setup.png")) {
            // Dividing by s cancels the header's scale for this offset: the strip before the first
            // column stays 32 screen units wide, with the picture at its middle. buildRow() keeps
            // the same strip for the row number.
            setup->setPosition(Vec2(16 / s, 24));
            header->addChild(setup);
        }
    }
    // In place before its headings, which are fitted to its scale.
    addChild(header);
    const DataListColInfo* columns = context ? context->getDataListColInfo() : nullptr;
    const float sum = shownWidthSum(columns);
    float x = 32 / s;
    // The column table ends at the entry with a null title. Without a context, columns is null and
    // the loop does not run; the test on sum keeps the share below from dividing by zero when no
    // column is shown.
    for (const DataListColInfo* c = columns; c && c->title && sum > 0; ++c) {
        if (!context->getHeaderVisible(c->title)) continue;
        // Shown columns share the width left after the number strip and the right inset, in
        // proportion to their weights: weights 1 and 3 give a quarter and three quarters.
        // buildRow() uses the same formula on the list's width, so change both together or the
        // headings no longer stand over their cells.
        const float width = (W - 32 / s - ScreenWidgets::listRightInset(s)) * c->width / sum;
        ScreenWidgets::columnHeading(header, c->title, width, 48, x + width / 2, GREY);
        x += width;
    }
}

// The context is used unchecked here, so a non-null table may be passed only when the context is
// set.
float DrawingDisplayDataList::shownWidthSum(const DataListColInfo* columns) const {
    float sum = 0;
    for (const DataListColInfo* c = columns; c && c->title; ++c)
        if (context->getHeaderVisible(c->title)) sum += c->width;
    return sum;
}

// --- Rows ---------------------------------------------------------------------

bool DrawingDisplayDataList::drawDataList() {
    if (!listView || !context) return false;
    const int changed = context->rowTag;
    if (changed < 0) return insertData();
    // Cleared before the row is replaced, so one change is handled once and the next call goes
    // back to adding rows. If the record has no row yet, replaceRowData() does nothing and the
    // later fill builds the row from the record as it then stands.
    context->rowTag = -1;
    const int index = changedRecordIndex(changed, drawing::Drawing::getInstance()->getActDrawingDisplayViewTag());
    engine::log("\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85tag:%d\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85", index);
    replaceRowData(index);
    return false;
}

// DrawingRecordLayout reorders the stored fields, so the column indexes from recordColumn() hold
// for the result and not for the raw record.
std::vector<std::string> DrawingDisplayDataList::drawingFields(const std::string& record) const {
    return DrawingRecordLayout::of(context ? context->data : nullptr).toDrawing(recordFields(record));
}

// Indexes the repository without a check; callers must already have tested the record against
// recordCount().
std::vector<std::string> DrawingDisplayDataList::drawingFields(int record) const {
    return drawingFields((*context->data->getRepogitory())[static_cast<size_t>(record)]);
}

engine::ui::Button* DrawingDisplayDataList::buildRow(int record, int viewNumber, int boxNumber, bool withTick) {
    const std::vector<std::string> fields = drawingFields(record);
    std::vector<std::string> cells = fields;
    const std::string date = field(fields, 1);
    std::string time = field(fields, 2);
    // A record without a date shows no time either. The cell is blanked before the row height is
    // worked out from the cells.
    if (date.empty() && cells.size() >= 3) cells[2].clear(), time.clear();
    drawing::Drawing* doc = drawing::Drawing::getInstance();
    const float h = doc->getDrawingDataListHeight(cells, 48);
    const float width = listView->getContentSize().width;
    const float s = AppShell::getDeviceTypeScale();
    engine::ui::Button* row = engine::ui::Button::create("cell_d_0.png", "cell_d_1.png");
    row->setScale9Enabled(true);
    row->setContentSize(Size(width, h));
    // The row and its cell buttons share this tag, which is how every handler gets from a touched
    // node to its record.
    const int tag = viewNumber * VIEW_TAG_STEP + boxNumber;
    row->setTag(tag);
    ScreenWidgets::bind(row, [this](engine::Ref* r, TouchType t) { touchButtonCallback(r, t); });

    char number[32];
    std::snprintf(number, sizeof number, "%d-%d", viewNumber, boxNumber);
    if (engine::Label* label = engine::Label::createWithTTF(number, SceneCommons::BODY_FONT, 16)) {
        label->enableWrap(false);
        label->setDimensions(32 / s - 4, h - 6);
        label->setOverflow(engine::Label::Overflow::SHRINK);
        label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        label->setVerticalAlignment(engine::TextVAlignment::CENTER);
        label->setColor(Color3B::white());
        label->setPosition(Vec2(16 / s, h / 2));
        row->addChild(label);
    }
    auto corner = [&](const char* picture, const char* name, bool visible) {
        engine::Sprite* sign = engine::Sprite::create(picture);
        if (!sign) return;
        const Size ss = sign->getContentSize();
        sign->setPosition(Vec2(ss.width / 2, 48 - ss.height / 2));
        sign->setName(name);
        sign->setVisible(visible);
        row->addChild(sign);
    };
    if (withTick) {
        // The selection belongs to the screen and is read through its pointer, so it must be set
        // whenever rows with ticks are built. The check picture is added to unselected rows too,
        // just hidden, because toggleRow() finds it by name and flips its visibility.
        const std::vector<unsigned int>& selection = *actions_.selection;
        const bool ticked =
            std::find(selection.begin(), selection.end(), static_cast<unsigned>(record)) != selection.end();
        corner("check_g.png", CHECK_NAME, ticked);
    } else if (!deleteMode_ && !date.empty() && date + "-" + time >= context->beginTime) {
        corner("new.png", "new", true);
    }

    const DataListColInfo* columns = context->getDataListColInfo();
    const float sum = shownWidthSum(columns);
    float x = 32 / s;
    for (const DataListColInfo* c = columns; c && c->title && sum > 0; ++c) {
        if (!context->getHeaderVisible(c->title)) continue;
        const float w = (width - 32 / s - ScreenWidgets::listRightInset(s)) * c->width / sum;
        const Size cell(w - 8, h - 6);
        engine::Node* content = doc->createDrawingDataListContent(cells, c, cell);
        const std::string key = c->title;
        // rfind() with position 0 tests for a prefix, so numbered titles such as
        // "datalist.comment1" and "datalist.comment2" both count as comment cells.
        const bool comment = key.rfind("datalist.comment", 0) == 0;
        const bool location = key.rfind("datalist.location", 0) == 0;
        const bool value = key == "datalist.value";
        if (comment || location || value) {
            engine::ui::Button* b = engine::ui::Button::create("button_0.png", "button_1.png");
            b->setScale9Enabled(true);
            b->setContentSize(cell);
            b->setPosition(Vec2(x + w / 2, h / 2));
            b->setTag(tag);
            b->setName(key);
            ScreenWidgets::bind(b, [this, comment, location](engine::Ref* r, TouchType t) {
                if (comment)
                    touchButtonCallback_Comment(r, t);
                else if (location)
                    touchButtonCallback_Map(r, t);
                else
                    touchButtonCallback_Value(r, t);
            });
            // An editable cell without content still gets an empty label, so the button has
            // something to replace after an edit.
            if (!content) content = engine::Label::createWithTTF("", SceneCommons::BODY_FONT, 14);
            if (content) {
                content->setPosition(Vec2(w / 2, h / 2));
                b->addChild(content);
                // The content is remembered on its button so that CommentEditorClosing() can take
                // its size and position and swap it without rebuilding the row.
                b->setUserObject(content);
            }
            row->addChild(b);
        } else if (content) {
            content->setPosition(Vec2(x + w / 2, h / 2));
            row->addChild(content);
        }
        x += w;
    }
    return row;
}

// Progress is kept in rowsBuilt_, rowViewIndex_ and rowBoxNumber_ between calls. With 25 records
// the calls end at 10, 20 and 25 rows and return false, false, true. With no records the first
// call already marks the list as built, so the first reading added later does not reset the active
// box.
bool DrawingDisplayDataList::insertData() {
    const int n = recordCount(context);
    drawing::Drawing* doc = drawing::Drawing::getInstance();
    if (rowsBuilt_ < n) {
        const int end = std::min(rowsBuilt_ + ROWS_PER_FRAME, n);
        // Each batch of the first build starts on the first box. A row added
        // later (a reading appended past the records) leaves the active box
        // where the fill moved it, so the next reading goes to the next box.
        if (!listBuilt_) {
            int first = VIEW_TAG_STEP + 1;
            doc->setMeasAreaByTag(first);
            actions_.updateTextColour();
        }
        const std::vector<int> counts = boxCounts(context);
        for (; rowsBuilt_ < end; ++rowsBuilt_) {
            // A loop and not a single test, so views without boxes are passed over. With box
            // counts {3, 0, 5}, the fourth record has box number 4, moves past views 1 and 2 and
            // becomes "3-1".
            while (static_cast<size_t>(rowViewIndex_) < counts.size() && rowBoxNumber_ > counts[rowViewIndex_]) {
                ++rowViewIndex_;
                rowBoxNumber_ = 1;
            }
            // Records beyond the last box get no row but still count in rowsBuilt_; otherwise the
            // fill would never reach n and never report that it is complete.
            if (static_cast<size_t>(rowViewIndex_) >= counts.size()) continue;
            engine::ui::Button* row = buildRow(rowsBuilt_, rowViewIndex_ + 1, rowBoxNumber_, deleteMode_);
            listView->insertCustomItem(row, listView->getItems().size());
            ++rowBoxNumber_;
        }
    }
    if (rowsBuilt_ < n) return false;
    listBuilt_ = true;
    return true;
}

void DrawingDisplayDataList::replaceRowData(int index) {
    if (!listView || index < 0 || index >= recordCount(context)) return;
    const int tag = rowTag(index, boxCounts(context));
    // Rows are appended in record order, so the record index is also the item index in the list. A
    // record without a box, or one whose row has not been added yet, is left alone.
    if (tag == 0 || static_cast<size_t>(index) >= listView->getItems().size()) return;
    engine::ui::Button* row = buildRow(index, tag / VIEW_TAG_STEP, tag % VIEW_TAG_STEP, false);
    listView->removeItem(static_cast<size_t>(index));
    listView->insertCustomItem(row, static_cast<size_t>(index));
}

void DrawingDisplayDataList::touchButtonCallback(engine::Ref* sender, TouchType type) {
    auto* row = dynamic_cast<engine::Node*>(sender);
    // Acts on release only, and no longer once the screen has asked for another one.
    if (type != TouchType::ENDED || !row || actions_.hasLeft()) return;
    if (deleteMode_)
        toggleRow(row);
    else
        actions_.selectBox(row->getTag());
}

void DrawingDisplayDataList::toggleRow(engine::Node* row) {
    if (!context) return;
    const int p = recordPosition(row->getTag(), boxCounts(context));
    engine::Node* tick = row->getChildByName(CHECK_NAME);
    // Everything is checked before anything changes, so the selection and the visible check cannot
    // drift apart.
    if (p < 0 || p >= recordCount(context) || !tick) return;
    std::vector<unsigned int>& selection = *actions_.selection;
    if (tick->isVisible()) {
        selection.erase(std::remove(selection.begin(), selection.end(), static_cast<unsigned>(p)), selection.end());
    } else {
        selection.push_back(static_cast<unsigned>(p));
    }
    tick->setVisible(!tick->isVisible());
    // Called last, when both the selection and the check show the new state.
    actions_.selectionChanged();
}

// --- Cells --------------------------------------------------------------------

void DrawingDisplayDataList::touchButtonCallback_Comment(engine::Ref* sender, TouchType type) {
    if (type == TouchType::ENDED) openCellEditor(dynamic_cast<engine::Node*>(sender), false);
}

void DrawingDisplayDataList::touchButtonCallback_Value(engine::Ref* sender, TouchType type) {
    if (type == TouchType::ENDED) openCellEditor(dynamic_cast<engine::Node*>(sender), true);
}

void DrawingDisplayDataList::openCellEditor(engine::Node* cell, bool value) {
    if (!cell || !context || !context->data) return;
    const int tag = cell->getTag();
    const std::string name = cell->getName();
    drawing::Drawing* doc = drawing::Drawing::getInstance();
    if (!deleteMode_) {
        // Opening a cell in normal mode also makes its view the active one, and the screen's view
        // button follows. This happens before the record is looked up.
        doc->setActView(tag);
        actions_.switchViewButton();
    }
    // The record is found from the row's own tag, in either mode, so a cell
    // always edits the record of its row.
    const int record = recordPosition(tag, boxCounts(context));
    if (record < 0 || record >= recordCount(context)) return;
    const std::vector<std::string> fields = drawingFields(record);
    unsigned id = 0;
    std::string title = "scene.commentinput";
    if (name == "datalist.comment1")
        id = RECORD_COMMENT1;
    else if (name == "datalist.comment2")
        id = RECORD_COMMENT2;
    else if (name == "datalist.value")
        id = RECORD_VALUE, title = "scene.drawingvalueinput";
    // Only the two comment columns and the value column have an editor; a cell with another name
    // opens nothing.
    if (id == 0) return;
    CommentEditor* editor =
        CommentEditor::createSingle(field(fields, recordColumn(id)), SceneCommons::text(name.c_str()), this, title);
    if (!editor) return;
    // Tag, name and cell travel with the editor, and CommentEditorClosing() reads all three back
    // to find the record, the field and the button to redraw.
    editor->setTag(tag);
    editor->setName(name);
    editor->setUserObject(cell);
    if (engine::Scene* screen = getScene()) screen->addChild(editor, Z_OVERLAY);
    // A value cell also makes its own box the active one; a comment cell changes just the view.
    if (value && !deleteMode_) {
        int t = tag;
        doc->setMeasAreaByTag(t);
        actions_.updateTextColour();
    }
}

void DrawingDisplayDataList::touchButtonCallback_Map(engine::Ref* sender, TouchType type) {
    auto* cell = dynamic_cast<engine::Node*>(sender);
    if (type != TouchType::ENDED || !cell || !context || !context->data) return;
    const int record = recordPosition(cell->getTag(), boxCounts(context));
    if (record < 0 || record >= recordCount(context)) return;
    const std::vector<std::string> fields = drawingFields(record);
    const std::string longitude = field(fields, recordColumn(RECORD_LONGITUDE));
    // Without a longitude no map opens. A missing latitude alone does not stop it: "-" takes its
    // place, so the text passed on still has two parts around the comma.
    if (longitude.empty()) return;
    std::string latitude = field(fields, recordColumn(RECORD_LATITUDE));
    if (latitude.empty()) latitude = "-";
    NativeInterface::openMapApp(latitude + "," + longitude);
}

// Returns true on every path. A result other than OK, or a tag that no longer names a record,
// leaves the data unchanged; the position is worked out anew because box and record counts may
// have changed while the editor was open.
bool DrawingDisplayDataList::CommentEditorClosing(CommentEditor* editor, CommentEditorResult result) {
    if (result != CommentEditorResultOK || !editor || !context || !context->data) return true;
    const int record = recordPosition(editor->getTag(), boxCounts(context));
    BTDataRipository* records = context->data->getRepogitory();
    if (record < 0 || static_cast<size_t>(record) >= records->size()) return true;
    const std::string name = editor->getName();
    const bool value = name == "datalist.value";
    const unsigned id = value ? RECORD_VALUE : name == "datalist.comment2" ? RECORD_COMMENT2 : RECORD_COMMENT1;
    // The field is written where the data set's own records keep it; records
    // without such a field are left as they are.
    const int target = DrawingRecordLayout::of(context->data).storedIndex(recordColumn(id));
    if (target < 0) return true;
    (*records)[static_cast<size_t>(record)] =
        setRecordField((*records)[static_cast<size_t>(record)], target, editor->comment1);
    context->data->flash();
    // Read back from the repository after the write, so it holds the new text, in drawing order.
    // The cell and the box below are both filled from it.
    std::string rebuilt = joinFields(drawingFields(record));

    drawing::Drawing* doc = drawing::Drawing::getInstance();
    auto* cell = dynamic_cast<engine::ui::Button*>(editor->getUserObject());
    if (cell) {
        engine::Node* old = dynamic_cast<engine::Node*>(cell->getUserObject());
        // The old content's size, and its position below, are read before it is removed. Only this
        // cell is redrawn and the row keeps its height, so the new content is made for the size of
        // the old.
        const Size oldSize = old ? old->getContentSize() : cell->getContentSize();
        for (const DataListColInfo* c = context->getDataListColInfo(); c && c->title; ++c) {
            if (name != c->title || !context->getHeaderVisible(c->title)) continue;
            engine::Node* content = doc->createDrawingDataListContent(recordFields(rebuilt), c, oldSize);
            if (!content) content = engine::Label::createWithTTF("", SceneCommons::BODY_FONT, 14);
            if (!content) break;
            content->setPosition(old ? old->getPosition()
                                     : Vec2(cell->getContentSize().width / 2, cell->getContentSize().height / 2));
            if (old) old->removeFromParentAndCleanup(true);
            cell->addChild(content);
            cell->setUserObject(content);
            break;
        }
    }
    if (value) {
        // The box of the edited row is filled, whichever view is active.
        const int tag = editor->getTag();
        // The view is activated first, then the box within it, and only then is the value set.
        doc->setActView(tag);
        int t = tag;
        doc->setMeasAreaByTag(t);
        doc->setMeasValue(rebuilt, record);
        // Both numbers are filled in by getCollaboData() and used only when it returns true. The
        // view is passed counting from 0, so tag 402 gives 402 / 200 - 1 = 1, and the remainder
        // takes the view part off measNo.
        int measNo = 0, csvNo = 0;
        if (doc->getCollaboData(measNo, csvNo))
            doc->setFileRecordNumber(context->data->getFilePathCustomExtension("json"), tag / VIEW_TAG_STEP - 1,
                                     measNo % VIEW_TAG_STEP, csvNo);
        // The screen is told last, once the view, the box and its value are all in place.
        actions_.switchViewButton();
        actions_.updateTextColour();
    }
    return true;
}

} // namespace btframework
