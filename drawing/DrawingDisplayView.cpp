/*
 * Shows one view of a drawing as a zoomable picture with its measured-value boxes on top, and
 * keeps one box active for filling in. init() sets up the container, then drawDisplay() fills it
 * from the file item. Afterwards onItemTapped(), setActiveMeasByTag() and setNewMeasValue() move
 * the active box and call boxesChanged() so that the kept picture is painted again. A box's tag
 * leads back to its index, which works as long as a view has no more than TAG_STEP boxes.
 * saveToFile() works from the editor file on disk and takes just the visibility flags from here.
 */
#include "drawing/DrawingDisplayView.h"

#include <algorithm>
#include <new>

#include "core/AppShell.h"
#include "core/DrawViewNativeInterface.h"
#include "core/EventListenerGesture.h"
#include "core/StringUtils.h"
#include "drawing/DrawingCanvasContainer.h"
#include "drawing/DrawingEditorFile.h"
#include "drawing/DrawingFileItem.h"
#include "drawing/DrawingMeasValue.h"
#include "drawing/DrawingView.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchAllAtOnce.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace drawing {

using btframework::DrawViewNativeInterface;
using btframework::StringUtils;

namespace {
engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }
constexpr const char* EDITOR_SUFFIX = "_editor.json";
} // namespace

