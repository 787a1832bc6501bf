#pragma once
// The header of the drawing display in delete mode: "scene.all" (tag -115)
// selects every record, or none when every record already is selected; the
// screen's title; "scene.cancel" (tag -116) goes back to normal mode through
// a fade.

#include "engine/LayerColor.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "screens/DrawingDisplayActions.h"

namespace engine {
class Label;
} // namespace engine

namespace btframework {

class DrawingDisplayDeleteHeader : public engine::LayerColor {
public:
    static constexpr int TAG_ALL = -115;
    static constexpr int TAG_CANCEL = -116;
    static constexpr engine::Color4B COLOUR{39, 49, 66, 255};

    static DrawingDisplayDeleteHeader* create(const DrawingDisplayActions& actions, const engine::Size& size,
                                              const engine::Vec2& centre, float s);

    using engine::LayerColor::init;
    virtual bool init(const DrawingDisplayActions& actions, const engine::Size& size, const engine::Vec2& centre,
                      float s);

    void touchButtonCallback_Delete(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // The screen's title "scene.drawingdisplay", grey, shrunk into a third of
    // the header's width, centred at x (the normal header's too).
    static engine::Label* createTitle(float headerWidth, float x, float s);

private:
    DrawingDisplayActions actions_;
};

} // namespace btframework
