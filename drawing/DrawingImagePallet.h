#pragma once
// The two picture sources of the picture source picker, in a vertical list
// of one row (250 x 200 in all, the list 200 - 48 s high): a "modelbutton_b.png"
// plate (tag -11) for each, carrying a picture-less button of its size
// titled "scene.selectpicture" (tag -10, the host's photo picker) or
// "scene.camera" (tag -12, its camera). A button asks the host each time it
// is tapped; the picture comes back as "EVENT_SELECTED_PICTURE".

#include "engine/ui/Layout.h"
#include "engine/ui/Widget.h"

namespace drawing {

class DrawingImagePallet : public engine::ui::Layout {
public:
    static constexpr int TAG_PLATE = -11;
    static constexpr int TAG_LIBRARY = -10;
    static constexpr int TAG_CAMERA = -12;
    static constexpr float WIDTH = 250;
    static constexpr float HEIGHT = 200;

    static DrawingImagePallet* create();
    bool init() override;

    void touchButtonCallback_ModeSelection(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
};

} // namespace drawing
