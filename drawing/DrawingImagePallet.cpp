/*
 * Lays the picture sources out side by side in one row of a vertical list and passes taps on to
 * the host. init builds the row from left to right and gives each button its source's tag; on
 * release, touchButtonCallback_ModeSelection reads that tag back to choose the host call.
 */
#include "drawing/DrawingImagePallet.h"

#include "core/DrawViewNativeInterface.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "widgets/DialogKit.h"

namespace drawing {

using btframework::DialogKit;

DrawingImagePallet* DrawingImagePallet::create() { return engine::createAutoreleased<DrawingImagePallet>(); }

bool DrawingImagePallet::init() {
    if (!Layout::init()) return false;
    const float s = DialogKit::scale();
    setContentSize(engine::Size(WIDTH, HEIGHT));
    engine::ui::ListView* list = engine::ui::ListView::create();
    list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    list->setBounceEnabled(true);
    list->setContentSize(engine::Size(WIDTH, HEIGHT - 48 * s));
    list->setPosition(engine::Vec2(0, 0));
    engine::ui::Layout* row = engine::ui::Layout::create();
    row->setContentSize(engine::Size(WIDTH, 96));
    // The second plate's left edge: the whole part of (first width + 8), plus 8.
    float left = 8;
    for (const auto& [key, tag] :
         {std::pair{"scene.selectpicture", TAG_LIBRARY}, std::pair{"scene.camera", TAG_CAMERA}}) {
        engine::Sprite* plate = engine::Sprite::create("modelbutton_b.png");
        // A source whose plate picture fails to load is left out, and left stays put, so the next
        // one takes its place.
        if (!plate) continue;
        const engine::Size ps = plate->getContentSize();
        plate->setTag(TAG_PLATE);
        // Placed by its middle: 48 is half the row's height of 96.
        plate->setPosition(engine::Vec2(left + ps.width / 2, 48));
        engine::ui::Button* source = engine::ui::Button::create();
        source->setContentSize(ps);
        source->setPosition(engine::Vec2(ps.width / 2, ps.height / 2));
        source->setTitleFontName(DialogKit::TITLE_FONT);
        source->setTitleFontSize(26 * s);
        source->setTitleText(DialogKit::text(key));
        source->setTag(tag);
        source->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
            touchButtonCallback_ModeSelection(sender, type);
        });
        plate->addChild(source);
        row->addChild(plate);
        // A plate 100.5 wide gives 108 + 8 = 116. The value is set from this plate alone, not
        // added up, which is enough for two plates; a third would need a running sum.
        left = static_cast<float>(static_cast<int>(ps.width + 8)) + 8;
    }
    list->pushBackCustomItem(row);
    addChild(list);
    return true;
}

void DrawingImagePallet::touchButtonCallback_ModeSelection(engine::Ref* sender,
                                                           engine::ui::Widget::TouchEventType type) {
    // Other touch phases are ignored, so one tap asks the host once.
    if (!DialogKit::isRelease(type)) return;
    switch (DialogKit::tagOf(sender)) {
    case TAG_LIBRARY: btframework::DrawViewNativeInterface::showImageUI(true); break;
    case TAG_CAMERA: btframework::DrawViewNativeInterface::showCameraUI(true); break;
    default: break;
    }
}

} // namespace drawing
