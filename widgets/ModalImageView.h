#pragma once
// One picture as large as the visible area allows (less 8 units at each
// side, aspect kept), framed by a shadow, over a dark veil, with a close
// button at the frame's top-right corner. Releasing the close button closes
// the viewer; touches elsewhere are swallowed and do nothing.
//
//   auto* viewer = ModalImageView::create(texture);
//   if (viewer) scene->addChild(viewer);

#include "engine/ui/Widget.h"
#include "widgets/ModalLayer.h"

namespace engine {
class Texture2D;
} // namespace engine

namespace btframework {

class ModalImageView : public ModalLayer {
public:
    // Null when there is no picture to show (a null or empty texture).
    static ModalImageView* create(engine::Texture2D* texture);

    using ModalLayer::init;
    virtual bool init(engine::Texture2D* texture);

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
};

} // namespace btframework
