/*
 * Wraps a stroke sprite in a drawing item of the same size; without a sprite, or when the base
 * init fails, create returns null.
 */
#include "drawing/DrawingFreehand.h"

#include <new>

#include "engine/Sprite.h"

namespace drawing {

DrawingFreehand* DrawingFreehand::create(engine::Sprite* sprite) {
    auto* item = new (std::nothrow) DrawingFreehand();
    if (item && item->init(sprite)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool DrawingFreehand::init(engine::Sprite* sprite) {
    if (!sprite || !DrawingItem::init()) return false;
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Size size = sprite->getContentSize();
    // Half the size is the item's middle: (50, 20) for a 100 by 40 sprite.
    sprite->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    addChild(sprite);
    setContentSize(size);
    sprite_ = sprite;
    return true;
}

} // namespace drawing
