/*
 * Shows one sheet of a report at a time inside a zoomable scroll view and keeps the report's texts
 * and cursor in step with the report store. init() puts up a loading text and reads layout and
 * contents on a worker thread; onLoaded() then continues on the main thread, parses both and lets
 * createSheet() build the view. From then on sheet_ and sheetIndex_ name the displayed sheet, and
 * contentsDoc_ holds the texts of all sheets as of the last load or sync. Editing changes only the
 * cells until syncCellContents() gathers them, and storeCursor() saves the position.
 */
#include "spreadsheet/SpreadSheetView.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "core/AppShell.h"
#include "core/BackgroundWork.h"
#include "core/LocalizedString.h"
#include "engine/CreateWith.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "report/ReportManager.h"
#include "spreadsheet/Sheet.h"

namespace spreadsheet {

using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* FONT = "fonts/mplus-1c-medium.ttf";
constexpr const char* ZOOM_KEY = "zoom";
// Added once to a width or height and shared by both sides, so the centred shadow reaches 8 units
// past each edge of the sheet.
constexpr float SHADOW_MARGIN = 16.0f;
constexpr float FOOT_MARGIN = 80.0f; // room under the sheet in the fit
const engine::Color3B BACKGROUND(240, 240, 240);

Size divided(const Size& s, float by) { return Size(s.width / by, s.height / by); }

} // namespace

SpreadSheetView* SpreadSheetView::create(const Size& size, int templateSeq, int reportSeq, Callback loaded) {
    return engine::createWith<SpreadSheetView>(
        [&](SpreadSheetView& v) { return v.init(size, templateSeq, reportSeq, std::move(loaded)); });
}

// Clearing the flag makes a load result that is still queued for the main thread drop itself. The
// cursor is stored here because this body runs before the base class destructors, while the sheet
// can still be asked for its active cell.
SpreadSheetView::~SpreadSheetView() {
    if (alive_) *alive_ = false;
    storeCursor();
}

bool SpreadSheetView::init(const Size& size, int templateNumber, int reportNumber, Callback loaded) {
    if (!Layout::init()) return false;
    engine::TextureCache::getInstance().removeUnusedTextures();
    templateSeq_ = templateNumber;
    reportSeq_ = reportNumber;
    loadedCallback_ = std::move(loaded);
    const float s = AppShell::getDeviceTypeScale();
    setScale(s);
    // The node is drawn enlarged by s, so its content shrinks by the same factor to cover the
    // requested size: a width of 1200 at s = 1.5 becomes 800 units.
    setContentSize(divided(size, s));
    const Size content = getContentSize();

    auto* background = engine::Sprite::create();
    background->setTextureRect(engine::Rect(0, 0, content.width, content.height));
    background->setColor(BACKGROUND);
    background->setPosition(Vec2(content.width / 2, content.height / 2));
    addChild(background, 0);
    loadingLabel_ = engine::Label::createWithTTF(LOADING_TEXT, FONT, 24 * s);
    if (loadingLabel_) {
        loadingLabel_->setTextColor(engine::Color4B(0, 0, 0, 255));
        const float visibleWidth = engine::Director::getInstance()->getVisibleSize().width / s;
        loadingLabel_->setPosition(
            background->convertToNodeSpace(convertToWorldSpace(Vec2(visibleWidth / 2, content.height / 2))));
        background->addChild(loadingLabel_);
    }

    alive_ = std::make_shared<std::atomic<bool>>(true);
    // The thread may outlive the view, so it copies the numbers and shares ownership of the flag,
    // and it never touches self. Only the main-thread step uses self, after testing the flag; this
    // holds as long as the view is destroyed on the main thread too, where nothing can come
    // between test and call.
    std::thread([templateNumber, reportNumber, handle = alive_, self = this,
                 task = btframework::BackgroundWork::Task()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(LOAD_DELAY_MS));
        auto* store = btframework::ReportManager::getInstance();
        std::string layout = store->getTemplateLayout(templateNumber);
        std::string contents = store->getReportContents(reportNumber);
        std::this_thread::sleep_for(std::chrono::milliseconds(HAND_BACK_DELAY_MS));
        engine::Director::getInstance()->getScheduler()->runOnMainThread(
            [handle, self, layout = std::move(layout), contents = std::move(contents)] {
                if (*handle) self->onLoaded(layout, contents);
            });
    }).detach();
    return true;
}

