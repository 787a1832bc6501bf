#pragma once
// A dark veil with a turning spinner while the system waits, optionally with
// a progress bar along the bottom edge of the screen. Its owner adds it
// (named "waiting" when it must find it again) and removes it when the wait
// is over.
//
// The way out: a wait can hang (a link that never comes, a host that never
// answers), and a veil that swallows every touch would then lock the app. So
// after WAY_OUT_DELAY seconds without a sign of progress a Cancel button
// appears under the spinner. Releasing it gives up the wait: the owner's
// give-up callback, if one is set, is told first (it may stop what it waits
// for and remove the layer); a layer still in place then hides, stops taking
// touches and drops its name (so owners that look it up by name no longer
// find it), but stays a child until its owner removes it, so an owner that
// keeps a plain pointer to it can still remove it later. Every setProgress
// with a percentage of 0 or more is a sign of progress and restarts the delay.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/ui/Widget.h"
#include "widgets/ModalLayer.h"

namespace btframework {

class ModalBusy : public ModalLayer {
public:
    // Longer than any wait the app runs on purpose (link attempts time out
    // after 30 s), so the button only shows for a wait that hangs.
    static constexpr float WAY_OUT_DELAY = 40.0f;
    static constexpr const char* WAY_OUT_NAME = "wayout";

    static ModalBusy* create();

    using ModalLayer::init;
    bool init() override;

    // Below 0 removes the progress bar; 0 and more shows it that many percent
    // of the visible width long (not clamped).
    void setProgress(int32_t percent);
    // A line over the spinner (e.g. how many items of a transfer have come);
    // empty removes it. The label is named CAPTION_NAME.
    void setCaption(const std::string& text);
    static constexpr const char* CAPTION_NAME = "caption";

    // Changes the delay before the Cancel button shows (from now) and the
    // callback told when the user gives the wait up.
    void setWayOut(float delaySeconds, std::function<void()> onGiveUp);
    // True once the user gave the wait up.
    bool isGivenUp() const { return givenUp_; }
    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

private:
    void armWayOut();
    void showWayOut();
    void giveUp();

    float wayOutDelay_ = WAY_OUT_DELAY;
    std::function<void()> onGiveUp_;
    bool givenUp_ = false;
};

} // namespace btframework
