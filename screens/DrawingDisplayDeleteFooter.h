#pragma once
// The footer of the drawing display in delete mode: the delete button (tag
// -114) with the number of selected records on a badge, enabled while
// anything is selected. After a Yes to the confirmation the selected records
// are emptied, not removed (later records keep their boxes), and the screen
// returns to normal mode through a fade.

#include "engine/LayerColor.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "screens/DrawingDisplayActions.h"
#include "widgets/MessageBoxDelegate.h"

namespace engine::ui {
class Button;
} // namespace engine::ui

namespace btframework {

class DrawingDisplayDeleteFooter : public engine::LayerColor, public MessageBoxDelegate {
public:
    static constexpr const char* NAME = "footer";
    static constexpr int TAG_DELETE = -114;
    static constexpr engine::Color4B COLOUR{247, 152, 28, 255};

    static DrawingDisplayDeleteFooter* create(const DrawingDisplayActions& actions, const engine::Size& size,
                                              const engine::Vec2& centre, float s);

    using engine::LayerColor::init;
    virtual bool init(const DrawingDisplayActions& actions, const engine::Size& size, const engine::Vec2& centre,
                      float s);

    // The delete button follows the selection.
    void updateBadge();
    void touchButtonCallback_Delete(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    bool MessageBoxClosing(const MessageBox* box, MessageBoxResult result) override;

    engine::ui::Button* getDeleteButton() const { return deleteButton; }

private:
    DrawingDisplayActions actions_;
    engine::ui::Button* deleteButton = nullptr;
};

} // namespace btframework
