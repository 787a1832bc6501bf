#pragma once
// An action menu: a column of entries (a picture and a text each) along the
// right edge of the visible area, over a gradient that is clear at the left
// and black at the right and fades in over 0.5 s, with the title
// "modalmenu.title" at the top right and the close button "modalmenu.close"
// below the last entry, all kept the texts' edge margin (8 dp) off the
// screen's edges. The menu works at m = 1.5 times the UI scale.
//
//   auto* menu = ModalMenu::create(this);
//   menu->addMenuItem("trash_0.png", LocalizedString::getString("modalmenu.del_record"), -114);
//   scene->addChild(menu);
//
// Entry tags should differ from 0, which the close button and a tap outside
// the entries report. Entries are never scrolled: a long menu runs past the
// bottom of the screen.

#include <string>

#include "engine/ui/Widget.h"
#include "widgets/ModalLayer.h"
#include "widgets/ModalMenuDelegate.h"

namespace engine {
class LayerGradient;
namespace ui {
class Button;
} // namespace ui
} // namespace engine

namespace btframework {

class ModalMenu : public ModalLayer {
public:
    static ModalMenu* create(ModalMenuDelegate* delegate);

    using ModalLayer::init;
    virtual bool init(ModalMenuDelegate* delegate);

    // Appends an entry below the previous ones; both its picture and its text
    // report the tag.
    void addMenuItem(const std::string& picture, const std::string& text, int tag);
    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

private:
    void placeCloseButton(float top);

    engine::LayerGradient* gradient_ = nullptr;
    ModalMenuDelegate* delegate = nullptr;
    // Distance of the next entry's top from the top of the visible area.
    float nextRowTop_ = 0;
    engine::ui::Button* closeButton_ = nullptr;
};

} // namespace btframework
