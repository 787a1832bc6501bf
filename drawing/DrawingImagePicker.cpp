/*
 * Stacks a caption, the source pallet and a Cancel button on one panel and presents it as a modal
 * layer. The pallet handles taps on the sources by itself; the only tap handled here is Cancel,
 * which closes the layer.
 */
#include "drawing/DrawingImagePicker.h"

#include "drawing/DrawingImagePallet.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"
#include "widgets/DialogKit.h"

namespace drawing {

using btframework::DialogKit;

DrawingImagePicker* DrawingImagePicker::create() { return engine::createAutoreleased<DrawingImagePicker>(); }

bool DrawingImagePicker::init() {
    if (!ModalLayer::init(STANDARD_COLOUR)) return false;
    const float s = DialogKit::scale();
    pallet = DrawingImagePallet::create();
    if (!pallet) return false;
    const engine::Size ps = pallet->getContentSize();
    // With s = 1 a 250 x 200 pallet asks for a panel of 258 x 308: 4 on either side, 56 below for
    // the button and 52 above for the caption.
    engine::Layer* panel = DialogKit::createPanel(engine::Size(ps.width + 8 * s, ps.height + 108 * s));
    const engine::Size size = panel->getContentSize();
    pallet->setPosition(engine::Vec2(4 * s, 56 * s));
    panel->addChild(pallet, 1);
    // The caption as the colour picker's: white, 24 s, its left edge 4 s in, 28 s below the top.
    if (engine::Label* caption =
            engine::Label::createWithTTF(DialogKit::text("scene.modeselection"), DialogKit::TITLE_FONT, 24 * s)) {
        caption->setTextColor(engine::Color4B(255, 255, 255, 255));
        caption->setPosition(engine::Vec2(4 * s + caption->getContentSize().width / 2, size.height - 28 * s));
        panel->addChild(caption, 1);
    }
    engine::ui::Button* cancel = DialogKit::createButton(
        DialogKit::text("msgbox.cancel"), TAG_CANCEL, s,
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { touchButtonCallback(sender, type); });
    // Cancel is centred in the left half of the panel: at a width of 258, half is 125 and the
    // centre lies at 66.5.
    const float half = (size.width - 8 * s) / 2;
    cancel->setPosition(engine::Vec2(4 * s + half / 2, 26 * s));
    panel->addChild(cancel, 1);
    DialogKit::present(this, panel);
    return true;
}

void DrawingImagePicker::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (DialogKit::isRelease(type) && DialogKit::tagOf(sender) == TAG_CANCEL) close();
}

} // namespace drawing
