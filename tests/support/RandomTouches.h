#pragma once
// Random touches, as a user who pokes at every screen: seeded steps, each a
// tap, a drag, a pinch, a tap of the screen's back button or a turn of the
// screen, with a few frames' rest between them, one touch phase a frame.
// The same seed plays the same steps on the same screens.
//
//   testsupport::RandomTouches touches(seed, steps);
//   runner.setFrameHook([&](Runner& r) { if (!touches.frame(r)) Runner::requestStop(); });

#include <deque>
#include <random>

#include "app/Runner.h"
#include "app/TouchScript.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"

namespace testsupport {

class RandomTouches {
public:
    // Frames of rest after a step, at most.
    static constexpr int MOST_REST_FRAMES = 30;
    // Moves of a drag or a pinch, at most.
    static constexpr int MOST_MOVES = 20;
    // The tag of every screen's back button.
    static constexpr int TAG_BACK = -100;

    RandomTouches(unsigned seed, int steps) : random_(seed), steps_(steps), left_(steps) {}

    // Sends the step's next touch phase, or begins the next step once the
    // last is done and rested (call once a frame); false when all are done.
    bool frame(Runner& runner) {
        if (!phases_.empty()) {
            send();
            return true;
        }
        if (rest_ > 0) {
            --rest_;
            return true;
        }
        if (left_ == 0) return false;
        --left_;
        begin(runner);
        rest_ = std::uniform_int_distribution<int>(0, MOST_REST_FRAMES)(random_);
        send();
        return true;
    }
    // Steps begun.
    int begun() const { return steps_ - left_; }

private:
    enum class Kind { TAP, DRAG, PINCH, BACK, ROTATE };

    void begin(Runner& runner) {
        engine::Director* director = engine::Director::getInstance();
        engine::GLView* view = director->getOpenGLView();
        const engine::Size frame = view->getFrameSize();
        TouchScript::Step step;
        step.kind = TouchScript::Step::Kind::Tap;
        step.x = uniform(0, frame.width);
        step.y = uniform(0, frame.height);
        switch (pick()) {
        case Kind::TAP: break;
        case Kind::DRAG:
            step.kind = TouchScript::Step::Kind::Drag;
            step.x2 = uniform(0, frame.width);
            step.y2 = uniform(0, frame.height);
            step.steps = moves();
            break;
        case Kind::PINCH:
            step.kind = TouchScript::Step::Kind::Pinch;
            step.startDistance = uniform(50, frame.width / 3);
            step.endDistance = uniform(50, frame.width / 2);
            step.steps = moves();
            break;
        case Kind::BACK:
            if (const engine::ui::Widget* back = backButton(director->getRunningScene())) {
                const engine::Size size = back->getContentSize();
                const engine::Vec2 at =
                    view->designToScreen(back->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
                step.x = at.x;
                step.y = at.y;
            }
            break;
        case Kind::ROTATE: runner.rotate(); return;
        }
        for (TouchScript::TouchPhase& phase : TouchScript::phasesOf(step)) phases_.push_back(std::move(phase));
    }

    void send() {
        if (phases_.empty()) return;
        const TouchScript::TouchPhase phase = phases_.front();
        phases_.pop_front();
        engine::Director::getInstance()->getOpenGLView()->handleTouches(phase.code, phase.points);
    }

    // The first visible back button under node, depth first.
    static const engine::ui::Widget* backButton(engine::Node* node) {
        if (!node || !node->isVisible()) return nullptr;
        if (auto* widget = dynamic_cast<engine::ui::Widget*>(node); widget && widget->getTag() == TAG_BACK)
            return widget;
        for (engine::Node* child : node->getChildren())
            if (const engine::ui::Widget* found = backButton(child)) return found;
        return nullptr;
    }

    float uniform(float from, float to) { return std::uniform_real_distribution<float>(from, to)(random_); }
    int moves() { return std::uniform_int_distribution<int>(2, MOST_MOVES)(random_); }
    // Shares of the steps: taps most, then drags, pinches, back and turns.
    Kind pick() {
        static constexpr struct {
            Kind kind;
            int share;
        } SHARES[] = {{Kind::TAP, 55}, {Kind::DRAG, 20}, {Kind::PINCH, 10}, {Kind::BACK, 12}, {Kind::ROTATE, 3}};
        int total = 0;
        for (const auto& s : SHARES) total += s.share;
        int n = std::uniform_int_distribution<int>(0, total - 1)(random_);
        for (const auto& s : SHARES) {
            if (n < s.share) return s.kind;
            n -= s.share;
        }
        return Kind::TAP;
    }

    std::mt19937 random_;
    int steps_, left_;
    int rest_ = 0;
    std::deque<TouchScript::TouchPhase> phases_;
};

} // namespace testsupport
