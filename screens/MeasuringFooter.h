#pragma once
// The footer of the measuring screen in normal mode (named "footer"): one
// large save button ("save_0" / "save_1" light up while it is held), the
// automatic-saving check box ("checked" / "unchecked") and, for models that
// can log, the interval clock ("inteval" while no logging runs, "logging"
// with its turning hand "logging.hands" while it does) that opens the
// interval selector.
//
// The footer's tag holds the interval its texts show ("OFF", or "%dS" in
// green, when the check boxes are hidden). The hand turns once per logging
// interval and moves once a second.

#include <cstdint>
#include <string>

#include "engine/LayerColor.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "screens/MeasuringActions.h"
#include "widgets/IntervalSelectorDelegate.h"

namespace btframework {

class MeasuringFooter : public engine::LayerColor, public IntervalSelectorDelegate {
public:
    static constexpr const char* NAME = "footer";
    static constexpr int TAG_SAVE = -200;
    static constexpr int TAG_AUTO = -201;
    static constexpr int TAG_INTERVAL = -202;

    static MeasuringFooter* create(const MeasuringActions& actions, const engine::Size& size,
                                   const engine::Vec2& centre, float s);

    using engine::LayerColor::init;
    virtual bool init(const MeasuringActions& actions, const engine::Size& size, const engine::Vec2& centre, float s);

    // The clock, for a model that can log.
    void createIntervalButton(float s);
    // Follows the interval and the logging time; force redraws everything.
    void updateIntervalButton(bool force);

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    bool IntervalSelectorClosing(const IntervalSelector* selector, IntervalSelectorResult result) override;

    // The whole seconds the hand shows for the logging time, and its angle.
    static int handSeconds(uint64_t elapsedUs);
    static float handAngle(int seconds, int interval);

private:
    void showPressed(bool pressed);
    void showCheckBoxes(bool shown);
    void setIntervalText(engine::Node* button, const char* name, const std::string& text,
                         const engine::Color3B& colour);

    MeasuringActions actions_;
};

} // namespace btframework
