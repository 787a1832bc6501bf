/*
 * Supplies the pieces that screens share: the split of the visible area into header, contents and
 * footer, the rows of data lists, titles, shadows, toasts and scene changes. Layout sizes are
 * mostly design units multiplied by the device scale s. Opening a data set runs in two stages:
 * openData() puts up a busy layer, silences the old screen and waits for pictures, then
 * openDataNow() builds the next scene and swaps it in. If no scene comes of it, the caller's
 * restore callback has to bring the old screen back to work.
 */
#include "screens/SceneCommons.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/AppShell.h"
#include "core/BTData.h"
#include "core/LegibleText.h"
#include "core/LocalizedString.h"
#include "core/NativeInterface.h"
#include "core/ReportData.h"
#include "core/StringUtils.h"
#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/EaseBackOut.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "engine/FadeOut.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/LayerGradient.h"
#include "engine/MoveTo.h"
#include "engine/RemoveSelf.h"
#include "engine/RepeatForever.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TransitionFade.h"
#include "engine/TransitionSlideInB.h"
#include "engine/TransitionSlideInL.h"
#include "engine/TransitionSlideInR.h"
#include "engine/TransitionSlideInT.h"
#include "engine/TransitionZoomFlipAngular.h"
#include "engine/ui/Button.h"
#include "screens/PendingScreens.h"
#include "screens/SceneDrawingDisplay.h"
#include "screens/SceneMeasuring.h"
#include "screens/ScreenOpening.h"
#include "widgets/DialogKit.h"
#include "widgets/ModalBusy.h"