// Empty contents are a valid report without texts and leave contentsDoc_ as it is, while contents
// that do not parse count as a failed load. The stored cursor is applied after createSheet(),
// which leaves the cursor alone on a first display.
void SpreadSheetView::onLoaded(const std::string& layoutText, const std::string& contentsText) {
    auto fail = [this] {
        if (failedCallback_) failedCallback_();
    };
    layoutDoc_.Parse(layoutText.c_str(), layoutText.size());
    if (layoutDoc_.HasParseError()) return fail();
    if (!contentsText.empty()) {
        contentsDoc_.Parse(contentsText.c_str(), contentsText.size());
        if (contentsDoc_.HasParseError()) {
            // A null document fails the IsArray() tests in createSheet() and syncCellContents(),
            // so both treat the report as having no contents.
            contentsDoc_.SetNull();
            return fail();
        }
    }
    int index = 0, row = 0, col = 0;
    btframework::ReportManager::getInstance()->getCursor(reportSeq_, &index, &row, &col);
    createSheet(index);
    if (!sheet_) return fail();
    sheet_->setCursor(row, col);
    if (loadingLabel_) loadingLabel_->setVisible(false);
    if (loadedCallback_) loadedCallback_();
}

engine::ui::ScrollView* SpreadSheetView::getScrollView() const {
    return dynamic_cast<engine::ui::ScrollView*>(getChildByName(VIEW));
}

// Never enlarges: a sheet that fits with its margins gets scale 1. For a sheet of 1584 x 720 in a
// view of 800 x 600, the padded size is 1600 x 800, the factors are 0.5 and 0.75, and the scale is
// 0.5. The container becomes 1600 x 1200, which at 0.5 covers the view exactly.
SpreadSheetView::Fit SpreadSheetView::fit(const Size& sheetSize, const Size& view) {
    const float pw = sheetSize.width + SHADOW_MARGIN, ph = sheetSize.height + FOOT_MARGIN;
    const float fx = pw < view.width ? 1.0f : view.width / pw;
    const float fy = ph < view.height ? 1.0f : view.height / ph;
    // At the fit scale the container covers the view and holds the sheet
    // with its margins; the sheet sits at its centre. (Dividing a side that
    // is already the sheet's by the scale would push the sheet out of view.)
    Fit f;
    f.scale = std::min(fx, fy);
    f.container = Size(std::max(pw, view.width / f.scale), std::max(ph, view.height / f.scale));
    return f;
}

