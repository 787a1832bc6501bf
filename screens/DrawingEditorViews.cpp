/*
 * Keeps a list of drawing canvases and their header buttons in step, so that a view's place in
 * views_ is also its number, its button's tag and, plus one, its title. New views go at the end;
 * removing one renumbers those behind it. A touch on a button comes back through touchButton,
 * which either switches the view or asks the screen's actions for a picture. attach has to run
 * before add or placeAddButton, as both use the host and header without a check.
 */
#include "screens/DrawingEditorViews.h"

#include <algorithm>

#include "drawing/DrawingMeasValue.h"
#include "drawing/DrawingView.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "screens/SceneCommons.h"

namespace drawing {

namespace {
constexpr const char* BUTTON_FONT = "fonts/mplus-1c-medium.ttf";
} // namespace

// The listeners set later capture this object, so it must outlive the canvases and buttons it
// makes.
void DrawingEditorViews::attach(engine::ui::Layout* canvasHost, engine::Node* header, float headerHeight,
                                const DrawingEditorActions& actions) {
    canvasHost_ = canvasHost;
    header_ = header;
    headerHeight_ = headerHeight;
    actions_ = actions;
}

// Null is the normal answer with no views, since active_ is 0 then.
DrawingView* DrawingEditorViews::current() const {
    if (active_ < 0 || static_cast<size_t>(active_) >= views_.size()) return nullptr;
    return views_[static_cast<size_t>(active_)];
}

// The canvas is made before anything else changes, so a failure leaves the shown view and its
// button as they were.
bool DrawingEditorViews::add(const std::string& picturePath) {
    DrawingView* canvas = DrawingView::create(
        engine::Rect(0, 0, canvasHost_->getContentSize().width, canvasHost_->getContentSize().height), picturePath);
    if (!canvas) return false;
    for (DrawingView* view : views_) {
        view->setVisible(false);
        view->setActive(false);
        if (auto* button = static_cast<engine::ui::Widget*>(view->getUserData())) button->setEnabled(true);
    }
    const int index = static_cast<int>(views_.size());
    canvas->setVisible(true);
    canvas->setActive(true);
    canvas->setViewsNum(index);
    canvas->selectionCallback = [this](engine::Ref*, int tag) { actions_.selectionChanged(tag); };
    canvasHost_->addChild(canvas);
    views_.push_back(canvas);

    engine::ui::Button* button = engine::ui::Button::create("viewbutton.png", "", "viewbutton_act.png");
    const engine::Size b = button->getContentSize();
    // Scales the button to the header's height; a picture without height keeps 1 instead of
    // dividing by zero. A 60 x 40 picture in a header of 80 gives k = 2, so view 0 sits at 1 * 60
    // * 2 + 8 = 128 and view 1 at 248.
    const float k = b.height > 0 ? headerHeight_ / b.height : 1.0f;
    button->setScale(k);
    button->setTitleFontName(BUTTON_FONT);
    button->setTitleFontSize(16);
    button->setTitleText(std::to_string(index + 1));
    button->setTitleColor(engine::Color3B(255, 255, 255));
    button->setAnchorPoint(engine::Vec2(0, 0));
    button->setPosition(engine::Vec2(static_cast<float>(index + 1) * b.width * k + 8, 0));
    button->setTag(index);
    button->setEnabled(false);
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { touchButton(sender, type); });
    header_->addChild(button);
    // show, placeButtons and removeCurrent reach the button through this pointer and cast it
    // unchecked, so a canvas's user data must stay its button or null.
    canvas->setUserData(button);
    active_ = index;
    return true;
}

void DrawingEditorViews::placeAddButton() {
    // Removed by name first, so that a repeated call does not leave a second button.
    if (engine::Node* old = header_->getChildByName(ADD_NAME)) old->removeFromParentAndCleanup(true);
    if (full()) return;
    engine::ui::Button* button = engine::ui::Button::create("viewbutton.png");
    const engine::Size b = button->getContentSize();
    const float k = b.height > 0 ? headerHeight_ / b.height : 1.0f;
    button->setScale(k);
    button->setTitleFontName(BUTTON_FONT);
    button->setTitleFontSize(24);
    button->setTitleText("\xEF\xBC\x8B");
    button->setTitleColor(engine::Color3B(255, 255, 255));
    button->setAnchorPoint(engine::Vec2(0, 0));
    // One step past the last view's button: with 3 views those stand at steps 1 to 3 and this one
    // at 4.
    button->setPosition(engine::Vec2(static_cast<float>(views_.size() + 1) * b.width * k + 8, 0));
    button->setTag(TAG_ADD);
    button->setName(ADD_NAME);
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { touchButton(sender, type); });
    header_->addChild(button);
}

// An index outside the list leaves no view shown and current() null.
void DrawingEditorViews::show(int index) {
    for (DrawingView* view : views_) {
        view->setVisible(false);
        view->clearSelect();
        view->setActive(false);
        if (auto* button = static_cast<engine::ui::Widget*>(view->getUserData())) button->setEnabled(true);
    }
    active_ = index;
    if (DrawingView* view = current()) {
        view->setVisible(true);
        view->setActive(true);
        if (auto* button = static_cast<engine::ui::Widget*>(view->getUserData())) button->setEnabled(false);
    }
}