namespace btframework {

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Size;
using engine::Vec2;

constexpr const char* TOAST = "toast";
constexpr float TOAST_FONT_SIZE = 20;
constexpr const char* EDITOR_SUFFIX = "_editor.json";
const Color3B GREY_BLUE{127, 143, 164};

// A one-line label of the given width that shrinks its text to fit, placed by
// the given anchor.
engine::Label* rowLabel(const std::string& text, const char* font, float size, const Color3B& colour, float width,
                        const Vec2& anchor, const Vec2& position) {
    engine::Label* label = engine::Label::createWithTTF(text, font, size);
    if (!label) return nullptr;
    label->setColor(colour);
    // Wrapping is off, so a long text stays on one line. With a width it shrinks into that box;
    // with width 0 it keeps its natural size, which plainLabel() relies on.
    label->enableWrap(false);
    if (width > 0) {
        label->setOverflow(engine::Label::Overflow::SHRINK);
        label->setDimensions(width, 0);
    }
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    return label;
}

// A label at its natural size, placed by the given anchor.
engine::Label* plainLabel(const std::string& text, float size, const Vec2& anchor, const Vec2& position) {
    return rowLabel(text, SceneCommons::BODY_FONT, size, Color3B::black(), 0, anchor, position);
}

std::string rowPlateText(BTData* data) {
    if (data->isDrawing() || data->isTemplate()) return SceneCommons::text("scene.recent.platename");
    if (data->getModelID() == "report") return SceneCommons::text("scene.recent.platename.report");
    return SceneCommons::plateText(data->getModelName());
}

// Cuts the editor's ending out of the name at its first occurrence, so "plan_editor.json" is shown
// as "plan". Other names pass unchanged.
std::string rowFileName(BTData* data) {
    std::string name = data->getName();
    const std::size_t at = name.find(EDITOR_SUFFIX);
    if (at != std::string::npos) name.erase(at, std::string(EDITOR_SUFFIX).size());
    return name;
}

// Portrait rows stack the texts in a height of 96 * s, while landscape rows put them side by side
// in 48 * s. In landscape with w = 1024 and s = 1, the text starts at 140 and is 1024 - 540 = 484
// wide, ending at 624. The right edges of time, record count and size then stand at 792, 918 and
// 1000.
engine::ui::Button* buildDataRow(BTData* data, const std::string& plate, const Size& size, float s, bool portrait) {
    const float w = size.width;
    const float h = portrait ? 96 * s : 48 * s;
    engine::ui::Button* row = engine::ui::Button::create("cell_0.png", "cell_1.png");
    if (!row) return nullptr;
    row->setScale9Enabled(true);
    row->setContentSize(Size(w, h));
    row->setPosition(Vec2(w / 2, h / 2));

    SceneCommons::addPlate(row, plate, Vec2(24 * s, (portrait ? 53 : 5) * s), rowPlateText(data), s);

    // Comment and file name.
    const float left = (portrait ? 24 : 140) * s;
    const float textWidth = w - (portrait ? 48 : 540) * s;
    const std::string fileName = rowFileName(data);
    const std::string comment = data->getComment();
    if (!comment.empty()) {
        row->addChild(rowLabel(comment, SceneCommons::TITLE_FONT, 22 * s, Color3B::black(), textWidth, Vec2(0, 0),
                               Vec2(left, (portrait ? 24 : 16) * s)));
        row->addChild(rowLabel(fileName, SceneCommons::BODY_FONT, 16 * s, GREY_BLUE, textWidth, Vec2(0, 0),
                               Vec2(left, portrait ? 4 * s : 0)));
    } else {
        // With no comment the file name takes the large font. It is made with width 0 first, so
        // that its natural width can be read before the shrinking box is set; the mark is placed
        // by that width.
        engine::Label* name = portrait ? rowLabel(fileName, SceneCommons::BODY_FONT, 22 * s, Color3B::black(), 0,
                                                  Vec2(0, 0), Vec2(left, 24 * s))
                                       : rowLabel(fileName, SceneCommons::BODY_FONT, 22 * s, Color3B::black(), 0,
                                                  Vec2(0, 0.5f), Vec2(left, h / 2));
        if (name) {
            const float naturalWidth = name->getContentSize().width;
            // The portrait label stands on its lower edge at 24 * s, so half its height leads to
            // the middle. The landscape label is already centred on h / 2.
            const float centreY = portrait ? 24 * s + name->getContentSize().height / 2 : h / 2;
            name->setOverflow(engine::Label::Overflow::SHRINK);
            name->setDimensions(textWidth, 0);
            row->addChild(name);
            if (data->isMrv2()) {
                if (engine::Sprite* mark = engine::Sprite::create("export_2.png")) {
                    mark->setScale(s);
                    mark->setPosition(left + naturalWidth + mark->getContentSize().width * s / 2, centreY);
                    row->addChild(mark);
                }
            }
        }
    }

    // Time stamp, record count and size.
    tm time{};
    long bytes = 0;
    data->getFileInfo(&time, &bytes);
    // Anchoring at the right edge lets these texts grow to the left, so the columns line up from
    // row to row whatever the number of digits.
    const Vec2 bottomRight(1, 0), middleRight(1, 0.5f);
    row->addChild(plainLabel(StringUtils::convertLongDatetimeFormat(time), 16 * s, portrait ? bottomRight : middleRight,
                             portrait ? Vec2(w - 24 * s, 70 * s) : Vec2(w - 232 * s, h / 2)));
    // A negative count leaves the label out. Zero is shown, with the plural word.
    const int64_t count = data->getRecordCount();
    if (count >= 0) {
        // "1 record", "2 records" (one word in Japanese).
        row->addChild(plainLabel(StringUtils::convertCommaSeparatedNumber(static_cast<int>(count)) +
                                     SceneCommons::text(count == 1 ? "scene.nrecord" : "scene.nrecords"),
                                 16 * s, portrait ? bottomRight : middleRight,
                                 portrait ? Vec2(w - 100 * s, 50 * s) : Vec2(w - 106 * s, h / 2)));
    }
    row->addChild(plainLabel(
        StringUtils::convertCommaSeparatedNumber(static_cast<int>(SceneCommons::kilobytes(bytes))) + " KB", 16 * s,
        portrait ? bottomRight : middleRight, portrait ? Vec2(w - 24 * s, 50 * s) : Vec2(w - 24 * s, h / 2)));
    return row;
}

engine::Layer* shadowStrip(const Color4B& top, const Color4B& bottom, const Size& size, const Vec2& centre) {
    engine::LayerGradient* strip = engine::LayerGradient::create(top, bottom);
    strip->setContentSize(size);
    // Layers ignore their anchor point when positioned unless told otherwise. Without this call
    // the position would set the lower left corner instead of the centre.
    strip->setIgnoreAnchorPointForPosition(false);
    strip->setAnchorPoint(Vec2(0.5f, 0.5f));
    strip->setPosition(centre);
    return strip;
}

} // namespace

