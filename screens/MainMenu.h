#pragma once
// The menu bar: three tabs in the footer of the list screens, left-aligned in
// steps of 160 s. Tab 1 (tag -1, "scene.opendata") leads to the recent-data
// screen, tab 2 (-3, "scene.newdata") to the new-data screen, tab 3 (-4,
// "scene.xlsx") to the report menu. The tab of the screen showing the bar
// (by its code: -1 or -2 tab 1, -3 tab 2, -5 tab 3) shows its pressed
// picture, has no label and does nothing.
//
// A click logs "<key> click" through the host's log, asks for the next screen
// (a 0.1 s slide-in) and then dispatches "EVENT_MENU_SELECTED", which the
// screen being left still receives. A target screen this build does not have
// yet gives the "not available" message box instead, and no event.

#include "engine/Types.h"

namespace engine {
class LayerColor;
} // namespace engine

namespace btframework {

class MainMenu {
public:
    MainMenu() = delete;

    // Builds the three tabs into the footer and returns it. The centre is not used.
    static engine::LayerColor* createMenu(engine::LayerColor* footer, const engine::Size& size,
                                          const engine::Vec2& centre, float s, int code);
};

} // namespace btframework