void DrawingEditorViews::touchButton(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (type != engine::ui::Widget::TouchEventType::ENDED || actions_.isSaving()) return;
    const int tag = btframework::SceneCommons::tagOf(sender);
    // TAG_ADD is negative, so it cannot meet a view's index.
    if (tag == TAG_ADD) {
        actions_.openPicker();
    } else if (tag >= 0 && static_cast<size_t>(tag) < views_.size()) {
        show(tag);
    }
}

// Until the erase, active_ is the index of the view being removed, so the links and numbers of the
// later views are settled first. The buttons are then placed from the shortened list. show comes
// last because placeButtons enables the buttons and show disables the current one.
void DrawingEditorViews::removeCurrent(DrawingChangeList& changes, bool linked) {
    DrawingView* view = current();
    if (!view) return;
    const int boxes = view->getMeasCount();
    for (DrawingMeasValue* box : view->getBoxes()) changes.forget(box);
    // With 3, 2 and 4 boxes linked in order, removing view 1 turns the links 5 to 8 of view 2 into
    // 3 to 6. Links below 2, the number of boxes removed, are left alone, so none becomes
    // negative.
    if (linked && boxes > 0) shiftLinksAfter(active_, boxes, -boxes);
    for (size_t v = static_cast<size_t>(active_) + 1; v < views_.size(); ++v)
        views_[v]->setViewsNum(static_cast<int>(v) - 1);
    if (auto* button = static_cast<engine::Node*>(view->getUserData())) button->removeFromParentAndCleanup(true);
    // Taken out of the list before the host lets go of it, so views_ does not keep a pointer to a
    // canvas that may be gone.
    views_.erase(views_.begin() + active_);
    canvasHost_->removeChild(view, true);
    placeAddButton();
    placeButtons();
    if (!views_.empty())
        show(static_cast<int>(views_.size()) - 1);
    else
        active_ = 0;
}

void DrawingEditorViews::placeButtons() {
    for (size_t j = 0; j < views_.size(); ++j) {
        auto* button = static_cast<engine::ui::Button*>(views_[j]->getUserData());
        if (!button) continue;
        const engine::Size b = button->getContentSize();
        const float k = b.height > 0 ? headerHeight_ / b.height : 1.0f;
        button->setEnabled(true);
        button->setTitleText(std::to_string(j + 1));
        button->setPosition(engine::Vec2(static_cast<float>(j + 1) * b.width * k + 8, 0));
        button->setTag(static_cast<int>(j));
    }
}

void DrawingEditorViews::shiftLinksAfter(int view, int least, int delta) {
    for (size_t v = static_cast<size_t>(view) + 1; v < views_.size(); ++v)
        for (DrawingMeasValue* box : views_[v]->getBoxes()) {
            // The change is made on a copy and takes effect through setParam. A negative csvNo
            // means no link and stays as it is.
            DrawingMeasParam param = box->getParam();
            if (param.csvNo < 0 || param.csvNo < least) continue;
            param.csvNo += delta;
            box->setParam(param);
        }
}

void DrawingEditorViews::resize(const engine::Size& size) {
    for (DrawingView* view : views_) {
        if (view->getViewSize() == size) continue;
        view->setViewSize(size);
        const engine::Vec2 lo = view->minContainerOffset(), hi = view->maxContainerOffset();
        engine::Vec2 offset = view->getContentOffset();
        // The two bounds may come in either order, and std::clamp is undefined when its low bound
        // exceeds its high one. Bounds of 50 and 0 with an offset of 70 give 50.
        offset.x = std::clamp(offset.x, std::min(lo.x, hi.x), std::max(lo.x, hi.x));
        offset.y = std::clamp(offset.y, std::min(lo.y, hi.y), std::max(lo.y, hi.y));
        view->setContentOffset(offset, true);
    }
}

void DrawingEditorViews::dropPictures() {
    for (DrawingView* view : views_) {
        if (engine::Node* content = view->getContainer()) {
            content->setVisible(false);
            if (engine::Node* picture = content->getChildByName(DrawingView::PICTURE))
                picture->removeFromParentAndCleanup(true);
        }
    }
    // Done after the loop, since a picture still on a canvas would keep its texture in use.
    engine::TextureCache::getInstance().removeUnusedTextures();
    engine::SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
}

void DrawingEditorViews::restorePictures() {
    for (DrawingView* view : views_) view->restorePicture();
}

// The result is the index of the last box before the current view: with 3, 2 and 4 boxes and view
// 2 current it is 3 + 2 - 1 = 4, and with view 0 current it is -1. One more is the record of the
// current view's first box.
int DrawingEditorViews::countMeasArea() const {
    int count = 0;
    const size_t end = std::min(views_.size(), static_cast<size_t>(std::max(active_, 0)));
    for (size_t v = 0; v < end; ++v) count += views_[v]->getMeasCount();
    if (!current()) return count;
    return count - 1;
}

int DrawingEditorViews::countBoxes() const {
    int boxes = 0;
    for (DrawingView* view : views_) boxes += view->getMeasCount();
    return boxes;
}

// A view without boxes still gets its empty list, so the outer index stays the view's index.
DrawingChangeList::Views DrawingEditorViews::boxes() const {
    DrawingChangeList::Views all;
    for (DrawingView* view : views_) all.emplace_back(view->getBoxes().begin(), view->getBoxes().end());
    return all;
}

} // namespace drawing
