#pragma once
// The sheet screen's measurement window: while an instrument is linked, the
// model's window on a plate ("measWindow", its rows in "measWindowLayout")
// over the lower or upper left corner of the contents. Its title row shows
// the model's name, the "reading" badge and the hint; the window's value
// buttons enter the text they show (SheetActions::enterText). The up and
// down buttons (tag -200) move the plate to the other corner. It slides in
// when the link comes up and out when it goes.

#include "engine/ui/Widget.h"
#include "screens/SheetActions.h"

namespace engine {
class Node;
} // namespace engine

namespace btframework {

class BTContext;
class SheetControlPanel;

class SheetMeasWindow {
public:
    static constexpr const char* NAME = "measWindow";
    static constexpr const char* LAYOUT_NAME = "measWindowLayout";
    static constexpr int TAG_MOVE = -200;
    static constexpr float SLIDE_TIME = 0.2f;

    // The window goes into contents, at scale s.
    void attach(engine::Node* contents, float s, const SheetActions& actions);
    // Once a frame: slides the plate out when not linked; else builds it (and
    // slides it in) or updates the window from the context's latest reading
    // with the panel's unit, hold and automatic-entry settings.
    void redraw(BTContext* context, bool linked, const SheetControlPanel* panel);
    // The plate to the other corner (nothing while it is not built).
    void move();
    bool isAtBottom() const { return atBottom_; }

private:
    void touchValue(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    engine::Node* contents_ = nullptr;
    float s_ = 1;
    bool atBottom_ = true;
    SheetActions actions_;
};

} // namespace btframework
