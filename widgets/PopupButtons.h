#pragma once
// A row of picture buttons that fly out of a tapped point, one after the
// other, over an invisible overlay. The row is centred on the point, kept
// inside the visible area, and lies above the point (bottoms aligned) unless
// that would pass the top. Nothing here is multiplied by the UI scale.
//
//   auto* popup = PopupButtons::create({"cut.png", "copy.png"}, touchPoint, this);
//   scene->addChild(popup);

#include <string>
#include <vector>

#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "widgets/ModalLayer.h"
#include "widgets/PopupButtonsDelegate.h"

namespace btframework {

class PopupButtons : public ModalLayer {
public:
    static constexpr float FLY_TIME = 0.2f;
    static constexpr float FLY_STAGGER = 0.05f;

    static PopupButtons* create(const std::vector<std::string>& pictures, const engine::Vec2& position,
                                PopupButtonsDelegate* delegate);

    using ModalLayer::init;
    virtual bool init(const std::vector<std::string>& pictures, const engine::Vec2& position,
                      PopupButtonsDelegate* delegate);

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // Where a row of that size starts (lower-left corner) for a tap at
    // `position`, kept inside the area.
    static engine::Vec2 rowOrigin(const engine::Size& row, const engine::Vec2& position, const engine::Rect& area);

private:
    PopupButtonsDelegate* delegate = nullptr;
};

} // namespace btframework