// Equal width and height count as landscape.
bool SceneCommons::isPortrait() {
    const Size visible = engine::Director::getInstance()->getVisibleSize();
    return visible.width < visible.height;
}

// Trims the longer side to ASPECT_LIMIT times the shorter and moves the origin by half of what was
// cut, so the area stays centred. If the limit were 2, an area of 1000 x 400 would become 800 x
// 400 with origin.x raised by 100. Empty sizes return first, as the ratios divide by both sides.
void SceneCommons::adjustAspect(Size& size, Vec2& origin) {
    if (size.width <= 0 || size.height <= 0) return;
    if (size.width / size.height > ASPECT_LIMIT) {
        const float width = size.height * ASPECT_LIMIT;
        origin.x += (size.width - width) / 2;
        size.width = width;
    } else if (size.height / size.width > ASPECT_LIMIT) {
        const float height = size.width * ASPECT_LIMIT;
        origin.y += (size.height - height) / 2;
        size.height = height;
    }
}

// Header and footer have fixed heights and the contents get what is left between them. For a
// trimmed portrait area of 600 x 1000 at origin 0 with s = 1, the header is 64 high and centred at
// y = 968, the footer is 96 high and centred at 48, and the contents are 840 high and centred at
// 96 + 420 = 516.
SceneCommons::Areas SceneCommons::areas() {
    auto* director = engine::Director::getInstance();
    Areas a;
    a.s = AppShell::getDeviceTypeScale();
    a.portrait = isPortrait();
    a.size = director->getVisibleSize();
    a.origin = director->getVisibleOrigin();
    adjustAspect(a.size, a.origin);
    const float s = a.s;
    const float W = a.size.width, H = a.size.height;
    const float headerHeight = (a.portrait ? 64 : 48) * s;
    const float footerHeight = 96 * s;
    a.contents = Size(W, H - headerHeight - footerHeight);
    a.contentsCentre = Vec2(a.origin.x + W / 2, a.origin.y + footerHeight + a.contents.height / 2);
    a.header = Size(W, headerHeight);
    a.headerCentre = Vec2(a.origin.x + W / 2, a.origin.y + H - headerHeight / 2);
    a.footer = Size(W, footerHeight);
    a.footerCentre = Vec2(a.origin.x + W / 2, a.origin.y + footerHeight / 2);
    return a;
}

// The orientation is read at the time of the call, so rows made after a turn have the other
// layout. Null data gives a null row, which the caller has to expect.
engine::ui::Button* SceneCommons::createBTDataListViewRow(BTData* data, const std::string& plate, const Size& size) {
    const float s = AppShell::getDeviceTypeScale();
    return isPortrait() ? Portrait_createBTDataListViewRow(data, plate, size, s)
                        : Landscape_createBTDataListViewRow(data, plate, size, s);
}

engine::ui::Button* SceneCommons::Portrait_createBTDataListViewRow(BTData* data, const std::string& plate,
                                                                   const Size& size, float s) {
    return data ? buildDataRow(data, plate, size, s, true) : nullptr;
}

engine::ui::Button* SceneCommons::Landscape_createBTDataListViewRow(BTData* data, const std::string& plate,
                                                                    const Size& size, float s) {
    return data ? buildDataRow(data, plate, size, s, false) : nullptr;
}

