/*
 * Builds the scrolling canvas, puts items into its container and turns touches on them into
 * selecting, adding, removing and moving. The add functions create an item, record its pointer in
 * boxes_ or items_ and hand it to place(), which parents it, selects it and attaches the gesture
 * listener. The listener's handlers then work on selection_, steered by selectionMode_ and ignored
 * while active_ is false. The container's child list, the two vectors and selection_ refer to the
 * same items, so code that removes an item has to update them together. Editing calls such as
 * setItemColor() act on the selection alone.
 */
#include "drawing/DrawingView.h"

#include <memory>

#include "drawing/DrawingFreehandEditor.h"
#include "engine/Scene.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/DrawViewNativeInterface.h"
#include "core/EventListenerGesture.h"
#include "core/StringUtils.h"
#include "drawing/DrawingCanvasContainer.h"
#include "drawing/DrawingCircle.h"
#include "drawing/DrawingFreehand.h"
#include "drawing/DrawingMeasValue.h"
#include "drawing/DrawingShape.h"
#include "drawing/DrawingStamp.h"
#include "drawing/DrawingTextArea.h"
#include "drawing/DrawingTextStamp.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventCustom.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/RenderTexture.h"
#include "engine/ScaleBy.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/Touch.h"

namespace drawing {

using btframework::DrawViewNativeInterface;
using btframework::StringUtils;

namespace {
engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }
// Used for log lines; "%g" drops trailing zeros, so 12.50 is written as 12.5.
std::string num(float v) { return StringUtils::format("%g", static_cast<double>(v)); }

constexpr unsigned ACTION_MASK = 0xF000;
constexpr unsigned ADD_MODE = 0x2000;
constexpr unsigned REMOVE_MODE = 0x3000;
constexpr float PULSE_SECONDS = 0.15f;

} // namespace

