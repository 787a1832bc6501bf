/*
 * Fits one picture into the visible area and puts a shadow behind it and a close button over its
 * corner. The texture is checked before the base layer is set up, so without a usable picture init
 * fails early. The rest follows from one scale factor and one centre, which the picture and its
 * frame share.
 */
#include "widgets/ModalImageView.h"

#include <algorithm>

#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/ui/Button.h"
#include "widgets/DialogKit.h"

namespace btframework {

ModalImageView* ModalImageView::create(engine::Texture2D* texture) {
    return engine::createAutoreleased<ModalImageView>(texture);
}

bool ModalImageView::init(engine::Texture2D* texture) {
    if (!texture) return false;
    engine::Sprite* picture = engine::Sprite::createWithTexture(texture);
    if (!picture) return false;
    const engine::Size own = picture->getContentSize();
    // Both sides are divisors in the scale below, so an empty picture has to stop here.
    if (own.width <= 0 || own.height <= 0) return false;
    if (!ModalLayer::init(DialogKit::DARK_COLOUR)) return false;

    const engine::Rect area = DialogKit::visibleArea();
    const engine::Vec2 centre = DialogKit::visibleCentre();
    // The smaller ratio makes both sides fit, and small pictures are enlarged too. A 400 x 400
    // picture in an 800 x 480 area gets min(1.96, 1.16) = 1.16, so it is 464 square in a frame of
    // 480.
    const float scale = std::min((area.size.width - 16) / own.width, (area.size.height - 16) / own.height);
    picture->setScale(scale);
    picture->setPosition(centre);
    addChild(picture, 1);

    const engine::Size frame(own.width * scale + 16, own.height * scale + 16);
    if (engine::Scale9Sprite* shadow = engine::Scale9Sprite::create("sheet_shadow.png")) {
        shadow->setContentSize(frame);
        shadow->setPosition(centre);
        addChild(shadow, 0);
    }

    engine::ui::Button* close = engine::ui::Button::create("preview_close.png");
    const engine::Size button = close->getContentSize();
    // Half the button's size is taken off so that its outer edges line up with the frame's corner
    // instead of its centre lying there.
    close->setPosition(centre.x + frame.width / 2 - button.width / 2, centre.y + frame.height / 2 - button.height / 2);
    close->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { touchButtonCallback(sender, type); });
    addChild(close, 2);
    return true;
}

void ModalImageView::touchButtonCallback(engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (DialogKit::isRelease(type)) close();
}

} // namespace btframework
