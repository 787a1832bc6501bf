/*
 * Holds the drawing on show for the whole process: its picture views, the index of the active one,
 * the last pairing of a measuring box with a record, and what was last read from drawing files.
 * createDrawingDisplay() builds the views and has to run first, because without an active view the
 * calls that work on it do nothing or return a fallback. setMeasValue() then puts a reading into
 * the active view and keeps the pairing for getCollaboData(). setFileRecordNumber() and
 * getStoredBoxCounts() work on files by path, apart from the views, and reuse an earlier read as
 * long as DrawingJson still confirms its mark.
 */
#include "drawing/Drawing.h"

#include <algorithm>

#include "core/DrawViewNativeInterface.h"
#include "core/DrawingRecordColumns.h"
#include "core/DrawingRecordLayout.h"
#include "core/LocalizedString.h"
#include "core/ModelDelegate.h"
#include "core/ModelManager.h"
#include "core/StringUtils.h"
#include "drawing/DrawingCollaboData.h"
#include "drawing/DrawingDisplayView.h"
#include "drawing/DrawingFile.h"
#include "drawing/DrawingMeasValue.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/ui/Layout.h"

namespace drawing {

using btframework::DataListColInfo;
using btframework::DrawViewNativeInterface;
using btframework::StringUtils;

namespace {
constexpr const char* CELL_FONT = "fonts/mplus-1c-regular.ttf";
constexpr float DATE_FONT_SIZE = 14.0f;
constexpr float CELL_FONT_SIZE = 16.0f;
} // namespace

// Created on first use and never deleted, so state lasts from one drawing to the next until
// reset() clears it.
Drawing* Drawing::getInstance() {
    static Drawing* instance = new Drawing();
    return instance;
}

void Drawing::install() { btframework::DrawingDocument::setInstance(getInstance()); }

Drawing::~Drawing() { reset(); }

// With the list empty, index 0 is no active view either, so hasActiveView() is false until views
// are built again. The counts kept by getStoredBoxCounts() stay, since they are checked against
// their file before each reuse.
void Drawing::reset() {
    views_.clear();
    activeView_ = 0;
    engine::safeRelease(collaboData_);
    collaboData_ = nullptr;
    dropRecordFile();
}

// The sign is tested before the cast, as -1 turned into size_t would be a huge number.
bool Drawing::hasActiveView() const { return activeView_ >= 0 && static_cast<size_t>(activeView_) < views_.size(); }

engine::Node* Drawing::createDrawingDisplay(const std::string&, std::vector<DrawingFileItem*> items,
                                            const engine::Size& areaSize, std::string picturePath, bool, float) {
    // The area is scaled by how much larger the picture is than the area; a
    // picture that cannot be read counts as the area's size.
    float k = 1.0f;
    // The larger of the two ratios wins: an area of 400 x 300 with a picture of 1600 x 900 gives 4
    // and 3, so k = 4 and the layout below, at twice that scale, is 3200 x 2400. A zero side in
    // either size leaves k at 1, which also avoids a division by zero.
    if (engine::Sprite* picture = engine::Sprite::create(picturePath)) {
        const engine::Size p = picture->getContentSize();
        if (areaSize.width > 0 && areaSize.height > 0 && p.width > 0 && p.height > 0)
            k = std::max(p.width / areaSize.width, p.height / areaSize.height);
    }
    engine::ui::Layout* layout = engine::ui::Layout::create();
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setContentSize(engine::Size(areaSize.width * k * 2, areaSize.height * k * 2));
    layout->setAnchorPoint(engine::Vec2(0, 0));
    layout->setPosition(engine::Vec2(0, 0));
    views_.clear();
    const engine::Rect rect(0, 0, layout->getContentSize().width, layout->getContentSize().height);
    int n = 1;
    for (DrawingFileItem* item : items) {
        // A null item is passed over without using up a number, so view numbers and tags run on
        // across it.
        if (!item) continue;
        const std::string path = item->editedImage;
        DrawingDisplayView* view = DrawingDisplayView::create(rect, *item, path, n);
        if (view) {
            view->setTag(n * VIEW_TAG_STEP);
            layout->addChild(view);
            view->setVisible(n == 1);
            views_.pushBack(view);
        }
        ++n;
    }
    // An index still in range is kept from the drawing before; any other moves to the last view.
    // Without views it becomes -1, which hasActiveView() reports as none.
    if (static_cast<size_t>(activeView_) >= views_.size() || activeView_ < 0)
        activeView_ = static_cast<int>(views_.size()) - 1;
    return layout;
}

const DataListColInfo* Drawing::getDrawingDataListColInfo() {
    return btframework::DrawingRecordColumns::getDrawingDataListColInfo();
}

int Drawing::getDrawingRecordColumnIndex(unsigned id) {
    return btframework::DrawingRecordColumns::getDrawingRecordColumnIndex(id);
}

float Drawing::getDrawingDataListHeight(const std::vector<std::string>&, float height) { return height; }

// Field positions are fixed: 0 model, 1 date, 2 time, 4 and 5 the value's two parts, 6 and 7 the
// position, 8 and 9 the comments, 10 the serial number. Each case checks the field count first, so
// a short record leaves text empty instead of reading past its end.
engine::Node* Drawing::createDrawingDataListContent(const std::vector<std::string>& f, const DataListColInfo* column,
                                                    const engine::Size& cellSize) {
    if (!column) return nullptr;
    std::string text;
    float size = CELL_FONT_SIZE;
    bool wrap = false;
    const size_t n = f.size();
    switch (column->columnId) {
    case btframework::COLUMN_DATE_TIME:
        if (n >= 3) text = f[1] + "\n" + f[2];
        size = DATE_FONT_SIZE;
        break;
    case btframework::COLUMN_VALUE:
        if (n >= 6) text = f[4] + " " + f[5];
        break;
    case btframework::COLUMN_LOCATION: {
        // A position counts as known when both fields are present and neither is "-".
        const bool known = n >= 8 && f[6] != "-" && f[7] != "-";
        text = btframework::LocalizedString::getString(known ? "datalist.with" : "datalist.without");
        break;
    }
    case btframework::COLUMN_COMMENT1:
        if (n >= 9) text = f[8];
        wrap = true;
        break;
    case btframework::COLUMN_COMMENT2:
        if (n >= 10) text = f[9];
        wrap = true;
        break;
    case btframework::COLUMN_SERIAL:
        if (n >= 11) text = f[10];
        break;
    case btframework::COLUMN_MODEL:
        if (n >= 1) text = f[0];
        break;
    default: break;
    }
    if (!text.empty()) {
        engine::Label* label = engine::Label::createWithTTF(text, CELL_FONT, size, cellSize, column->alignment,
                                                            engine::TextVAlignment::CENTER);
        if (!label) return nullptr;
        label->setOverflow(engine::Label::Overflow::SHRINK);
        label->enableWrap(wrap);
        label->setTextColor(engine::Color4B(255, 255, 255, 255));
        return label;
    }
    // Reached when the column is not handled above or its text is empty, an empty comment
    // included. The model named in the record's first field then supplies the cell, and null is
    // returned when no such model is registered.
    if (n == 0) return nullptr;
    // getModel() takes a non-const reference, so the field is copied first.
    std::string key = f[0];
    btframework::ModelDelegate* model = btframework::ModelManager::getModel(key);
    return model ? model->createDrawingDataListContent(f, column, cellSize) : nullptr;
}

// The result is false in one case: the number m from the view is one below its box count. With 4
// boxes, m = 3 gives false and m = 1 gives true. A record of fewer than six fields, or no active
// view, also gives true, and the stored pairing is then left as it was.
bool Drawing::setMeasValue(std::string& record, int csvNo) {
    std::vector<std::string> fields;
    StringUtils::split(record, ",", fields);
    if (fields.size() < 6 || !hasActiveView()) return true;
    const std::string text = btframework::DrawingRecordLayout::boxText(fields);
    DrawingDisplayView* view = views_[static_cast<size_t>(activeView_)];
    const int m = view->setNewMeasValue(text);
    DrawViewNativeInterface::log("createCollabo tag:" + std::to_string(m));
    DrawingCollaboData* data = DrawingCollaboData::create(m, csvNo);
    // The pairing is retained here because it has to outlast this call; the one before it is
    // replaced.
    engine::assignRetained(collaboData_, data);
    engine::log("DrawingCollaboData:create measNo:%d csvNo:%d", m, csvNo);
    if (m + 1 != view->getMeasSize()) {
        DrawViewNativeInterface::log("setMeasValue:" + text);
        return true;
    }
    return false;
}

// Applies to the hidden views too, so the setting still holds after setActView() shows another
// one.
void Drawing::setMeasVisible(bool number, bool frame, bool value) {
    for (DrawingDisplayView* view : views_) view->setMeasVisible(number, frame, value);
}

void Drawing::setMeasAreaByTag(int& tag) {
    if (hasActiveView()) views_[static_cast<size_t>(activeView_)]->setActiveMeasByTag(tag);
}

int Drawing::getActMeasAreaTag() {
    return hasActiveView() ? views_[static_cast<size_t>(activeView_)]->getActiveMeasTag() : 0;
}

// The object stays owned here: a caller that keeps it beyond the next setMeasValue() or reset()
// needs its own reference.
DrawingCollaboData* Drawing::getCollaboData() { return collaboData_; }

// Without a pairing both arguments are left untouched.
bool Drawing::getCollaboData(int& measNo, int& csvNo) {
    if (!collaboData_) return false;
    measNo = collaboData_->measNo;
    csvNo = collaboData_->csvNo;
    return true;
}

bool Drawing::ExportImageData(std::string& editorFilePath) {
    if (!hasActiveView()) return false;
    const int index = activeView_;
    // The base comes from the boxes of the views before the active one, so it depends on
    // activeView_ and must be taken while the view being saved is active.
    const int rowBase = countMeasArea();
    return views_[static_cast<size_t>(activeView_)]->saveToFile(editorFilePath, index, rowBase);
}

DrawingDisplayView* Drawing::getActDrawingDisplayView() {
    return hasActiveView() ? views_[static_cast<size_t>(activeView_)] : nullptr;
}

int Drawing::getActDrawingDisplayViewTag() {
    DrawingDisplayView* view = getActDrawingDisplayView();
    return view ? view->getTag() : 0;
}

// Every view is handed out with an extra reference, which the caller must release.
std::vector<DrawingDisplayView*> Drawing::getAllDrawingDisplayView() {
    std::vector<DrawingDisplayView*> all;
    for (DrawingDisplayView* view : views_) {
        view->retain();
        all.push_back(view);
    }
    return all;
}

void Drawing::setActView(int tag) {
    if (!hasActiveView()) return;
    // Turns a view's tag back into an index: 3 * VIEW_TAG_STEP gives 2. Tag 0 stands for the first
    // view, while other tags below one step give -1 and are refused on the next line.
    const int index = tag == 0 ? 0 : tag / VIEW_TAG_STEP - 1;
    if (index < 0 || static_cast<size_t>(index) >= views_.size()) return;
    // Hiding comes before showing, so choosing the view that is already active leaves it visible.
    views_[static_cast<size_t>(activeView_)]->setVisible(false);
    activeView_ = index;
    views_[static_cast<size_t>(activeView_)]->setVisible(true);
}

// With an active view this is the number of boxes in the views before it, less one: for views of
// 3, 2 and 4 boxes with the third active, 3 + 2 - 1 = 4, and with the first active, -1. With no
// active view it is the plain total.
int Drawing::countMeasArea() {
    int count = 0;
    if (activeView_ >= 0 && static_cast<size_t>(activeView_) < views_.size()) {
        for (int i = 0; i < activeView_; ++i) count += views_[static_cast<size_t>(i)]->getMeasSize();
        return count - 1;
    }
    for (DrawingDisplayView* view : views_) count += view->getMeasSize();
    return count;
}

engine::Color3B Drawing::getActiveFGColor() {
    return hasActiveView() ? views_[static_cast<size_t>(activeView_)]->getActiveFGColor()
                           : DrawingDisplayView::NO_BOX_COLOR;
}

void Drawing::setActiveFGColor(const engine::Color3B& color) {
    if (hasActiveView()) views_[static_cast<size_t>(activeView_)]->setActiveFGColor(color);
}

std::vector<int> Drawing::getMeasBoxCounts() {
    std::vector<int> counts;
    for (DrawingDisplayView* view : views_) counts.push_back(view->getMeasSize());
    return counts;
}

// Remembers the counts of one file, the last one asked for. A mark of 0 is never reused: the
// answer is then an empty list and the next call tries again.
std::vector<int> Drawing::getStoredBoxCounts(const std::string& drawingFile) {
    if (countedHeld_ != 0 && countedFile_ == drawingFile && DrawingJson::holdsWrite(drawingFile, countedHeld_))
        return counted_;
    countedFile_ = drawingFile;
    countedHeld_ = DrawingJson::markRead(drawingFile);
    counted_ = countedHeld_ != 0 ? DrawingFile::boxCounts(drawingFile) : std::vector<int>();
    return counted_;
}

// The file, its heads and its mark belong together and are dropped together, so that none is used
// with another file.
void Drawing::dropRecordFile() {
    engine::safeRelease(recordFile_);
    recordFile_ = nullptr;
    recordHeads_.clear();
    recordHeld_ = 0;
}

// Keeps one loaded file, so that a run of number changes to the same drawing does not load it each
// time. The pointer returned is borrowed and ends with the next dropRecordFile(). When loading
// fails nothing is kept, as the old file was dropped first.
DrawingFile* Drawing::recordFile(const std::string& path) {
    if (recordFile_ && recordFile_->filePath == path && DrawingJson::holdsWrite(path, recordHeld_)) return recordFile_;
    dropRecordFile();
    const std::uint64_t read = DrawingJson::markRead(path);
    DrawingFile* file = DrawingFile::create(path);
    // Only a number changes: the pictures are written back as they were read.
    if (!file || !file->load(DrawingFile::Pictures::AS_TEXT)) return nullptr;
    file->retain();
    recordFile_ = file;
    recordHeld_ = read;
    return file;
}

void Drawing::readRecordFile(const std::string& path) { recordFile(path); }

// picture and entry are zero-based. Both are checked before anything changes, so a refused call
// leaves the file and the loaded copy as they were.
bool Drawing::setFileRecordNumber(const std::string& path, int picture, int entry, int recordNo) {
    DrawingFile* file = recordFile(path);
    if (!file) return false;
    if (picture < 0 || static_cast<size_t>(picture) >= file->items.size()) return false;
    DrawingFileItem* view = file->items[static_cast<size_t>(picture)];
    if (entry < 0 || static_cast<size_t>(entry) >= view->meas.size()) return false;
    view->meas[static_cast<size_t>(entry)]->no = recordNo;
    // The mark is passed by address so that the save can update it. After a failed save the loaded
    // copy holds a number that was not stored, so it is dropped and the next call reads the file
    // again.
    if (!file->save(recordHeads_, &recordHeld_)) {
        dropRecordFile();
        return false;
    }
    return true;
}

} // namespace drawing