// Returns an autoreleased canvas, so the caller must add it to a parent or retain it before the
// pool is drained. When init() fails the half-built object is deleted and null is returned.
DrawingView* DrawingView::create(const engine::Rect& frame, const std::string& picturePath) {
    auto* view = new (std::nothrow) DrawingView();
    if (view && view->init(frame, picturePath)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

DrawingView::DrawingView() = default;

DrawingView::~DrawingView() = default;

bool DrawingView::init(const engine::Rect& frame, const std::string& picturePath) {
    if (!initWithViewSize(frame.size)) return false;
    engine::TextureCache::getInstance().removeUnusedTextures();
    picturePath_ = picturePath;
    // Touches are passed on rather than swallowed, so that other listeners can receive the same
    // touch.
    setSwallowTouches(false);
    setPosition(frame.origin);
    setBounceEnabled(false);
    setDirection(Direction::BOTH);

    auto* container = DrawingCanvasContainer::create();
    setContainer(container);
    // A picture that cannot be loaded leaves an empty canvas of the view's size.
    engine::Size pictureSize = frame.size;
    if (engine::Sprite* picture = engine::Sprite::create(picturePath)) {
        pictureSize = picture->getContentSize();
        picture->setName(PICTURE);
        picture->setPosition(engine::Vec2(pictureSize.width / 2, pictureSize.height / 2));
        container->addChild(picture, 0);
    }
    // The content size is the picture's own size, independent of zoom; getCanvasSize() returns it,
    // and reposition() uses it as the limits for items.
    container->setContentSize(pictureSize);

    setMaxScale(MAX_ZOOM);
    // The fit zoom shows the whole picture: a 1600 x 900 picture in an 800 x 600 frame gives
    // min(0.5, 0.667) = 0.5. A picture with an empty side keeps 1, which avoids dividing by zero.
    float fit = 1.0f;
    if (pictureSize.width > 0 && pictureSize.height > 0)
        fit = std::min(frame.size.width / pictureSize.width, frame.size.height / pictureSize.height);
    setMinScale(fit);
    setZoomScale(fit, false);
    setContentOffset(engine::Vec2(0, 0), false);
    // The selection gets the same unscaled size as the container, so its limits are in item
    // coordinates.
    selection_.setContainerSize(pictureSize);

    // At the canvas's scene-graph priority: it goes with the canvas.
    auto* cancel = engine::EventListenerCustom::create(EVENT_CANCEL_TEXT, [this](engine::EventCustom*) {
        // The event carries no view and reaches the listener of each living canvas; the active_
        // test leaves the work to the shown one.
        if (active_) dropCancelledText();
    });
    dispatcher()->addEventListenerWithSceneGraphPriority(cancel, this);
    return true;
}

engine::Vec2 DrawingView::maxContainerOffset() { return engine::Vec2(0, 0); }

engine::Vec2 DrawingView::minContainerOffset() {
    const engine::Size view = getViewSize();
    const engine::Size zoomed = getZoomedSize();
    // With an 800 x 600 view and a zoomed size of 1600 x 900 this gives (-800, -300). The y value
    // is not capped at 0: a zoomed height of 450 gives +150, the offset at which the picture's top
    // edge meets the top of the view.
    return engine::Vec2(std::min(view.width - zoomed.width, 0.0f), view.height - zoomed.height);
}

engine::Size DrawingView::getZoomedSize() const {
    const engine::Node* c = getContainer();
    // Without a container the size is zero, so callers need no check of their own.
    if (!c) return engine::Size::zero();
    return engine::Size(c->getContentSize().width * c->getScaleX(), c->getContentSize().height * c->getScaleY());
}

engine::Size DrawingView::getCanvasSize() const {
    return getContainer() ? getContainer()->getContentSize() : engine::Size::zero();
}

// --- Adding -------------------------------------------------------------------

void DrawingView::place(DrawingItem* item, int tag, const engine::Vec2& point, int z, bool keepInside) {
    engine::Node* container = getContainer();
    // The tag is the plain kind value, without action bits; onItemTapped() compares it directly
    // with the kind part of the selection mode.
    item->setTag(tag);
    item->setPosition(point);
    // Runs after the position is set, because reposition() corrects the current position. Texts
    // and shapes skip it and may start partly outside the picture.
    if (keepInside) reposition(item);
    // A negative z goes above the present children: with the picture and two items the count is 3,
    // so the new item gets order 4.
    const int order = z >= 0 ? z : static_cast<int>(container->getChildrenCount()) + 1;
    container->addChild(item, order);
    // Selecting follows addChild() because the handles of a selected shape are measured in its
    // parent.
    selectOnly(item);
    attachGesture(item);
}

DrawingMeasValue* DrawingView::addMeas(const engine::Vec2& point, DrawingMeasParam param, int z) {
    DrawViewNativeInterface::log("DrawingView::addMeas() x:" + num(point.x) + ", y:" + num(point.y));
    // The number is the present count plus 1, so the box must be created before it is pushed to
    // boxes_; the first box gets 1.
    DrawingMeasValue* box = DrawingMeasValue::create(getMeasCount() + 1, std::move(param));
    if (!box) return nullptr;
    box->setActive(false);
    engine::Vec2 p = getContainer()->convertToNodeSpaceAR(point);
    // Lowers the box by half its height from the converted point; place() then pulls it back
    // inside the picture if that moved it over the edge.
    p.y -= box->getContentSize().height / 2;
    boxes_.push_back(box);
    place(box, KIND_MEAS, p, z, true);
    return box;
}

DrawingItem* DrawingView::addText(const engine::Vec2& point, DrawingTextParam param, int z) {
    DrawViewNativeInterface::log("DrawingView::addText()");
    DrawingTextArea* text = DrawingTextArea::create(param);
    if (!text) return nullptr;
    items_.push_back(text);
    place(text, KIND_TEXT, getContainer()->convertToNodeSpaceAR(point), z, false);
    return text;
}

DrawingItem* DrawingView::addStamp(const engine::Vec2& point, const std::string& path, int z) {
    DrawViewNativeInterface::log("DrawingView::addStamp()");
    DrawingStamp* stamp = DrawingStamp::create(path);
    if (!stamp) return nullptr;
    items_.push_back(stamp);
    place(stamp, KIND_STAMP, getContainer()->convertToNodeSpaceAR(point), z, true);
    return stamp;
}

DrawingItem* DrawingView::addTextStamp(const engine::Vec2& point, DrawingTextParam param, int z) {
    DrawViewNativeInterface::log("DrawingView::addTextStamp() x:" + num(point.x) + ", y:" + num(point.y));
    DrawingTextStamp* stamp = DrawingTextStamp::create(param, this);
    if (!stamp) return nullptr;
    items_.push_back(stamp);
    // Text stamps share KIND_STAMP with picture stamps, so a tag alone does not tell them apart;
    // selectAllItems() tests the class of each.
    place(stamp, KIND_STAMP, getContainer()->convertToNodeSpaceAR(point), z, true);
    return stamp;
}

DrawingItem* DrawingView::addSharp(const engine::Vec2& point, DrawingShape* shape, int z) {
    DrawViewNativeInterface::log("DrawingView::addSharp()");
    // A null shape is accepted and ignored, so the result of a failed creation can be passed
    // straight in.
    if (!shape) return nullptr;
    items_.push_back(shape);
    place(shape, KIND_SHAPE, getContainer()->convertToNodeSpaceAR(point), z, false);
    return shape;
}

std::string DrawingView::nextFreehandName(int viewNumber, int& number) {
    // One counter serves all views and moves on with each try, including names that turn out to be
    // taken. If number 3 exists on disk for this view, the call returns 4 and leaves the counter
    // at 5. A name handed out is therefore not offered again in this run, even before its file is
    // written.
    static int counter = 0;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string folder = files->getWritablePath();
    std::string name;
    do {
        number = counter++;
        name = "freehandImage_" + std::to_string(viewNumber) + "-" + std::to_string(number) + ".png";
    } while (files->isFileExist(folder + name));
    return name;
}

DrawingItem* DrawingView::createFreehand(const engine::Vec2& point, engine::Sprite* sprite, int z) {
    if (!sprite) return nullptr;
    // The item gets a new sprite over the same sprite frame, so the sprite passed in is neither
    // reparented nor changed.
    engine::Sprite* shown = engine::Sprite::createWithSpriteFrame(sprite->getSpriteFrame());
    DrawingFreehand* item = shown ? DrawingFreehand::create(shown) : nullptr;
    if (!item) return nullptr;
    int number = 0;
    const std::string name = nextFreehandName(viewNumber_, number);
    // The file name is fixed before the item is placed; the picture itself is written further down
    // under the same name.
    item->setFile(number, name);
    ++freehandCounter_;
    items_.push_back(item);
    place(item, KIND_FREEHAND, getContainer()->convertToNodeSpaceAR(point), z, true);

    const engine::Size size = item->getContentSize();
    // Draws the sprite once more into a transparent target of the item's size. If the target
    // cannot be made the item still stays on the canvas, only without a picture being written
    // here.
    if (auto* target = engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height))) {
        target->beginWithClear(0, 0, 0, 0);
        if (engine::Sprite* copy = engine::Sprite::createWithSpriteFrame(sprite->getSpriteFrame())) {
            // The copy is anchored at its lower-left corner so that it fills the target from (0,
            // 0); a centred anchor would cut off three quarters of it.
            copy->setAnchorPoint(engine::Vec2(0, 0));
            copy->setPosition(engine::Vec2(0, 0));
            target->draw(copy);
        }
        target->end();
        target->saveToFile(name, engine::Image::Format::PNG, true, [](engine::RenderTexture*, const std::string& path) {
            DrawViewNativeInterface::log("DrawingView::createFreehand() " + path);
        });
    }
    return item;
}

