#pragma once
// The picture source picker: the caption "scene.modeselection" over the two
// sources of a DrawingImagePallet (the host's photo picker and its camera)
// and Cancel, on the standard overlay. It does not receive the picture: the
// host reports it later as "EVENT_SELECTED_PICTURE", and the editor then
// removes the picker.

#include "engine/ui/Widget.h"
#include "widgets/ModalLayer.h"

namespace drawing {

class DrawingImagePallet;

class DrawingImagePicker : public btframework::ModalLayer {
public:
    static constexpr int TAG_CANCEL = 2;

    static DrawingImagePicker* create();
    using ModalLayer::init;
    bool init() override;

    // Cancel: close.
    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    DrawingImagePallet* pallet = nullptr; // the two sources, a child of the panel
};

} // namespace drawing
