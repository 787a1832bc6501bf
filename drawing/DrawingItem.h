#pragma once
// Base of everything placed on a drawing: a layout widget with a selection
// frame. The frame is a nine-patch child "frame" of "selection_frame_1.png",
// 16 units larger than the item and centred on it, present only while the
// item is selected. An item whose size changes while selected refreshes the
// frame (setSelected false, then true); shapes and text stamps call the base
// version for that, so their drag handles stay.

#include "engine/ui/Layout.h"

namespace drawing {

class DrawingItem : public engine::ui::Layout {
public:
    static constexpr const char* FRAME = "frame";
    static constexpr float FRAME_MARGIN = 16.0f;

    bool init() override;
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return selected_; }
    bool isActive() const { return active_; }

protected:
    // Rebuilds the frame around the current size (when selected).
    void refreshFrame();
    // What the item draws changed: the canvas that keeps a picture of it
    // while it is not being edited paints anew (DrawingCanvasContainer).
    void changed();

    bool active_ = false;
    bool selected_ = false;
};

} // namespace drawing