// --- Selection -------------------------------------------------------------------

void DrawingView::selectOnly(DrawingItem* item) {
    // The old items are told they are unselected before the list is emptied, since the list is the
    // only way to reach them. Unlike clearSelect(), this keeps the selection mode, so a mode
    // chosen in the panel survives adding an item.
    for (DrawingItem* selected : selection_.getItems()) selected->setSelected(false);
    selection_.clear();
    item->setSelected(true);
    selection_.add(item);
}

void DrawingView::clearSelect() {
    DrawViewNativeInterface::log("DrawingView::clearSelect() " + std::to_string(selection_.size()));
    for (DrawingItem* item : selection_.getItems()) item->setSelected(false);
    selection_.clear();
    // Also ends any add or remove mode, so the next tap selects a single item again.
    selectionMode_ = 0;
}

void DrawingView::setSelectionMode(unsigned tag) {
    DrawViewNativeInterface::log("DrawingView::setSelectionMode() tag:" + std::to_string(tag));
    selectionMode_ = tag;
}

void DrawingView::selectAllItems(int type) {
    DrawViewNativeInterface::log("DrawingView::selectAllItems() tag:" + std::to_string(type));
    std::vector<DrawingItem*> candidates;
    // Type 0 takes everything, boxes included; boxes live in their own vector and are therefore
    // collected apart from the other items.
    if (type == 0 || type == KIND_MEAS) candidates.insert(candidates.end(), boxes_.begin(), boxes_.end());
    for (DrawingItem* item : items_) {
        const bool take =
            type == 0 || (type == KIND_TEXT && dynamic_cast<DrawingTextArea*>(item)) ||
            (type == KIND_SHAPE && dynamic_cast<DrawingShape*>(item)) ||
            (type == KIND_STAMP && (dynamic_cast<DrawingStamp*>(item) || dynamic_cast<DrawingTextStamp*>(item))) ||
            (type == KIND_FREEHAND && dynamic_cast<DrawingFreehand*>(item));
        if (take) candidates.push_back(item);
    }
    // Works as a toggle by comparing counts: with four items on the canvas and all four selected,
    // a second call with type 0 clears the selection. With no candidates and nothing selected it
    // also ends in clearSelect(), which resets the mode.
    if (candidates.size() == selection_.size()) {
        clearSelect();
        return;
    }
    for (DrawingItem* item : candidates) {
        // Skipping selected items keeps an item from being entered in the selection twice.
        if (item->isSelected()) continue;
        item->setSelected(true);
        selection_.add(item);
    }
}

