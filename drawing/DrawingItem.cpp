/*
 * Keeps an item's selection frame in step with its selected state and tells the canvas when the
 * item's picture is out of date.
 */
#include "drawing/DrawingItem.h"

#include "drawing/DrawingCanvasContainer.h"

#include "engine/Scale9Sprite.h"

namespace drawing {

bool DrawingItem::init() { return Layout::init(); }

void DrawingItem::changed() {
    // A selected item is drawn live, never kept.
    if (selected_) return;
    // Without a canvas as direct parent there is no kept picture to invalidate.
    if (auto* canvas = dynamic_cast<DrawingCanvasContainer*>(getParent())) canvas->invalidate();
}

void DrawingItem::setSelected(bool selected) {
    if (selected == selected_) return;
    if (engine::Node* frame = getChildByName(FRAME)) removeChild(frame, true);
    if (selected) {
        const engine::Size size = getContentSize();
        if (auto* frame = engine::Scale9Sprite::create("selection_frame_1.png")) {
            frame->setContentSize(engine::Size(size.width + FRAME_MARGIN, size.height + FRAME_MARGIN));
            frame->setPosition(engine::Vec2(size.width / 2, size.height / 2));
            frame->setName(FRAME);
            addChild(frame);
        }
    }
    selected_ = selected;
}

void DrawingItem::refreshFrame() {
    if (!selected_) return;
    // Both steps are needed, since setSelected ignores an unchanged state. The qualified calls
    // bypass the overrides of derived items.
    DrawingItem::setSelected(false);
    DrawingItem::setSelected(true);
}

} // namespace drawing