void SceneCommons::openToast(const std::string& message) {
    auto* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    // With no running scene there is nothing to hang the panel on, and the message is dropped.
    if (!scene) return;
    const float s = AppShell::getDeviceTypeScale();
    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();

    if (engine::Node* earlier = scene->getChildByName(TOAST)) {
        // Stopping the actions also drops the removal waiting at the end of the old sequence, so
        // the new one must end in RemoveSelf again. The label runs a fade of its own and has to be
        // stopped and faded separately.
        earlier->stopAllActions();
        if (engine::Node* label = earlier->getChildByName(TOAST)) {
            label->stopAllActions();
            label->runAction(engine::FadeOut::create(0.2f));
        }
        // Renamed so that only the newest panel answers to the name.
        earlier->setName("");
        earlier->runAction(engine::Sequence::create(engine::FadeOut::create(0.2f), engine::RemoveSelf::create()));
    }

    engine::Label* label = engine::Label::createWithTTF(message, BODY_FONT, TOAST_FONT_SIZE);
    engine::Scale9Sprite* panel = engine::Scale9Sprite::create("msgbox.png");
    if (!label || !panel) return;
    label->setColor(Color3B::white());
    label->setName(TOAST);
    // Label and panel run separate sequences that must keep the same time. The label waits 3.5 s
    // and fades for 0.5 s; the panel moves for 0.2 s, waits 3.3 s and fades for 0.5 s. Both start
    // fading at 3.5 s and end at 4 s, so a change to one needs the same change to the other.
    label->runAction(engine::Sequence::create(engine::DelayTime::create(3.5f), engine::FadeOut::create(0.5f)));

    panel->setScale9Enabled(true);
    // The scale applies to the label inside as well, which is why the font size and the padding of
    // 32 at the sides and 24 above and below are not multiplied by s.
    panel->setScale(s);
    const Size labelSize = label->getContentSize();
    panel->setContentSize(Size(labelSize.width + 64, labelSize.height + 48));
    panel->setName(TOAST);
    panel->setCascadeOpacityEnabled(true);
    label->setPosition(Vec2(panel->getContentSize().width / 2, panel->getContentSize().height / 2));
    panel->addChild(label);

    const float panelHeight = panel->getContentSize().height;
    // The position is that of the panel's centre, so half the scaled height plus 4 leaves a gap of
    // 4 under it. A panel 72 high with s = 1.5 rests with its centre 54 + 4 = 58 above the visible
    // bottom.
    const Vec2 target(origin.x + visible.width / 2, origin.y + s * panelHeight / 2 + 4);
    scene->addChild(panel, 1);
    panel->setPosition(Vec2(target.x, -panelHeight));
    panel->runAction(engine::Sequence::create(engine::EaseBackOut::create(engine::MoveTo::create(0.2f, target)),
                                              engine::DelayTime::create(3.3f), engine::FadeOut::create(0.5f),
                                              engine::RemoveSelf::create()));
}

std::string SceneCommons::text(const char* key) { return LocalizedString::getString(key); }

std::string SceneCommons::plateText(const std::string& modelName) {
    // Searching backwards from position 0 can match just at the start, so "OVKxyz" becomes "xyz"
    // while a name with these letters further in stays whole.
    return modelName.rfind("OVK", 0) == 0 ? modelName.substr(3) : modelName;
}

// The base size is meant for four bytes and changes inversely with the length: with base 38, eight
// bytes give 19 and two give 76. The length is in bytes, so a character stored in several bytes
// counts several times. An empty title returns early to avoid dividing by zero.
float SceneCommons::plateTitleSize(const std::string& title, float base) {
    if (title.empty()) return base;
    return static_cast<float>(static_cast<double>(base) * 4.0 / static_cast<double>(title.size()));
}

// Rounds up, so a file with any content shows at least 1: 1 and 1024 bytes give 1, 1025 give 2.
// Zero and negative sizes give 0.
long SceneCommons::kilobytes(long bytes) { return bytes > 0 ? (bytes + 1023) / 1024 : 0; }

void SceneCommons::addPlate(engine::Node* row, const std::string& picture, const Vec2& lowerLeft,
                            const std::string& title, float s) {
    Vec2 centre = lowerLeft;
    Size size;
    if (engine::Sprite* plate = engine::Sprite::create(picture)) {
        size = plate->getContentSize();
        plate->setScale(s);
        // The title is a child of the row and not of the scaled plate, so its centre is worked out
        // from the plate's scaled size. A plate of 100 x 38 with s = 2 has its centre at lowerLeft
        // + (100, 38).
        centre = lowerLeft + Vec2(size.width * s / 2, size.height * s / 2);
        plate->setPosition(centre);
        row->addChild(plate, 0, -11);
    }
    engine::ui::Button* text = engine::ui::Button::create();
    text->setTitleFontName(TITLE_FONT);
    text->setTitleFontSize(plateTitleSize(title, 38 * s));
    text->setTitleText(title);
    text->setContentSize(size);
    // The title stays clear of the plate's rounded ends.
    DialogKit::fitTitle(text, (size.width - 2 * PLATE_TEXT_INSET) * s);
    text->setPosition(centre);
    // The row takes the taps on its plate.
    text->setTouchEnabled(false);
    // Plate and title share the z order 0, where children are drawn in the order they were added.
    // The title has to come second to lie on top.
    row->addChild(text, 0, -10);
}