void DrawingView::deleteSelectedItem() {
    // Takes the kind digit out of the mode: 0x4300 gives 3, 0x4000 gives 0.
    const unsigned t = (selectionMode_ >> 8) & 0xF;
    if (t <= 5) {
        // Walks a copy, so the loop does not depend on selection_ while items are being taken off
        // the canvas. Each pointer leaves boxes_ and items_ before the item is removed, because
        // removal can destroy the item and the vectors hold plain pointers.
        for (DrawingItem* item : std::vector<DrawingItem*>(selection_.getItems())) {
            boxes_.erase(std::remove(boxes_.begin(), boxes_.end(), item), boxes_.end());
            items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
            item->removeFromParentAndCleanup(true);
        }
        // Closes the gaps in the box numbers: after box 2 of 1, 2, 3 is deleted, the former 3
        // becomes 2. This keeps the next number, count plus 1, unique.
        if (t <= 1)
            for (size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->setNo(static_cast<int>(i) + 1);
    }
    selection_.clear();
}

void DrawingView::setActive(bool active) {
    active_ = active;
    if (!active)
        if (DrawingCanvasContainer* kept = getCanvasContainer()) kept->dropKept();
}

void DrawingView::invalidateKept() {
    if (auto* kept = dynamic_cast<DrawingCanvasContainer*>(getContainer())) kept->invalidate();
}

void DrawingView::restorePicture() {
    engine::Node* container = getContainer();
    if (!container) return;
    container->setVisible(true);
    // The picture is looked up by name, so it is loaded again only if it was taken out of the
    // container. If loading fails, the content is shown without it.
    if (!container->getChildByName(PICTURE))
        if (engine::Sprite* picture = engine::Sprite::create(picturePath_)) {
            const engine::Size size = picture->getContentSize();
            picture->setName(PICTURE);
            picture->setPosition(engine::Vec2(size.width / 2, size.height / 2));
            container->addChild(picture, 0);
        }
    // Comes last, so that the kept picture is renewed with the restored content.
    invalidateKept();
}

DrawingCanvasContainer* DrawingView::getCanvasContainer() const {
    return dynamic_cast<DrawingCanvasContainer*>(getContainer());
}

void DrawingView::setItemColor(unsigned type, const engine::Color3B& color) {
    DrawViewNativeInterface::log("DrawingView::setItemColor() tag:" + std::to_string(type));
    // The type must be a bare kind such as 0x300. The casts pass over selected items of other
    // classes, so a mixed selection can be given in one call.
    for (DrawingItem* item : selection_.getItems()) {
        if (type == KIND_MEAS) {
            if (auto* box = dynamic_cast<DrawingMeasValue*>(item)) box->setNormalColor(color);
        } else if (type == KIND_TEXT) {
            if (auto* text = dynamic_cast<DrawingTextArea*>(item)) text->setColor(color);
        } else if (type == KIND_SHAPE) {
            if (auto* shape = dynamic_cast<DrawingShape*>(item))
                shape->setColor(engine::Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f));
        }
    }
}