DrawingDisplayView* DrawingDisplayView::create(const engine::Rect& frame, DrawingFileItem& item,
                                               const std::string& picturePath, const int& viewNumber) {
    // The view has no autorelease until init() succeeds, so a failed one is deleted directly here
    // and the caller gets null.
    auto* view = new (std::nothrow) DrawingDisplayView();
    if (view && view->init(frame, item, picturePath, viewNumber)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

// Gives back the touches that onTouchesBegan() retained and that had not ended when the view went
// away.
DrawingDisplayView::~DrawingDisplayView() {
    for (engine::Touch* touch : held_) touch->release();
}

bool DrawingDisplayView::init(const engine::Rect& frame, DrawingFileItem& item, const std::string& picturePath,
                              const int& viewNumber) {
    if (!initWithViewSize(frame.size)) return false;
    setSwallowTouches(false);
    setPosition(frame.origin);
    setBounceEnabled(false);
    setDirection(Direction::BOTH);
    // The picture and its boxes are kept between frames; every change to a
    // box below invalidates the kept picture.
    auto* container = DrawingCanvasContainer::create();
    // The container must be in place before drawDisplay(), which adds the picture to it, and
    // viewNumber_ must be set by then because the box tags are built from it.
    setContainer(container);
    setAnchorPoint(engine::Vec2(0, 0));
    container->setContentSize(frame.size);
    setMaxScale(MAX_ZOOM);
    viewNumber_ = viewNumber;
    drawDisplay(frame, item, picturePath);
    const engine::Size c = container->getContentSize();
    // drawDisplay() leaves the container at the frame's size, so for a non-empty frame this comes
    // to 1: the view starts at zoom 1 and cannot be pinched smaller. A frame of 800 x 600 gives
    // min(800 / 800, 600 / 600) = 1.
    const float fit = std::min(frame.size.width / c.width, frame.size.height / c.height);
    setMinScale(fit);
    setZoomScale(fit, false);
    setContentOffset(engine::Vec2(0, 0), false);

    auto* listener = engine::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesBegan(t, e); };
    listener->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesEnded(t, e); };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void DrawingDisplayView::drawDisplay(const engine::Rect& frame, DrawingFileItem& item, const std::string& path) {
    const engine::Size f = frame.size;
    const float s = item.scale;
    // A picture that cannot be loaded leaves an empty picture of the frame's
    // size: the boxes still show and fill.
    engine::Sprite* picture = engine::Sprite::create(path);
    if (!picture) picture = engine::Sprite::create();
    engine::Size loaded = picture->getContentSize();
    if (loaded.width <= 0 || loaded.height <= 0) loaded = f;
    picture->setPosition(engine::Vec2(f.width / 2, f.height / 2));
    float d = 1.0f;
    // The scale stored in the item selects the file form. Both branches set a content size first
    // and a node scale second; the boxes are children of the picture, so their positions are in
    // content-size units and the node scale applies to them as well.
    if (s > 0) {
        DrawViewNativeInterface::log("getContentSize:" + std::to_string(loaded.width) + "," +
                                     std::to_string(loaded.height));
        picture->setContentSize(engine::Size(loaded.width / s, loaded.height / s));
        const engine::Size c = picture->getContentSize();
        // The smaller ratio keeps the whole picture inside the frame. A picture loaded at 1000 x
        // 800 with s = 2 has content size 500 x 400; in a frame of 250 x 300 the ratios are 0.5
        // and 0.75, so it is drawn at 250 x 200.
        picture->setScale(std::min(f.height / c.height, f.width / c.width));
    } else {
        const float side = std::max(loaded.width, loaded.height);
        // With a UI scale of 1, a picture of 1000 x 500 gives d = 500 / 1000 = 0.5 and content
        // size 500 x 250. A box stored at (200, 100) then stands at (100, 50).
        d = EARLIER_FORM_SIDE / (AppShell::getDeviceTypeScale() * side);
        picture->setContentSize(engine::Size(loaded.width * d, loaded.height * d));
        DrawViewNativeInterface::log("getContentSize:" + std::to_string(loaded.width) + "," +
                                     std::to_string(loaded.height));
        picture->setScale(EARLIER_FORM_SCALE);
    }
    picture->setTag(PICTURE_TAG);
    picture->setName(PICTURE);
    getContainer()->addChild(picture);

    DrawViewNativeInterface::log("getMeas");
    for (size_t i = 0; i < item.meas.size(); ++i) {
        const DrawingFileItemMeas* m = item.meas[i];
        DrawingMeasValue* box = DrawingMeasValue::create(static_cast<int>(i) + 1, m->param);
        if (!box) continue;
        const engine::Vec2 p = s > 0 ? engine::Vec2(m->x / s, m->y / s) : engine::Vec2(m->x * d, m->y * d);
        box->setPosition(p);
        if (s <= 0) box->setScale(EARLIER_FORM_SCALE);
        // Box 4 of view 3 gets tag 3 * 200 + 4 = 604, and 604 % 200 gives the 4 back.
        box->setTag(viewNumber_ * TAG_STEP + static_cast<int>(i));
        picture->addChild(box, m->z);
        engine::log("DrawingMeasPosition x:%f y:%f tag:%d", p.x, p.y, box->getTag());
        // The boxes start without a highlight, even the first one, which becomes active just
        // below. The highlight appears with the first tap, setActiveMeasByTag() or
        // setNewMeasValue().
        box->setSelected(false);
        if (i == 0) {
            active_ = box;
            DrawViewNativeInterface::log("set p_actMeasValue");
        }
        if (EventListenerGesture* listener = EventListenerGesture::create()) {
            listener->onTapBegan = [this](engine::Touch* t, engine::Event* e) { onItemTapped(t, e); };
            // The listener is tied to the box, not to this view, so that onItemTapped() can find
            // the touched box as the event's current target.
            dispatcher()->addEventListenerWithSceneGraphPriority(listener, box);
        }
        boxes_.push_back(box);
    }
}

engine::Vec2 DrawingDisplayView::maxContainerOffset() { return engine::Vec2(0, 0); }

// Lower scroll limit, the upper one being (0, 0). With a view and content of 400 x 300, zoom 2
// gives (-400, -300), while zoom 1 gives (0, 0) and leaves nothing to scroll. The cap at 0 keeps
// content narrower than the view at the left edge.
engine::Vec2 DrawingDisplayView::minContainerOffset() {
    const engine::Size view = getViewSize();
    const engine::Node* c = getContainer();
    const engine::Size zoomed(c->getContentSize().width * c->getScaleX(), c->getContentSize().height * c->getScaleY());
    return engine::Vec2(std::min(view.width - zoomed.width, 0.0f), view.height - zoomed.height);
}

void DrawingDisplayView::onItemTapped(engine::Touch* touch, engine::Event* event) {
    auto* box = dynamic_cast<DrawingMeasValue*>(event ? event->getCurrentTarget() : nullptr);
    if (!box) return;
    // The test is made in the box's own coordinates, so zoom, picture scale and box scale need no
    // separate handling. Points on the edge count as inside.
    const engine::Vec2 p = box->convertTouchToNodeSpace(touch);
    const engine::Size s = box->getContentSize();
    if (p.x < 0 || p.y < 0 || p.x > s.width || p.y > s.height) return;
    // Stopped only after the hit test: a touch beside the box goes on to other listeners, while a
    // hit does not also reach a box lying underneath.
    event->stopPropagation();
    DrawViewNativeInterface::log("item onTap");
    // Deselecting comes before selecting, so tapping the box that is already active leaves it
    // selected.
    if (active_) active_->setSelected(false);
    active_ = box;
    active_->setSelected(true);
    boxesChanged();
    // Sent last, so that a handler asking for the active box gets the one just tapped.
    dispatcher()->dispatchCustomEvent(EVENT_SAVE_DATA);
}

// The result is an index from 0, so 0 stands for the first box as well as for no box at all.
int DrawingDisplayView::setNewMeasValue(const std::string& text) {
    if (!active_ || boxes_.empty()) return 0;
    const int m = active_->getTag() % TAG_STEP;
    active_->setValue(text);
    active_->setSelected(false);
    // The remainder wraps round at the end: with three boxes, filling index 2 moves on to (2 + 1)
    // % 3 = 0. A single box stays active and is selected again.
    active_ = boxes_[static_cast<size_t>(m + 1) % boxes_.size()];
    active_->setSelected(true);
    boxesChanged();
    // initialising_ starts out true, so values filled in before setInit(false) do not move the
    // picture about.
    if (!initialising_) zoomFocus();
    return m;
}

// Brings the active box towards the middle of the view. A zoom of exactly 1 is raised to
// FOCUS_ZOOM; another zoom chosen by the user is kept. The zoom has to be set before the two
// centres are measured, since both conversions depend on it.
void DrawingDisplayView::zoomFocus() {
    if (!active_) return;
    float z = getZoomScale();
    if (z == 1.0f) z = FOCUS_ZOOM;
    setZoomScale(z, false);
    const engine::Size view = getViewSize();
    const engine::Node* container = getContainer();
    const engine::Vec2 c =
        container->convertToNodeSpace(convertToWorldSpace(engine::Vec2(view.width / 2, view.height / 2)));
    const engine::Size bs = active_->getContentSize();
    const engine::Vec2 b =
        container->convertToNodeSpace(active_->convertToWorldSpace(engine::Vec2(bs.width / 2, bs.height / 2)));
    // Container distances times the zoom give view distances. With z = 2, the view's centre at
    // (200, 150) and the box's at (250, 150), the offset changes by (-100, 0), moving the content
    // left. Clamping means a box near the edge may end up off centre.
    const engine::Vec2 offset = (c - b) * z + getContentOffset();
    setContentOffset(clampOffset(offset), true);
}

engine::Vec2 DrawingDisplayView::clampOffset(const engine::Vec2& offset) { return ScrollView::clampOffset(offset); }

void DrawingDisplayView::setMeasVisible(bool number, bool frame, bool value) {
    // Remembered as well as applied, because saveToFile() passes the same three flags on, so the
    // exported picture follows what is shown.
    numberVisible_ = number, frameVisible_ = frame, valueVisible_ = value;
    for (DrawingMeasValue* box : boxes_) {
        box->setNoVisible(number);
        box->setFrameVisible(frame);
        box->setValueVisible(value);
    }
    boxesChanged();
}

// Counts boxes from 1, unlike getActiveMeasTag(), which counts from 0: tag 603 gives r = 3 and
// selects boxes_[2], for which getActiveMeasTag() returns 2. Tag 0 selects the first box. If r is
// 0 for another tag, or above the number of boxes, the active box stays and is selected again.
void DrawingDisplayView::setActiveMeasByTag(const int& tag) {
    if (active_) active_->setSelected(false);
    const int r = tag % TAG_STEP;
    if (tag == 0) {
        if (!boxes_.empty()) active_ = boxes_.front();
    } else if (r >= 1 && r <= static_cast<int>(boxes_.size())) {
        active_ = boxes_[static_cast<size_t>(r - 1)];
    }
    if (active_) active_->setSelected(true);
    boxesChanged();
    DrawViewNativeInterface::log("setActiveMeasByTag:" + std::to_string(r));
}

int DrawingDisplayView::getActiveMeasTag() {
    if (!active_) return 0;
    const int m = active_->getTag() % TAG_STEP;
    DrawViewNativeInterface::log("getActiveMeasTag:" + std::to_string(m));
    return m;
}

engine::Color3B DrawingDisplayView::getActiveFGColor() const {
    return active_ ? active_->getParam().fontColor : NO_BOX_COLOR;
}

void DrawingDisplayView::setActiveFGColor(const engine::Color3B& color) {
    if (active_) active_->setNormalColor(color);
    boxesChanged();
}

// Needs calling after a change to a box's look; without it the container may go on showing its
// kept picture.
void DrawingDisplayView::boxesChanged() {
    if (auto* kept = dynamic_cast<DrawingCanvasContainer*>(getContainer())) kept->invalidate();
}

std::string DrawingDisplayView::csvPathFor(const std::string& p) {
    const std::string suffix = EDITOR_SUFFIX;
    if (p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0)
        return p.substr(0, p.size() - suffix.size()) + ".csv";
    const size_t slash = p.find_last_of('/');
    const size_t dot = p.find_last_of('.');
    // A dot counts as an extension only after the last slash: "/a/b.json" becomes "/a/b.csv", but
    // "/a.b/c" becomes "/a.b/c.csv".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return p.substr(0, dot) + ".csv";
    return p + ".csv";
}

// Loads the editor file afresh and picks the view by its position there. The boxes on the screen
// are not consulted; the path of the data CSV is handed on with the view.
bool DrawingDisplayView::saveToFile(const std::string& editorFilePath, const int& viewIndex, const int& rowBase) {
    DrawingEditorFile* file = DrawingEditorFile::create(editorFilePath, "");
    if (!file || !file->load() || viewIndex < 0 || static_cast<size_t>(viewIndex) >= file->items.size()) return false;
    return DrawingView::saveEditedImage(
        file->items[static_cast<size_t>(viewIndex)], 1.0f, true, true, csvPathFor(editorFilePath), viewIndex, rowBase,
        [](const std::string& path) {
            DrawViewNativeInterface::log("DrawingDisplayView::saveToFile() " + path);
            DrawViewNativeInterface::imageSave(path);
        },
        numberVisible_, frameVisible_, valueVisible_);
}

void DrawingDisplayView::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    DrawViewNativeInterface::log("onTouchesBegan:" + std::to_string(touches.size()));
    for (engine::Touch* touch : touches) {
        // Retained because the pointers are kept in held_ beyond this call; the matching release
        // is in onTouchesEnded() or the destructor.
        touch->retain();
        held_.push_back(touch);
    }
    // Two fingers just cause log output here. The points are converted to container coordinates,
    // so they name places on the content whatever the zoom and offset.
    if (held_.size() == 2) {
        const engine::Node* c = getContainer();
        const engine::Vec2 t1 = c->convertToNodeSpace(held_[0]->getLocation());
        const engine::Vec2 t2 = c->convertToNodeSpace(held_[1]->getLocation());
        const engine::Vec2 ofs = getContentOffset();
        const float z = getZoomScale();
        const engine::Vec2 center((t1.x + t2.x) / 2, (t1.y + t2.y) / 2);
        auto pair = [](const engine::Vec2& v) { return std::to_string(v.x) + "," + std::to_string(v.y); };
        DrawViewNativeInterface::log("center:" + pair(center));
        DrawViewNativeInterface::log("touch1:" + pair(t1));
        DrawViewNativeInterface::log("touch2:" + pair(t2));
        DrawViewNativeInterface::log("ofs:" + pair(ofs));
        DrawViewNativeInterface::log("scale:" + std::to_string(z));
    }
}

void DrawingDisplayView::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    DrawViewNativeInterface::log("onTouchesEnded:" + std::to_string(touches.size()));
    for (engine::Touch* touch : touches) {
        auto it = std::find(held_.begin(), held_.end(), touch);
        // A touch that was not recorded was not retained here either, so it must not be released.
        if (it == held_.end()) continue;
        held_.erase(it);
        touch->release();
    }
}

} // namespace drawing
