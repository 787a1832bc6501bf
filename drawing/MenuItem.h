#pragma once
// A two-state sub-menu button of the drawing control panel. `active` marks
// the panel's highlighted choice (shown with the pressed look); `toggle`,
// set by the panel from its sub-menu table, makes an entry stay highlighted
// when tapped, while any other entry is a one-shot command.

#include <string>

#include "engine/ui/Button.h"

namespace drawing {

class MenuItem : public engine::ui::Button {
public:
    // Normal picture, active picture as the selected one, no disabled picture.
    static MenuItem* create(const std::string& normalImage, const std::string& activeImage);
    bool init(const std::string& normalImage, const std::string& selectedImage,
              const std::string& disableImage) override;
    using Button::init;

    void setActive(bool active);
    bool getActive() const { return active_; }
    void setToggle(bool toggle) { toggle_ = toggle; }
    bool isToggle() const { return toggle_; }

private:
    bool active_ = false;
    bool toggle_ = false;
};

} // namespace drawing