void DrawingView::setItemFontSize(unsigned type, float size) {
    DrawViewNativeInterface::log("DrawingView::setItemFontSize() tag:" + std::to_string(type));
    for (DrawingItem* item : selection_.getItems()) {
        if (type == KIND_MEAS) {
            if (auto* box = dynamic_cast<DrawingMeasValue*>(item)) box->setFontSize(size);
        } else if (type == KIND_TEXT) {
            if (auto* text = dynamic_cast<DrawingTextArea*>(item)) text->setFontSize(size);
        }
    }
}

void DrawingView::setItemWidth(unsigned type, float width) {
    if (type != KIND_SHAPE) return;
    for (DrawingItem* item : selection_.getItems())
        if (auto* shape = dynamic_cast<DrawingShape*>(item)) shape->setWidth(width);
}

void DrawingView::reposition(DrawingItem* item) {
    const engine::Size container = getCanvasSize();
    const engine::Size size = item->getContentSize();
    const engine::Vec2 anchor = item->getAnchorPoint();
    // Per axis, by the item's lower-left edge (position less the anchor's
    // share of the size, so centred items stay inside too): within [0, c]
    // for c = canvas - item; an item larger than the canvas is centred on it.
    auto clampAxis = [](float position, float length, float share, float canvas) {
        const float c = canvas - length;
        // The test for a negative c must come first, as std::clamp needs its lower limit not to
        // exceed the upper. Canvas 1000, item 200, anchor 0.5, position 50: c = 800, the edge -50
        // becomes 0 and the position 100. An item of 1200 gives c = -200, edge -100 and position
        // 500, the middle of the canvas.
        const float edge = c < 0 ? c / 2 : std::clamp(position - length * share, 0.0f, c);
        return edge + length * share;
    };
    const engine::Vec2 p = item->getPosition();
    const engine::Vec2 q(clampAxis(p.x, size.width, anchor.x, container.width),
                         clampAxis(p.y, size.height, anchor.y, container.height));
    // An item already inside is left untouched, so no needless position change is triggered.
    if (!(q == p)) item->setPosition(q);
}

void DrawingView::addFreehand(const engine::Vec2& point, int z) {
    DrawViewNativeInterface::log("DrawingView::addFreehand()");
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    DrawingFreehandEditor* editor = scene ? DrawingFreehandEditor::create() : nullptr;
    if (!editor) return;
    retain(); // released with the editor's callback
    // The callback is kept in a copyable function object; all its copies share this one pointer,
    // so the reference taken above is given back exactly once, when the last copy goes. The canvas
    // thus outlives an open editor.
    std::shared_ptr<DrawingView> self(this, [](DrawingView* view) { view->release(); });
    editor->callback = [self, point, z](engine::Ref* sender, DrawingFreehandEditorResult result) {
        // Any other result adds nothing. The zoom is read when the editor closes, and a null from
        // the scaling step is stopped by createFreehand().
        if (result == DrawingFreehandEditorResultOK)
            if (engine::Sprite* sprite = static_cast<DrawingFreehandEditor*>(sender)->createSprite())
                self->createFreehand(point, self->asDrawnOnCanvas(sprite), z);
        return true;
    };
    scene->addChild(editor, 100);
}

