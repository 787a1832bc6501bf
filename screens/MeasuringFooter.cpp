/*
 * Builds the bar with the save button, the auto-save check box and, for a model that can log, the
 * interval clock. The controls share touchButtonCallback(), which tells them apart by tag and acts
 * on the context. updateIntervalButton() brings the clock in line with the context; it can be
 * called again and again, and unless forced it redraws only what changed. For this the footer's
 * own tag holds the interval last shown, and the tag of the clock's hands the second last shown.
 */
#include "screens/MeasuringFooter.h"

#include <cmath>
#include <new>

#include "core/BTContext.h"
#include "core/ModelDelegate.h"
#include "core/StringUtils.h"
#include "engine/EaseOut.h"
#include "engine/Label.h"
#include "engine/RotateBy.h"
#include "engine/RotateTo.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "screens/SceneCommons.h"
#include "screens/ScreenWidgets.h"
#include "widgets/IntervalSelector.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {

const engine::Color4B FOOTER_ORANGE{247, 152, 28, 255};
const engine::Color3B OFF_GREY{166, 166, 166};
const engine::Color3B LOGGING_GREEN{54, 175, 71};
// The footer finds its children by these names. The first four also begin picture file names, so
// renaming them changes which pictures are loaded.
constexpr const char* CHECKED = "checked";
constexpr const char* UNCHECKED = "unchecked";
constexpr const char* SAVE_0 = "save_0";
constexpr const char* SAVE_1 = "save_1";
constexpr const char* INTERVAL_BUTTON = "inteval";
constexpr const char* LOGGING_BUTTON = "logging";
constexpr const char* HANDS = "logging.hands";
constexpr const char* INTERVAL_TIME = "interval.time";
constexpr const char* LOGGING_TIME = "logging.time";
constexpr const char* LOGGING_CAPTION = "ロギング";

// A picture button scaled by s, centred at x with its top on the footer's top.
engine::ui::Button* topButton(const std::string& picture, const std::string& pressed, float x, float footerHeight,
                              float s) {
    // The content size is unscaled, hence the factor s: with a footer 100 high, a picture 80 high
    // and s = 0.5, y = 100 - 20 = 80 and the top edge is at 100.
    engine::ui::Button* button = engine::ui::Button::create(picture, pressed);
    button->setScale(s);
    button->setPosition(Vec2(x, footerHeight - button->getContentSize().height * s / 2));
    return button;
}

} // namespace

MeasuringFooter* MeasuringFooter::create(const MeasuringActions& actions, const Size& size, const Vec2& centre,
                                         float s) {
    return engine::createAutoreleased<MeasuringFooter>(actions, size, centre, s);
}

bool MeasuringFooter::init(const MeasuringActions& withActions, const Size& size, const Vec2& centre, float s) {
    if (!LayerColor::initWithColor(FOOTER_ORANGE, size.width, size.height)) return false;
    actions_ = withActions;
    ScreenWidgets::placeByCentre(this, centre);
    setName(NAME);
    const float W = size.width, h = size.height;
    const auto handler = [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); };

    engine::ui::Button* save = engine::ui::Button::create("savebtn_0.png", "savebtn_1.png");
    save->setScale9Enabled(true);
    save->setContentSize(size);
    save->setPosition(Vec2(W / 2, h / 2));
    save->setTag(TAG_SAVE);
    save->addTouchEventListener(handler);
    for (const char* name : {SAVE_0, SAVE_1}) {
        engine::Sprite* picture = engine::Sprite::create(std::string(name) + ".png");
        if (!picture) continue;
        picture->setScale(s);
        picture->setPosition(Vec2(W / 2, h - picture->getContentSize().height * s / 2));
        picture->setName(name);
        // Compares pointers, not text, which works because the loop runs over the constants
        // themselves.
        picture->setVisible(name == SAVE_0);
        save->addChild(picture);
    }
    ScreenWidgets::bottomCaption(save, SceneCommons::text("scene.save"), 20 * s, W / 2);
    addChild(save);

    BTContext* context = actions_.context;
    const bool autoSave = context && context->autoSave;
    for (const char* name : {CHECKED, UNCHECKED}) {
        const std::string picture = name;
        engine::ui::Button* box = topButton(picture + "_0.png", picture + "_1.png", W - 80 * s, h, s);
        box->setTag(TAG_AUTO);
        box->setName(name);
        // True for just one of the two boxes, which share their place and tag.
        box->setVisible((name == CHECKED) == autoSave);
        box->addTouchEventListener(handler);
        // The box is already scaled by s, so its caption is given in unscaled units; the save
        // button is not scaled, so its caption uses 20 * s.
        ScreenWidgets::bottomCaption(box, SceneCommons::text("scene.auto"), 20, box->getContentSize().width / 2);
        addChild(box);
    }

    createIntervalButton(s);
    return true;
}