engine::LayerColor* SceneCommons::createArea(const Color4B& colour, const Size& size, const Vec2& centre) {
    engine::LayerColor* area = engine::LayerColor::create(colour, size.width, size.height);
    area->setIgnoreAnchorPointForPosition(false);
    area->setAnchorPoint(Vec2(0.5f, 0.5f));
    area->setPosition(centre);
    return area;
}

engine::Label* SceneCommons::addHeaderTitle(engine::Node* header, const std::string& title, float s) {
    engine::Label* label = engine::Label::createWithTTF(title, TITLE_FONT, 32 * s);
    if (!label) return nullptr;
    label->setColor(Color3B::white());
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(Vec2(8, headerTitleY(header, s)));
    header->addChild(label);
    return label;
}

float SceneCommons::headerTitleY(const engine::Node* header, float s) {
    // The tallest glyphs (a Japanese title's) reach about half an em above
    // the line's middle.
    const float room = header->getContentSize().height - LegibleText::edgeMargin(header) - 0.5f * 32 * s;
    // Normally the title's middle is 24 * s above the header's lower edge, lower if the edge
    // margin needs it. With s = 1 and a header 48 high, the room is 48 - margin - 16: a margin of
    // 6 leaves 26 and the title stays at 24, a margin of 12 moves it down to 20.
    return std::min(24 * s, room);
}

engine::ui::Button* SceneCommons::addHeaderButton(engine::Node* header, const std::string& normal,
                                                  const std::string& pressed, int tag, float s,
                                                  const std::function<void(engine::Ref*, int)>& handler) {
    engine::ui::Button* button = engine::ui::Button::create(normal, pressed);
    button->setScale(s);
    const float width = button->getContentSize().width;
    // The button's content size is unscaled, so its half width and the margin of 8 are scaled
    // together. A button 64 wide with s = 1.5 in a header 600 wide is centred at 600 - 1.5 * 40 =
    // 540; its right edge is at 588, which is 12 from the side.
    button->setPosition(Vec2(header->getContentSize().width - s * (width / 2 + 8), 24 * s));
    button->setTag(tag);
    // The listener passes on whatever touch type it receives, so the handler must pick out the one
    // it acts on. The handler is copied, so the caller's function object need not outlive this
    // call.
    button->addTouchEventListener([handler](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        handler(sender, static_cast<int>(type));
    });
    header->addChild(button);
    return button;
}

// The strip hangs directly under the header and fades downwards. For a header 48 high centred at
// 700, the lower edge is at 676 and the strip, 4 high, is centred at 674.
void SceneCommons::addHeaderShadow(engine::Node* screen, const Size& size, const Vec2& centre) {
    screen->addChild(shadowStrip(Color4B(0, 0, 0, 128), Color4B(0, 0, 0, 0), Size(size.width, 4),
                                 Vec2(centre.x, centre.y - size.height / 2 - 2)));
}

// Mirrors the header's shadow: this strip sits on the footer's upper edge and grows darker towards
// it. Its centre is 4 above the edge, half its height of 8.
void SceneCommons::addFooterShadow(engine::Node* screen, const Size& size, const Vec2& centre) {
    screen->addChild(shadowStrip(Color4B(0, 0, 0, 0), Color4B(0, 0, 0, 32), Size(size.width, 8),
                                 Vec2(centre.x, centre.y + size.height / 2 + 4)));
}

// The picture holds 12 square cells one below the other; with cell = 40 the frames start at y = 0,
// 40 and so on to 440. At 0.1 s a frame one round takes 1.2 s. Frames that cannot be made are
// skipped, and if none is left the sprite is returned without an animation.
engine::Sprite* SceneCommons::createStripAnimation(const std::string& picture, float cell) {
    std::vector<engine::Ref*> frames;
    for (int i = 0; i < 12; ++i) {
        if (auto* frame = engine::SpriteFrame::create(picture, engine::Rect(0, cell * i, cell, cell))) {
            frames.push_back(frame);
        }
    }
    engine::Sprite* spinner = engine::Sprite::create();
    if (!frames.empty()) {
        spinner->runAction(
            engine::RepeatForever::create(engine::Animate::create(engine::Animation::create(frames, 0.1f))));
    }
    return spinner;
}