// Tries the layout entries from index on (from 0 if negative) until one builds, so the sheet shown
// can be a later one than asked for. An index past the end leaves the current sheet in place; if
// entries were tried and none built, sheet_ is null and sheetIndex_ is -1. Texts typed into the
// outgoing sheet are not gathered here, so syncCellContents() has to run before a switch that
// should keep them.
void SpreadSheetView::createSheet(int index) {
    if (index == sheetIndex_) return;
    const bool shownBefore = sheetIndex_ >= 0;
    if (!layoutDoc_.IsArray()) return;
    const Size content = getContentSize();
    engine::ui::ScrollView* view = nullptr;
    Sheet* built = nullptr;
    int builtIndex = -1;
    for (rapidjson::SizeType i = index < 0 ? 0 : static_cast<rapidjson::SizeType>(index);
         i < layoutDoc_.Size() && !built; ++i) {
        // The old sheet lives inside the removed view, so sheet_ and sheetIndex_ are reset with it
        // and cannot name a sheet that is gone.
        if (auto* old = getChildByName(VIEW)) removeChild(old);
        sheet_ = nullptr;
        sheetIndex_ = -1;
        view = engine::ui::ScrollView::create(content);
        view->setPosition(Vec2(0, 0));
        view->setSwallowTouches(false);
        view->setBounceEnabled(false);
        view->setDirection(engine::ui::ScrollView::Direction::BOTH);
        view->setMaxScale(maxZoom_);
        addChild(view, 1, VIEW);
        built = Sheet::create(layoutDoc_[i], false);
        builtIndex = static_cast<int>(i);
    }
    if (!built) return;

    const Size sheetSize = built->getContentSize();
    const Fit f = fit(sheetSize, content);
    auto* container = engine::ui::Layout::create();
    container->setContentSize(f.container);
    const Vec2 centre(f.container.width / 2, f.container.height / 2);
    if (auto* shadow = engine::Scale9Sprite::create("sheet_shadow.png")) {
        shadow->setContentSize(Size(sheetSize.width + SHADOW_MARGIN, sheetSize.height + SHADOW_MARGIN));
        shadow->setPosition(centre);
        container->addChild(shadow, 0);
    }
    built->setPosition(centre);
    container->addChild(built, 1);
    view->setContainer(container);
    sheet_ = built;
    sheetIndex_ = builtIndex;
    // The delegate is set after sheet_ and before the first zoom, so a zoom reported from
    // setZoomScale() already finds the sheet that scrollViewDidZoom() redraws.
    view->setDelegate(this);
    view->setMinScale(f.scale);
    view->setZoomScale(f.scale);
    minZoom_ = f.scale;

    // A sheet without cells has no active cell. It is covered with a message and its view takes no
    // touches, but it stays the current sheet, so syncing still writes an entry for it.
    if (!sheet_->getActiveCell()) {
        auto* cover = engine::Sprite::create();
        cover->setTextureRect(engine::Rect(0, 0, sheetSize.width, sheetSize.height));
        cover->setColor(BACKGROUND);
        cover->setPosition(Vec2(sheetSize.width / 2, sheetSize.height / 2));
        sheet_->addChild(cover, 1);
        if (auto* label = engine::Label::createWithTTF(
                btframework::LocalizedString::getString("SpreadSheetView.message1", ""), FONT, 16, Size(),
                engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER)) {
            label->setTextColor(engine::Color4B(0, 0, 0, 255));
            label->setPosition(Vec2(sheetSize.width / 2, sheetSize.height / 2));
            cover->addChild(label);
        }
        view->setTouchEnabled(false);
    }

    // Contents belong to layout sheets by position, also when createSheet() skipped entries. A
    // contents array that ends earlier leaves the template's own texts in the cells.
    if (contentsDoc_.IsArray() && static_cast<rapidjson::SizeType>(sheetIndex_) < contentsDoc_.Size()) {
        sheet_->beginUpdating();
        sheet_->setCellContents(contentsDoc_[static_cast<rapidjson::SizeType>(sheetIndex_)]);
        sheet_->endUpdating();
    }
    // Switching sheets starts at the top left cell and saves that at once; storeCursor() reads the
    // active cell, so the cursor has to be set first.
    if (shownBefore && sheet_->getActiveCell()) {
        sheet_->setCursor(0, 0);
        storeCursor();
    }
}

// Snaps z to the nearest of the evenly spaced steps between m and M, then goes one step in the
// given direction. With m = 0.5, M = 2 and d = 0.5, a pinched zoom of 1.1 counts as step 1, so
// zooming in gives 1.5 and zooming out 0.5. An empty range returns z unchanged, which also avoids
// dividing by zero.
float SpreadSheetView::zoomStep(float z, float m, float M, int direction) {
    const float d = (M - m) / ZOOM_STEPS;
    if (d <= 0) return z;
    const float next = m + (std::round((z - m) / d) + direction) * d;
    return std::clamp(next, m, M);
}

void SpreadSheetView::zoomIn() {
    auto* view = getScrollView();
    if (!view || view->getZoomScale() >= maxZoom_) return;
    view->setZoomScale(zoomStep(view->getZoomScale(), minZoom_, maxZoom_, +1), true);
}

void SpreadSheetView::zoomOut() {
    auto* view = getScrollView();
    if (!view || view->getZoomScale() <= minZoom_) return;
    view->setZoomScale(zoomStep(view->getZoomScale(), minZoom_, maxZoom_, -1), true);
}