// Puts two clocks on the same spot, one at rest and one with moving hands. They share a tag, so a
// touch on either opens the selector, and updateIntervalButton() shows one of them. A model that
// cannot log gets neither.
void MeasuringFooter::createIntervalButton(float s) {
    BTContext* context = actions_.context;
    ModelDelegate* model = context ? context->model : nullptr;
    if (!model || !model->canLogging()) return;
    const float h = getContentSize().height;
    const auto handler = [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); };

    engine::ui::Button* idle = topButton("clock_full.png", "", 80 * s, h, s);
    idle->setTag(TAG_INTERVAL);
    idle->setName(INTERVAL_BUTTON);
    idle->addTouchEventListener(handler);
    addChild(idle);

    engine::ui::Button* logging = topButton("clock_base.png", "", 80 * s, h, s);
    logging->setTag(TAG_INTERVAL);
    logging->setName(LOGGING_BUTTON);
    logging->addTouchEventListener(handler);
    if (engine::Sprite* hands = engine::Sprite::create("clock_hands.png")) {
        const Size b = logging->getContentSize();
        hands->setPosition(Vec2(b.width / 2, b.height - 6 - hands->getContentSize().height / 2));
        hands->setName(HANDS);
        logging->addChild(hands, 1);
    }
    addChild(logging);

    ScreenWidgets::bottomCaption(this, LOGGING_CAPTION, 20 * s, 80 * s);
    updateIntervalButton(true);
}

// Counts each second 0.2 s early: 0.9 s gives floor(1.1) = 1, but 0.7 s gives floor(0.9) = 0. As
// the turn of the hands takes 0.2 s, it ends about when the second is full.
int MeasuringFooter::handSeconds(uint64_t elapsedUs) {
    return static_cast<int>(std::floor(static_cast<double>(elapsedUs) / 1000000.0 + 0.2));
}

// One full turn is one interval: 45 s at an interval of 30 makes 540 degrees, reduced to 180. fmod
// keeps the sign, so -5 s gives -60 and then 300. An interval below 1 returns before the division.
float MeasuringFooter::handAngle(int seconds, int interval) {
    if (interval < 1) return 0;
    const double angle = std::fmod(static_cast<double>(seconds) * 360.0 / interval, 360.0);
    return static_cast<float>(angle < 0 ? angle + 360 : angle);
}

// The old label is removed first, so texts do not pile up under one name. The anchor is at the
// right edge, so a longer text grows to the left.
void MeasuringFooter::setIntervalText(engine::Node* button, const char* name, const std::string& text,
                                      const engine::Color3B& colour) {
    button->removeChildByName(name, true);
    engine::Label* label = engine::Label::createWithTTF(text, SceneCommons::TITLE_FONT, 20);
    if (!label) return;
    label->setColor(colour);
    label->enableOutline(engine::Color4B(255, 255, 255, 255), 2);
    label->setAnchorPoint(Vec2(1, 0.5f));
    label->setPosition(Vec2(button->getContentSize().width, 1.5f * label->getContentSize().height - 4));
    label->setName(name);
    button->addChild(label, 2);
}

// Hides both boxes while an interval is set; otherwise autoSave decides which one shows.
void MeasuringFooter::showCheckBoxes(bool shown) {
    const bool autoSave = actions_.context && actions_.context->autoSave;
    if (engine::Node* checked = getChildByName(CHECKED)) checked->setVisible(shown && autoSave);
    if (engine::Node* unchecked = getChildByName(UNCHECKED)) unchecked->setVisible(shown && !autoSave);
}