engine::EventListenerCustom* SceneCommons::listen(engine::Node* node, const char* eventName,
                                                  const std::function<void(engine::EventCustom*)>& callback) {
    engine::EventListenerCustom* listener = engine::EventListenerCustom::create(eventName, callback);
    node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    return listener;
}

void SceneCommons::removeListeners(const char* eventName) {
    engine::Director::getInstance()->getEventDispatcher()->removeCustomEventListeners(eventName);
}

void SceneCommons::replaceScene(engine::Scene* next) {
    if (next) engine::Director::getInstance()->replaceScene(next);
}

// A null scene is caught before the transition is made, because a transition needs a scene to
// bring in. This and the variants below then leave the running scene in place, so callers may pass
// on a factory's answer directly. Durations are in seconds.
void SceneCommons::replaceWithFadeWhite(engine::Scene* next, float duration) {
    if (next) replaceScene(engine::TransitionFade::create(duration, next, Color3B::white()));
}

void SceneCommons::replaceWithFade(engine::Scene* next, float duration) {
    if (next) replaceScene(engine::TransitionFade::create(duration, next));
}

void SceneCommons::replaceWithSlideInLeft(engine::Scene* next, float duration) {
    if (next) replaceScene(engine::TransitionSlideInL::create(duration, next));
}

void SceneCommons::replaceWithSlideInRight(engine::Scene* next, float duration) {
    if (next) replaceScene(engine::TransitionSlideInR::create(duration, next));
}

void SceneCommons::replaceWithSlideInTop(engine::Scene* next, float duration) {
    if (next) replaceScene(engine::TransitionSlideInT::create(duration, next));
}

void SceneCommons::replaceWithSlideInBottom(engine::Scene* next, float duration) {
    if (next) replaceScene(engine::TransitionSlideInB::create(duration, next));
}

void SceneCommons::replaceWithZoomFlip(engine::Scene* next, float duration,
                                       engine::TransitionScene::Orientation orientation) {
    if (next) replaceScene(engine::TransitionZoomFlipAngular::create(duration, next, orientation));
}

int SceneCommons::tagOf(engine::Ref* sender) {
    // The cast gives null both for a null sender and for one that is not a node; both answer
    // INVALID_TAG.
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : engine::Node::INVALID_TAG;
}

void SceneCommons::openData(engine::Scene* screen, BTData* data, int code, const std::function<void()>& restore) {
    if (!screen || !data) return;
    // A model's data set with a drawing beside it opens as that drawing, as
    // the drawing display left it after the editor's save.
    const bool report = data->getModelID() == "report";
    const bool drawing = !report && data->hasDrawing();
    // Availability is checked before the screen is touched, so after the message it goes on
    // working and restore is not needed.
    if ((drawing && !PendingScreens::drawingDisplay) || (report && !PendingScreens::spreadSheet)) {
        PendingScreens::notAvailable();
        return;
    }

    ModalBusy* busy = ModalBusy::create();
    if (busy) screen->addChild(busy);
    // From here a turn or a changed surface no longer makes the old screen rebuild itself while
    // the pictures load. If opening fails later, restore has to set up the listeners and scheduled
    // callbacks again.
    removeListeners(EVENT_SURFACE_CHANGED);
    screen->unscheduleAllCallbacks();

    // A measuring screen opens once its display's pictures are decoded, a
    // drawing once its plans are, the busy layer turning meanwhile.
    std::vector<std::string> pictures;
    if (!drawing && !report) pictures = SceneMeasuring::picturesOf(data->getModelName());
    // Retains an object and releases it when the last copy of the shared pointer goes. Null is
    // allowed and is simply passed through.
    auto held = [](engine::Ref* ref) {
        if (ref) ref->retain();
        return std::shared_ptr<engine::Ref>(ref, [](engine::Ref* r) {
            if (r) r->release();
        });
    };
    // The body uses the raw pointers. heldData and heldBusy are captured solely to keep both
    // objects alive until the callback has run and its copies are gone, so they must stay although
    // nothing reads them.
    auto open = [screen, data, code, restore, busy, heldData = held(data), heldBusy = held(busy)] {
        openDataNow(screen, data, code, restore, busy);
    };
    // A drawing's picture list is not known yet: loadAhead() delivers it to a callback, and the
    // waiting starts there. For a report the list stays empty.
    if (drawing) {
        SceneDrawingDisplay::loadAhead(screen, data, [open](const std::vector<std::string>& plans) {
            ScreenOpening::afterPictures(plans, open, ScreenOpening::Bound::PAST);
        });
        return;
    }
    ScreenOpening::afterPictures(pictures, open);
}