void SpreadSheetView::scrollViewDidScroll(engine::ui::ScrollView*) {
    if (scrollListener_) scrollListener_();
}

// Each zoom report restarts one repeating task, which redraws the sheet with an empty update
// bracket because grid lines and cursor depend on the drawn scale. The task ends itself when a
// redraw leaves the cursor's scale, size and position as they were, meaning the zoom has settled,
// or when there is no cursor to compare.
void SpreadSheetView::scrollViewDidZoom(engine::ui::ScrollView*) {
    unschedule(ZOOM_KEY);
    schedule(
        [this](float) {
            if (!sheet_) {
                unschedule(ZOOM_KEY);
                return;
            }
            auto* before = sheet_->getChildByName("cursor");
            // Kept as values rather than read from the node later, since the bracket below redraws
            // the cursor.
            const float scale = before ? before->getScale() : 0;
            const Size size = before ? before->getContentSize() : Size();
            const Vec2 position = before ? before->getPosition() : Vec2();
            sheet_->beginUpdating();
            sheet_->endUpdating();
            auto* after = sheet_->getChildByName("cursor");
            if (!after ||
                (after->getScale() == scale && after->getContentSize() == size && after->getPosition() == position))
                unschedule(ZOOM_KEY);
        },
        ZOOM_KEY);
}

void SpreadSheetView::setViewSize(const Size& size) {
    auto* view = getScrollView();
    if (!view) return;
    const Size viewSize = divided(size, AppShell::getDeviceTypeScale());
    // An unchanged size returns early, so repeated calls do not start another animated scroll.
    // After a real change the offset is clamped again, because its allowed range depends on the
    // view size.
    if (viewSize == view->getViewSize()) return;
    view->setViewSize(viewSize);
    view->setContentOffset(view->clampOffset(view->getContentOffset()), true);
}

// Gives the scroll offset that brings the active cell to the middle of the view, or as near as
// clamping allows at the sheet's edges. Both centres are measured in container units and their
// distance is multiplied by scale: view centre 100, cell centre 400 and scale 2 move the offset by
// -600. The scale has to be the zoom already applied, since the conversions use the current
// transforms. On false, offset is untouched.
bool SpreadSheetView::centredOffset(float scale, Vec2* offset) const {
    auto* view = getScrollView();
    Cell* cell = sheet_ ? sheet_->getActiveCell() : nullptr;
    if (!view || !view->getContainer() || !cell) return false;
    engine::Node* container = view->getContainer();
    const Size vs = view->getViewSize(), cs = cell->getContentSize();
    const Vec2 viewCentre = container->convertToNodeSpace(view->convertToWorldSpace(Vec2(vs.width / 2, vs.height / 2)));
    const Vec2 cellCentre = container->convertToNodeSpace(cell->convertToWorldSpace(Vec2(cs.width / 2, cs.height / 2)));
    const Vec2 target =
        view->getContentOffset() + Vec2((viewCentre.x - cellCentre.x) * scale, (viewCentre.y - cellCentre.y) * scale);
    *offset = view->clampOffset(target);
    return true;
}

void SpreadSheetView::scrollToActiveCell(Callback listener) {
    auto* view = getScrollView();
    if (!view || !view->getContainer() || !sheet_ || !sheet_->getActiveCell()) return;
    float scale = view->getZoomScale();
    // Only a zoom of exactly 1 is replaced; any other is kept. It is applied without animation so
    // that centredOffset() measures at the final scale.
    if (scale == 1.0f) {
        scale = KEYBOARD_ZOOM;
        view->setZoomScale(scale);
    }
    Vec2 offset;
    if (!centredOffset(scale, &offset)) return;
    // Installed only once a target is known, and before the jump, so a scroll reported by
    // setContentOffset() reaches it. It stays in place for later scrolls until the next call
    // replaces it; on the early returns the listener passed in is dropped uncalled.
    scrollListener_ = std::move(listener);
    view->setContentOffset(offset, false);
}