void MeasuringFooter::updateIntervalButton(bool force) {
    BTContext* context = actions_.context;
    ModelDelegate* model = context ? context->model : nullptr;
    if (!model || !model->canLogging()) return;
    engine::Node* idle = getChildByName(INTERVAL_BUTTON);
    engine::Node* logging = getChildByName(LOGGING_BUTTON);
    engine::Node* hands = logging ? logging->getChildByName(HANDS) : nullptr;
    if (!idle || !logging || !hands) return;

    const int d = context->interval;
    const bool running = d > 0 && context->logStart != 0;
    // The idle clock should be visible just when nothing runs, so equal values mean the wrong
    // clock is showing.
    if (force || running == idle->isVisible()) {
        idle->setVisible(!running);
        logging->setVisible(running);
    }
    // The labels are made again only when the interval differs from the footer's tag, so no other
    // code may use that tag.
    if (force || getTag() != d) {
        setTag(d);
        const bool off = d < 1;
        const std::string text = off ? std::string("OFF") : StringUtils::format("%dS", d);
        const engine::Color3B colour = off ? OFF_GREY : LOGGING_GREEN;
        showCheckBoxes(off);
        setIntervalText(idle, INTERVAL_TIME, text, colour);
        setIntervalText(logging, LOGGING_TIME, text, colour);
    }
    if (!running) {
        // Leaves the hands upright with second 0 noted, so the next run makes its first turn when
        // the count leaves 0.
        hands->stopAllActions();
        hands->setRotation(0);
        hands->setTag(0);
        return;
    }
    const int sec = handSeconds(context->logElapsed);
    if (!force && hands->getTag() == sec) return;
    const float angle = handAngle(sec, d);
    if (force) {
        // Turns still running are stopped first, or they would override the angle set here.
        hands->stopAllActions();
        hands->setRotation(angle);
    } else {
        // At an interval of 1 the angle is 0 each second, so turning to it would show no movement,
        // and at 2 both ways round are equally long. These two turn on by 360 or 180 degrees
        // instead; longer intervals go to the computed angle.
        engine::ActionInterval* turn = d > 2
                                           ? static_cast<engine::ActionInterval*>(engine::RotateTo::create(0.2f, angle))
                                           : engine::RotateBy::create(0.2f, 360.0f / static_cast<float>(d));
        hands->runAction(engine::EaseOut::create(turn, 0.2f));
    }
    hands->setTag(sec);
}

void MeasuringFooter::showPressed(bool pressed) {
    auto* save = getChildByTag(TAG_SAVE);
    if (!save) return;
    if (engine::Node* normal = save->getChildByName(SAVE_0)) normal->setVisible(!pressed);
    if (engine::Node* lit = save->getChildByName(SAVE_1)) lit->setVisible(pressed);
}

// Saving waits for the release; a cancelled touch only restores the picture. Without a context no
// control reacts.
void MeasuringFooter::touchButtonCallback(engine::Ref* sender, TouchType type) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    BTContext* context = actions_.context;
    if (!node || !context) return;
    switch (node->getTag()) {
    case TAG_SAVE:
        if (type == TouchType::BEGAN) {
            showPressed(true);
        } else if (type == TouchType::CANCELED) {
            showPressed(false);
        } else if (type == TouchType::ENDED) {
            context->saveData();
            showPressed(false);
        }
        break;
    case TAG_AUTO:
        if (type == TouchType::ENDED) {
            const bool next = !context->autoSave;
            if (engine::Node* checked = getChildByName(CHECKED)) checked->setVisible(next);
            if (engine::Node* unchecked = getChildByName(UNCHECKED)) unchecked->setVisible(!next);
            context->autoSave = next;
        }
        break;
    case TAG_INTERVAL:
        if (type == TouchType::ENDED) {
            // The interval and the selector's result are the same number, cast here and back in
            // IntervalSelectorClosing(), so the enum's values must be the seconds that the label
            // shows.
            auto current = static_cast<IntervalSelectorResult>(context->interval);
            if (IntervalSelector* selector = IntervalSelector::create(current, this)) {
                if (engine::Scene* screen = getScene()) screen->addChild(selector);
            }
        }
        break;
    default: break;
    }
}

// The interval is stored first because the update reads it from the context. Forcing the update
// sets the hands directly, without a turn.
bool MeasuringFooter::IntervalSelectorClosing(const IntervalSelector*, IntervalSelectorResult result) {
    if (actions_.context) actions_.context->interval = static_cast<int>(result);
    updateIntervalButton(true);
    return true;
}

} // namespace btframework
