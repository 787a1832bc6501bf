#pragma once
// The picture source picker: two large buttons, the host's photo picker
// ("scene.selectpicture", tag -10) and its camera ("scene.camera", tag -12),
// and Cancel. It does not receive the picture: the host reports it later as
// "EVENT_SELECTED_PICTURE", and the editor then removes the picker.

#include "engine/ui/Widget.h"
#include "widgets/ModalLayer.h"

namespace drawing {

class DrawingImagePicker : public btframework::ModalLayer {
public:
    static constexpr int TAG_LIBRARY = -10;
    static constexpr int TAG_CAMERA = -12;
    static constexpr int TAG_CANCEL = 2;

    static DrawingImagePicker* create();
    using ModalLayer::init;
    bool init() override;

    // Source buttons: ask the host; Cancel: close.
    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
};

} // namespace drawing