engine::Sprite* DrawingView::asDrawnOnCanvas(engine::Sprite* drawn) const {
    const engine::Node* container = getContainer();
    if (!drawn || !container) return drawn;
    // Screen units per canvas unit.
    const engine::Vec2 o = container->convertToWorldSpace(engine::Vec2(0, 0));
    // Measures how long one canvas unit is in world space, which takes in the scales of all
    // ancestors and not just the container's own.
    const float zoom = (container->convertToWorldSpace(engine::Vec2(1, 0)) - o).length();
    // Written as a negated comparison so that NaN is caught along with zero and negative values; a
    // zoom within 0.001 of 1 needs no rescaling.
    if (!(zoom > 0) || std::fabs(zoom - 1) < 1e-3f) return drawn;
    const engine::Size size = drawn->getContentSize();
    // Dividing by the zoom undoes it on screen: a 200 x 100 drawing at zoom 0.5 becomes 400 x 200
    // canvas units and is shown as 200 x 100 again. The lower limit of 1 keeps a tiny drawing from
    // getting an empty target.
    const int w = std::max(1, static_cast<int>(std::lround(size.width / zoom)));
    const int h = std::max(1, static_cast<int>(std::lround(size.height / zoom)));
    auto* target = engine::RenderTexture::create(w, h);
    if (!target) return nullptr;
    target->beginWithClear(0, 0, 0, 0);
    if (engine::Sprite* copy = engine::Sprite::createWithSpriteFrame(drawn->getSpriteFrame())) {
        copy->setAnchorPoint(engine::Vec2(0, 0));
        copy->setPosition(engine::Vec2(0, 0));
        // The scale comes from the rounded size rather than from the zoom, so the copy fills the
        // target exactly: width 101 at zoom 2 rounds to 51, and the factor is 51 / 101.
        copy->setScale(float(w) / size.width, float(h) / size.height);
        target->draw(copy);
    }
    target->end();
    engine::Image* picture = target->newImage(true);
    if (!picture) return nullptr;
    // Gives each picture its own cache key, so a later drawing does not meet the texture of an
    // earlier one.
    static int placed = 0;
    engine::Texture2D* texture =
        engine::TextureCache::getInstance().addImage(picture, "freehandPlaced" + std::to_string(placed++));
    // newImage() hands over a reference; it is given back once the texture has been made.
    picture->release();
    // Whole units, as the editor's own crop: the picture written of the item
    // then has the item's size.
    return texture ? engine::Sprite::createWithTexture(texture, engine::Rect(0, 0, float(w), float(h))) : nullptr;
}

void DrawingView::openTextEditor() {
    for (DrawingItem* item : selection_.getItems())
        if (auto* text = dynamic_cast<DrawingTextArea*>(item)) {
            text->openEditor();
            // Only the first selected text area is opened, so there is never more than one dialog
            // from a single call.
            return;
        }
}

void DrawingView::dropCancelledText() {
    // Updates the canvas's own lists only. The text dialog posts the event first and removes the
    // item from the container afterwards, so the pointers here are still valid.
    for (DrawingItem* item : selection_.getItems())
        items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    selection_.clear();
}

// --- Gestures ---------------------------------------------------------------------

void DrawingView::attachGesture(DrawingItem* item) {
    EventListenerGesture* listener = EventListenerGesture::create();
    if (!listener) return;
    listener->onTapBegan = [this](engine::Touch* t, engine::Event* e) { onItemTapBegan(t, e); };
    listener->onTapped = [this](engine::Touch* t, engine::Event* e) { onItemTapped(t, e); };
    listener->onLongTapBegan = [this](engine::Touch* t, engine::Event* e) { onItemLongTapBegan(t, e); };
    listener->onLongTapMoved = [this](engine::Touch* t, engine::Event* e) { onItemLongTapMoved(t, e); };
    // Bound to the item, so the listener goes with it and hitItem() finds the item as the event's
    // current target.
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, item);
}

