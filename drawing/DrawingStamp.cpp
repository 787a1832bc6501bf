/*
 * Loads a picture into one nine-patch child and takes the picture's own size as the content size
 * of the stamp. The path is kept whether or not the picture loads, so getPath() still returns it.
 */
#include "drawing/DrawingStamp.h"

#include <new>

#include "engine/Scale9Sprite.h"

namespace drawing {

DrawingStamp* DrawingStamp::create(const std::string& path) {
    auto* item = new (std::nothrow) DrawingStamp();
    if (item && item->init(path)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool DrawingStamp::init(const std::string& path) {
    if (!DrawingItem::init()) return false;
    path_ = path;
    // A missing picture leaves an empty stamp of size 0 (nothing drawn).
    if (auto* sprite = engine::Scale9Sprite::create(path)) {
        const engine::Size size = sprite->getContentSize();
        setContentSize(size);
        sprite->setPosition(engine::Vec2(size.width / 2, size.height / 2));
        addChild(sprite);
    }
    return true;
}

} // namespace drawing
