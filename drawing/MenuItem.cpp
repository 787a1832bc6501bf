/*
 * Builds a button from two pictures and keeps its active flag and its highlighted look in step.
 */
#include "drawing/MenuItem.h"

#include <new>

namespace drawing {

MenuItem* MenuItem::create(const std::string& normalImage, const std::string& activeImage) {
    auto* item = new (std::nothrow) MenuItem();
    if (item && item->init(normalImage, activeImage, "")) {
        item->autorelease();
        return item;
    }
    // Also reached when the allocation failed; deleting a null pointer does nothing.
    delete item;
    return nullptr;
}

bool MenuItem::init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage) {
    return Button::init(normalImage, selectedImage, disableImage);
}

void MenuItem::setActive(bool active) {
    active_ = active;
    setHighlighted(active);
}

} // namespace drawing