DrawingItem* DrawingView::hitItem(engine::Touch* touch, engine::Event* event) const {
    auto* item = event ? dynamic_cast<DrawingItem*>(event->getCurrentTarget()) : nullptr;
    if (!item) return nullptr;
    // The test is made in the item's own coordinates, so its position, scale and the canvas zoom
    // are already accounted for; points on the border count as hits.
    const engine::Vec2 p = item->convertTouchToNodeSpace(touch);
    const engine::Size s = item->getContentSize();
    if (p.x < 0 || p.y < 0 || p.x > s.width || p.y > s.height) return nullptr;
    return item;
}

void DrawingView::onItemTapBegan(engine::Touch* touch, engine::Event* event) {
    if (!active_) return;
    DrawingItem* item = hitItem(touch, event);
    if (!item) return;
    // Stops the event even when the selection stays as it is, so that an item lying underneath
    // does not also react to this touch.
    event->stopPropagation();
    DrawViewNativeInterface::log("item onTapBegan");
    // The mask 0xE000 ignores the lowest action bit, so add (0x2000) and remove (0x3000) both give
    // 0x2000 and leave the change to onItemTapped(); delete (0x4000) does not match. A selected
    // item is also left alone, so a multiple selection survives the touch that starts a drag.
    if ((selectionMode_ & 0xE000) == ADD_MODE || item->isSelected()) return;
    selectOnly(item);
    if (selectionCallback) selectionCallback(this, item->getTag());
}

void DrawingView::onItemTapped(engine::Touch* touch, engine::Event* event) {
    if (!active_) return;
    DrawingItem* item = hitItem(touch, event);
    if (!item) return;
    DrawViewNativeInterface::log("item onTap");
    const unsigned action = selectionMode_ & ACTION_MASK;
    if (action == ADD_MODE) {
        // Mode 0x2300 adds shapes only, as its kind part is 0x300; mode 0x2000 has kind 0 and adds
        // whatever is tapped.
        const int kind = static_cast<int>(selectionMode_ & KIND_MASK);
        if (!item->isSelected() && (kind == 0 || item->getTag() == kind)) {
            selection_.add(item);
            item->setSelected(true);
        }
    } else if (action == REMOVE_MODE) {
        if (item->isSelected()) {
            selection_.remove(item);
            item->setSelected(false);
        }
    } else {
        // Reduces a multiple selection to the tapped item. An item that was unselected has already
        // been reported on touch-down, so selectionCallback runs a second time for it here and
        // must tolerate that.
        selectOnly(item);
        dispatcher()->dispatchCustomEvent(EVENT_UPD_ITEM, item);
        if (selectionCallback) selectionCallback(this, item->getTag());
    }
}

void DrawingView::onItemLongTapBegan(engine::Touch* touch, engine::Event*) {
    // The touch has to lie on some selected item, but then the whole selection pulses, showing
    // what a drag will move.
    if (!active_ || !selection_.anyTouch(touch)) return;
    DrawViewNativeInterface::log("item onLongTapBegan");
    for (DrawingItem* item : selection_.getItems()) {
        const float back = item->getScale() * 0.5f;
        item->runAction(engine::Sequence::create(engine::ScaleBy::create(PULSE_SECONDS, 2.0f),
                                                 engine::ScaleBy::create(PULSE_SECONDS, back)));
    }
}

void DrawingView::onItemLongTapMoved(engine::Touch* touch, engine::Event* event) {
    if (!active_ || !selection_.anyTouch(touch)) return;
    if (event) event->stopPropagation();
    // The delta is in screen units while items sit in canvas units, so the zoom is passed along
    // with it.
    selection_.moving(touch->getDelta(), getZoomScale());
}

} // namespace drawing
