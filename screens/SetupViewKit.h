#pragma once
// What the range-setup view and the device-setup view share: the screen area,
// the header title, the dark contents area with its "datalist_0.png" panel
// and the vertical list (scaled by the UI scale s, so rows are laid out in
// unscaled units), and the freeing of cached pictures before a rebuild.

#include <string>

#include "engine/Types.h"

namespace engine {
class Node;
namespace ui {
class ListView;
} // namespace ui
} // namespace engine

namespace btframework {

class BTContext;

class SetupViewKit {
public:
    static constexpr engine::Color4B CONTENTS_COLOUR{27, 36, 49, 255};

    // Frees the textures and sprite frames that nothing uses any more.
    static void freeUnusedPictures();
    // The view's area: the parent's size at (0, 0) when embedded (the view
    // joins the parent), else the visible area clamped to the aspect limit.
    static void screenArea(engine::Node* parent, engine::Node* view, engine::Size& area, engine::Vec2& origin);
    // " " + the data set's model name (the drawing text for "drawing"; empty
    // for a report when asked by the range-setup view) + the text "settings".
    static std::string headerTitle(BTContext* context, bool rangeSetup);
    // The panel and the list over a contents area of that size and centre;
    // returns the list, whose unscaled width is the rows' width.
    static engine::ui::ListView* addList(engine::Node* view, const engine::Size& contents, const engine::Vec2& centre,
                                         float s);
};

} // namespace btframework