// Covers just the busy layer and the wait for the pictures. Unlike openData() it leaves listeners
// and scheduled callbacks alone, and the change of scene is up to the open callback. Without data
// the picture list is empty.
void SceneCommons::openMeasuring(engine::Scene* screen, BTData* data, std::function<void()> open) {
    if (screen)
        if (ModalBusy* busy = ModalBusy::create()) screen->addChild(busy);
    ScreenOpening::afterPictures(data ? SceneMeasuring::picturesOf(data->getModelName()) : std::vector<std::string>(),
                                 std::move(open));
}

// Expects a screen and data that are not null, as checked by openData(); busy and restore may be
// empty. The kind of data is worked out again here, with the report test first, so a report is not
// opened as a drawing.
void SceneCommons::openDataNow(engine::Scene* screen, BTData* data, int code, const std::function<void()>& restore,
                               engine::Node* busy) {
    const bool report = data->getModelID() == "report";
    const bool drawing = !report && data->hasDrawing();
    engine::Scene* next = nullptr;
    if (drawing) {
        next = PendingScreens::make(PendingScreens::drawingDisplay, data, code);
    } else if (report) {
        if (isPortrait()) {
            // Squeezed for the turn to landscape, so the old screen does not
            // show stretched while the new one comes in.
            auto* director = engine::Director::getInstance();
            const Size v = director->getVisibleSize();
            const Vec2 o = director->getVisibleOrigin();
            // Swaps the scene's width and height about its centre. With 600 x 1000 visible at
            // origin 0, the scales 1000 / 600 and 600 / 1000 make it 1000 x 600, and the position
            // (200, -200) moves its centre from (300, 500) to (500, 300), the middle of the
            // landscape area.
            screen->setScale(v.height / v.width, v.width / v.height);
            screen->setPosition(Vec2(o.y - o.x + (v.height - v.width) / 2, o.x - o.y + (v.width - v.height) / 2));
        }
        AppShell::lockRotation(LOCK_LANDSCAPE);
        next = PendingScreens::make(PendingScreens::spreadSheet, dynamic_cast<ReportData*>(data), code);
    } else {
        next = SceneMeasuring::create(data, code);
    }

    // Only the busy layer is taken away here. The stopped listeners and callbacks and, for a
    // report, the locked rotation and the squeezed screen are left to restore.
    if (!next) {
        if (busy) busy->removeFromParent();
        if (restore) restore();
        return;
    }
    replaceWithZoomFlip(next, 0.2f, engine::TransitionScene::Orientation::RIGHT_OVER);
}

void SceneCommons::openOtherAppsForRow(engine::Node* row, BTData* data) {
    if (!row || !data) return;
    auto* director = engine::Director::getInstance();
    const Size v = director->getVisibleSize();
    const Vec2 o = director->getVisibleOrigin();
    // A row's position is relative to its parent, so the parent converts it to world coordinates.
    // Taking off the visible origin and dividing by the visible size gives fractions: a row at
    // (500, 150) in 1000 x 600 at origin 0 is passed as 0.5 and 0.25. A side of zero length gives
    // 0 instead of a division by zero.
    Vec2 p = row->getParent() ? row->getParent()->convertToWorldSpace(row->getPosition()) : row->getPosition();
    p = p - o;
    NativeInterface::openOtherApps(data->getCsvFilePath(), v.width > 0 ? p.x / v.width : 0,
                                   v.height > 0 ? p.y / v.height : 0);
}

} // namespace btframework
