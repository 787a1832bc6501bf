/*
 * Lays out the delete-mode header and turns its buttons into a new selection or a return to normal
 * mode. Both buttons share one handler, which tells them apart by tag. Selecting all writes
 * through the selection the actions point to and then asks for a rebuild, since nothing here
 * redraws what depends on it.
 */
#include "screens/DrawingDisplayDeleteHeader.h"

#include <new>

#include "core/BTContext.h"
#include "engine/Label.h"
#include "engine/ui/Button.h"
#include "screens/DrawingDisplayDataList.h"
#include "screens/MeasuringDeleteHeader.h"
#include "screens/SceneCommons.h"
#include "screens/ScreenWidgets.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

DrawingDisplayDeleteHeader* DrawingDisplayDeleteHeader::create(const DrawingDisplayActions& actions, const Size& size,
                                                               const Vec2& centre, float s) {
    return engine::createAutoreleased<DrawingDisplayDeleteHeader>(actions, size, centre, s);
}

bool DrawingDisplayDeleteHeader::init(const DrawingDisplayActions& withActions, const Size& size, const Vec2& centre,
                                      float s) {
    if (!LayerColor::initWithColor(COLOUR, size.width, size.height)) return false;
    actions_ = withActions;
    ScreenWidgets::placeByCentre(this, centre);
    // Half the button height, as the buttons are placed by their centres: at s = 1 they cover 0 to
    // 48 upwards, and the left one, centred at 64, covers 0 to 128 across.
    const float W = size.width, y = 24 * s;
    auto handler = [this](engine::Ref* r, TouchType t) { touchButtonCallback_Delete(r, t); };
    engine::ui::Button* all = ScreenWidgets::textButton(SceneCommons::text("scene.all"), 22 * s, Size(128 * s, 48 * s));
    all->setPosition(Vec2(64 * s, y));
    all->setTag(TAG_ALL);
    ScreenWidgets::bind(all, handler);
    addChild(all);
    if (engine::Label* title = createTitle(W, W / 2, s)) addChild(title);
    engine::ui::Button* cancel =
        ScreenWidgets::textButton(SceneCommons::text("scene.cancel"), 22 * s, Size(128 * s, 48 * s));
    cancel->setPosition(Vec2(W - 64 * s, y));
    cancel->setTag(TAG_CANCEL);
    ScreenWidgets::bind(cancel, handler);
    addChild(cancel);
    return true;
}

engine::Label* DrawingDisplayDeleteHeader::createTitle(float headerWidth, float x, float s) {
    engine::Label* title =
        engine::Label::createWithTTF(SceneCommons::text("scene.drawingdisplay"), SceneCommons::TITLE_FONT, 24 * s);
    if (!title) return nullptr;
    title->enableWrap(false);
    title->setOverflow(engine::Label::Overflow::SHRINK);
    // At s = 1 a header 720 wide gives the title 240. Centred at 360 it covers 240 to 480, clear
    // of the buttons, which end at 128 and start at 592. With wrapping off, a longer text shrinks
    // on one line.
    title->setDimensions(headerWidth / 3, 0);
    title->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    title->setColor(engine::Color3B(128, 128, 128));
    title->setPosition(Vec2(x, 24 * s));
    return title;
}

void DrawingDisplayDeleteHeader::touchButtonCallback_Delete(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED || actions_.hasLeft() || !actions_.context) return;
    switch (SceneCommons::tagOf(sender)) {
    // The new selection is stored before the rebuild, which is handed that same selection and
    // would otherwise work from the old one.
    case TAG_ALL:
        *actions_.selection = MeasuringDeleteHeader::selectAll(*actions_.selection,
                                                               DrawingDisplayDataList::recordCount(actions_.context));
        actions_.rebuild(actions_.selection);
        break;
    case TAG_CANCEL: actions_.leaveDeleteMode(); break;
    default: break;
    }
}

} // namespace btframework
