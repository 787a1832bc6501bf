#include "drawing/DrawingImagePicker.h"

#include "core/DrawViewNativeInterface.h"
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
    const engine::Size pallet(250, 200);
    engine::Layer* panel = DialogKit::createPanel(engine::Size(pallet.width + 8 * s, pallet.height + 108 * s));
    const engine::Size size = panel->getContentSize();
    DialogKit::addTitle(panel, DialogKit::text("scene.drawingEditor.selectimage"), s);
    auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        touchButtonCallback(sender, type);
    };
    const float sourceWidth = (pallet.width - 24) / 2;
    int column = 0;
    for (const auto& [key, tag] :
         {std::pair{"scene.selectpicture", TAG_LIBRARY}, std::pair{"scene.camera", TAG_CAMERA}}) {
        engine::ui::Button* source = engine::ui::Button::create("modelbutton_b.png");
        source->setScale9Enabled(true);
        source->setContentSize(engine::Size(sourceWidth, pallet.height - 48));
        source->setTitleFontName(DialogKit::TITLE_FONT);
        source->setTitleFontSize(26 * s);
        source->setTitleText(DialogKit::text(key));
        source->setTag(tag);
        source->addTouchEventListener(handler);
        source->setPosition(engine::Vec2(4 * s + 8 + sourceWidth / 2 + static_cast<float>(column) * (sourceWidth + 8),
                                         56 * s + pallet.height / 2));
        panel->addChild(source, 1);
        ++column;
    }
    engine::ui::Button* cancel = DialogKit::createButton(DialogKit::text("msgbox.cancel"), TAG_CANCEL, s, handler);
    const float half = (size.width - 8 * s) / 2;
    cancel->setPosition(engine::Vec2(4 * s + half / 2, 26 * s));
    panel->addChild(cancel, 1);
    DialogKit::present(this, panel);
    return true;
}

void DrawingImagePicker::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type)) return;
    switch (DialogKit::tagOf(sender)) {
    case TAG_LIBRARY: btframework::DrawViewNativeInterface::showImageUI(true); break;
    case TAG_CAMERA: btframework::DrawViewNativeInterface::showCameraUI(true); break;
    case TAG_CANCEL: close(); break;
    default: break;
    }
}

} // namespace drawing