void SpreadSheetView::focusToActiveCell(bool force) {
    auto* view = getScrollView();
    Cell* cell = sheet_ ? sheet_->getActiveCell() : nullptr;
    if (!view || !cell) return;
    const Vec2 c0 = cell->convertToWorldSpace(Vec2(0, 0));
    const Vec2 c1 = cell->convertToWorldSpace(Vec2(cell->getContentSize().width, cell->getContentSize().height));
    const Vec2 v0 = convertToWorldSpace(Vec2(0, 0));
    const Vec2 v1 = convertToWorldSpace(Vec2(getContentSize().width, getContentSize().height));
    // Both corners are compared in world space against this node's whole rectangle, not the scroll
    // view's own view size. A cell that sticks out on one side already counts as outside, and
    // force recentres even a cell that is inside.
    const bool inside = std::min(c0.x, c1.x) >= std::min(v0.x, v1.x) && std::max(c0.x, c1.x) <= std::max(v0.x, v1.x) &&
                        std::min(c0.y, c1.y) >= std::min(v0.y, v1.y) && std::max(c0.y, c1.y) <= std::max(v0.y, v1.y);
    if (inside && !force) return;
    Vec2 offset;
    if (centredOffset(view->getZoomScale(), &offset)) view->setContentOffset(offset, true);
}

// Rewrites the contents as one object per layout sheet, so positions keep matching the layout. The
// displayed sheet is read from its cells, the others are copied from contentsDoc_, and a sheet
// without saved texts becomes an empty object. With three sheets, the second displayed and one
// saved entry, the result is copy, cells, {}. The count stored with the text covers non-empty
// texts only.
void SpreadSheetView::syncCellContents() {
    if (!sheet_ || !layoutDoc_.IsArray()) return;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    int count = 0;
    writer.StartArray();
    for (rapidjson::SizeType i = 0; i < layoutDoc_.Size(); ++i) {
        if (static_cast<int>(i) == sheetIndex_) {
            count += sheet_->writeCellContents(writer);
            continue;
        }
        const rapidjson::Value* styles = nullptr;
        if (contentsDoc_.IsArray() && i < contentsDoc_.Size() && contentsDoc_[i].IsObject()) {
            auto it = contentsDoc_[i].FindMember("styles");
            if (it != contentsDoc_[i].MemberEnd() && it->value.IsArray()) styles = &it->value;
        }
        writer.StartObject();
        if (styles) {
            writer.Key("styles");
            writer.StartArray();
            for (const auto& entry : styles->GetArray()) {
                if (!entry.IsObject() || !entry.HasMember("text")) continue;
                auto number = [&](const char* name) {
                    auto it = entry.FindMember(name);
                    // A missing or non-integer coordinate becomes 0, which lies outside the
                    // numbering from 1.
                    return it != entry.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
                };
                const auto& text = entry["text"];
                // A text that is not a string is kept as an empty entry and not counted.
                const std::string t = text.IsString() ? std::string(text.GetString(), text.GetStringLength()) : "";
                writer.StartObject();
                writer.Key("r");
                writer.Int(number("r"));
                writer.Key("c");
                writer.Int(number("c"));
                writer.Key("text");
                writer.String(t.c_str(), static_cast<rapidjson::SizeType>(t.size()));
                writer.EndObject();
                if (!t.empty()) ++count;
            }
            writer.EndArray();
        }
        writer.EndObject();
    }
    writer.EndArray();
    const std::string text(buffer.GetString(), buffer.GetSize());
    // Parsing replaces the values the loop pointed into, so it has to wait until the whole array
    // is written. Afterwards a switch to another sheet and back finds the edited texts here.
    contentsDoc_.Parse(text.c_str(), text.size());
    btframework::ReportManager::getInstance()->setReportContents(reportSeq_, text, count);
}

// Without an active cell nothing is written, so a view closed before its load has finished leaves
// the stored position alone.
void SpreadSheetView::storeCursor() {
    Cell* cell = sheet_ ? sheet_->getActiveCell() : nullptr;
    if (!cell) return;
    btframework::ReportManager::getInstance()->updateCursor(reportSeq_, sheetIndex_, cell->getRow(), cell->getColumn());
}

} // namespace spreadsheet
