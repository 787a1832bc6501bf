/*
 * Builds and updates labels, buttons and text for the screens, without keeping state between
 * calls. Most of the text goes through label(), which may give null, so the builders check its
 * result before styling or attaching it. The delete button is made in one call and refreshed in
 * another, and the two are tied together only by the names given to its children.
 */
#include "screens/ScreenWidgets.h"

#include <algorithm>

#include "core/LegibleText.h"
#include "core/LocalizedString.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "screens/SceneCommons.h"
#include "widgets/DialogKit.h"

namespace btframework {

namespace {
const engine::Color3B DISABLED_GREY{166, 166, 166};
// Shared by the badge and its count, so that the number stays on the middle of the badge however
// wide the badge grows.
constexpr float BADGE_X = 100;
} // namespace

// The title is fitted only when a size is given, because the room for it is that width less the
// text inset on both sides. The font and text are set first, so the fitting works on the final
// title.
engine::ui::Button* ScreenWidgets::textButton(const std::string& title, float fontSize, const engine::Size& size) {
    engine::ui::Button* button = engine::ui::Button::create("button_0.png");
    button->setScale9Enabled(true);
    button->setTitleFontName(SceneCommons::TITLE_FONT);
    button->setTitleFontSize(fontSize);
    button->setTitleText(title);
    // Both sides must be positive: a size with one side zero counts as no size, and the title then
    // stays at fontSize.
    if (size.width > 0 && size.height > 0) {
        button->setContentSize(size);
        DialogKit::fitTitle(button, size.width - 2 * DialogKit::BUTTON_TEXT_INSET);
    }
    return button;
}

engine::ui::Button* ScreenWidgets::pictureButton(const std::string& normal, const std::string& pressed, float s) {
    engine::ui::Button* button = engine::ui::Button::create(normal, pressed);
    button->setScale(s);
    return button;
}

void ScreenWidgets::bind(engine::ui::Widget* widget, const Handler& handler) {
    if (widget) widget->addTouchEventListener(handler);
}

void ScreenWidgets::placeByCentre(engine::Node* node, const engine::Vec2& centre) {
    // While a node ignores its anchor for positioning, as layers do by default, its position would
    // mean the lower left corner and the centre would land there instead.
    node->setIgnoreAnchorPointForPosition(false);
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    node->setPosition(centre);
}

engine::Label* ScreenWidgets::label(const std::string& text, const char* font, float size,
                                    const engine::Color3B& colour) {
    engine::Label* label = engine::Label::createWithTTF(text, font, size);
    if (label) label->setColor(colour);
    return label;
}

engine::Label* ScreenWidgets::bottomCaption(engine::Node* parent, const std::string& text, float size, float x) {
    engine::Label* caption = label(text, SceneCommons::TITLE_FONT, size, engine::Color3B::white());
    // Without a parent the caption is still returned, coloured but neither placed nor attached, so
    // the caller has to place it.
    if (!caption || !parent) return caption;
    caption->setAnchorPoint(engine::Vec2(0.5f, 0));
    caption->setPosition(engine::Vec2(x, LegibleText::edgeMargin(parent)));
    parent->addChild(caption);
    return caption;
}

// The margin is divided by scale to turn it into list units, then the 4 units a cell's text
// already keeps are taken off. A margin of 16 at scale 2 gives 8 - 4 = 4; a margin of 8 at scale 4
// gives 2 - 4, raised to 0. The scale must not be zero.
float ScreenWidgets::listRightInset(float scale) { return std::max(0.0f, LegibleText::edgeMargin() / scale - 4); }

engine::Label* ScreenWidgets::columnHeading(engine::Node* header, const char* titleKey, float width, float height,
                                            float x, const engine::Color3B& colour) {
    engine::Label* heading = engine::Label::createWithTTF(SceneCommons::text(titleKey), SceneCommons::TITLE_FONT, 14);
    if (!heading || !header) return heading;
    heading->enableWrap(true);
    // A column 60 wide leaves 52 for the text. The floor of 1 keeps a column of 8 or less from
    // passing a zero or negative width.
    heading->setDimensions(std::max(width - 8, 1.0f), height);
    // The wrap box has to be set before this call, since the text is fitted into those dimensions.
    LegibleText::fit(heading, LegibleText::shortForm(titleKey), 0, LegibleText::legibleSize(header));
    heading->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    heading->setColor(colour);
    heading->setPosition(engine::Vec2(x, height / 2));
    header->addChild(heading);
    return heading;
}

// The three lines are placed by their tops, measured from the box's height. In a box 48 high with
// a caption of 12 the tops are 50, 36 and 20; with a caption of 16, grown is 4 and they are 50, 32
// and 16, so the larger caption does not run into the name.
void ScreenWidgets::fillFileBox(engine::ui::Button* box, const std::string& name, const std::string& comment) {
    if (!box) return;
    const engine::Size own = box->getContentSize();
    const float left = std::max(4.0f, LegibleText::edgeMargin(box));
    const float caption = std::max(12.0f, LegibleText::legibleSize(box));
    // The caption's top above the box's, the lines below it moved down by
    // what it grew.
    struct Line {
        std::string text;
        const char* font;
        float size, top;
        engine::Color3B colour;
        const char* name;
    };
    const float grown = caption - 12;
    const Line lines[] = {
        {SceneCommons::text("datalist.file"), SceneCommons::TITLE_FONT, caption, own.height + 2, {128, 128, 128}, ""},
        {name, SceneCommons::BODY_FONT, 14, own.height - 12 - grown, engine::Color3B::white(), "name"},
        {comment, SceneCommons::BODY_FONT, 14, own.height - 28 - grown, engine::Color3B::white(), "comment"},
    };
    for (const Line& line : lines) {
        engine::Label* text = label(line.text, line.font, line.size, line.colour);
        if (!text) continue;
        text->enableWrap(false);
        // The empty name marks the caption, which keeps its legible size and natural width; the
        // other two lines get a limited width and are shrunk into it.
        if (*line.name) {
            // The text stops 28 units before the box's right edge: a box 200 wide with a left
            // inset of 8 gives 164.
            text->setDimensions(std::max(own.width - 28 - left, 1.0f), 0);
            LegibleText::shrink(text, LegibleText::legibleSize(box));
            text->setName(line.name);
        }
        // The anchor is the upper left corner, which is what makes line.top the top of the text
        // whatever its final height.
        text->setAnchorPoint(engine::Vec2(0, 1));
        text->setPosition(engine::Vec2(left, line.top));
        box->addChild(text);
    }
    if (engine::Sprite* edit = engine::Sprite::create("edit.png")) {
        edit->setAnchorPoint(engine::Vec2(1, 0));
        edit->setPosition(engine::Vec2(own.width - 8, 8));
        box->addChild(edit);
    }
}

engine::Label* ScreenWidgets::fittedLabel(const std::string& text, const char* font, float size,
                                          const engine::Color3B& colour, float width) {
    engine::Label* fitted = label(text, font, size, colour);
    if (!fitted) return nullptr;
    fitted->enableWrap(false);
    fitted->setOverflow(engine::Label::Overflow::SHRINK);
    // Height 0 leaves the height open, so the width alone decides the shrinking. A width below 1
    // is raised to 1.
    fitted->setDimensions(std::max(width, 1.0f), 0);
    return fitted;
}

// With a header 960 wide and s = 2 the text starts at size 48, gets at most 320 of width and sits
// at (480, 48). The caller attaches the label.
engine::Label* ScreenWidgets::modelNameLabel(const std::string& modelName, float headerWidth, float s) {
    engine::Label* name = fittedLabel(" " + modelName + " ", SceneCommons::TITLE_FONT, 24 * s,
                                      engine::Color3B(128, 128, 128), headerWidth / 3);
    if (!name) return nullptr;
    name->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    name->setPosition(engine::Vec2(headerWidth / 2, 24 * s));
    return name;
}

// The label serves only for measuring and is never attached to a node. The result is 0 when it
// cannot be made.
float ScreenWidgets::textWidth(const std::string& text, const char* font, float size) {
    engine::Label* measure = engine::Label::createWithTTF(text, font, size);
    return measure ? measure->getContentSize().width : 0;
}

engine::ui::Button* ScreenWidgets::addFooterDeleteButton(engine::Node* footer, float s, int tag,
                                                         const Handler& handler) {
    engine::ui::Button* button = deleteButton("trash_o", s);
    const engine::Size size = footer->getContentSize();
    button->setPosition(engine::Vec2(size.width - 80 * s, size.height / 2));
    button->setTag(tag);
    bind(button, handler);
    footer->addChild(button);
    return button;
}

// The children are laid out in the button's own units and the scale comes last, so it enlarges
// them together with the picture. With a height of 96 the badge and the count sit at (100, 80).
// updateDeleteBadge() finds the children by the names set here.
engine::ui::Button* ScreenWidgets::deleteButton(const std::string& prefix, float s) {
    engine::ui::Button* button = engine::ui::Button::create(prefix + "_0.png", prefix + "_1.png", prefix + "_2.png");
    button->setContentSize(engine::Size(160, 96));
    const engine::Size size = button->getContentSize();

    if (engine::Label* text = label(LocalizedString::getString("scene.dodelete"), SceneCommons::TITLE_FONT, 20,
                                    engine::Color3B::white())) {
        text->setAnchorPoint(engine::Vec2(0.5f, 0));
        text->setPosition(engine::Vec2(size.width / 2, 0));
        text->setName(DELETE_TEXT);
        button->addChild(text);
    }
    if (engine::Scale9Sprite* badge =
            engine::Scale9Sprite::create("badge.png", engine::Rect(0, 0, 32, 32), engine::Rect(15, 15, 2, 2))) {
        badge->setPosition(engine::Vec2(BADGE_X, size.height - 16));
        badge->setName(DELETE_BADGE);
        button->addChild(badge);
    }
    // Added after the badge so that the number is drawn over it.
    if (engine::Label* count = label("0", SceneCommons::TITLE_FONT, 22, engine::Color3B::white())) {
        count->setPosition(engine::Vec2(BADGE_X, size.height - 16));
        count->setName(DELETE_COUNT);
        button->addChild(count);
    }
    button->setScale(s);
    return button;
}

// Call it after every change of the selection, as the button does not follow the selection itself.
// Children that were not made are skipped.
void ScreenWidgets::updateDeleteBadge(engine::ui::Button* button, std::size_t count) {
    if (!button) return;
    const bool enabled = count > 0;
    button->setEnabled(enabled);
    if (engine::Node* text = button->getChildByName(DELETE_TEXT)) {
        text->setColor(enabled ? engine::Color3B::white() : DISABLED_GREY);
    }
    auto* countLabel = button->getChildByNameAs<engine::Label>(DELETE_COUNT);
    if (countLabel) {
        // The new number has to be set before the badge is sized below, as the badge takes its
        // width from the label.
        countLabel->setString(std::to_string(count));
        countLabel->setVisible(enabled);
    }
    if (engine::Node* badge = button->getChildByName(DELETE_BADGE)) {
        const float countWidth = countLabel ? countLabel->getContentSize().width : 0;
        // The badge is the number's width plus 16, but no narrower than 32: a number 12 wide gives
        // 28 and so 32, one 36 wide gives 52.
        badge->setContentSize(engine::Size(std::max(countWidth + 16, 32.0f), badge->getContentSize().height));
        badge->setVisible(enabled);
    }
}

// Only the first "%d" is replaced: "Delete %d of %d" with 3 becomes "Delete 3 of %d".
std::string ScreenWidgets::formatCount(const std::string& format, long number) {
    std::string text = format;
    const std::size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
    return text;
}

std::string ScreenWidgets::countText(const std::string& key, long number) {
    const std::string whole = LocalizedString::getString(key.c_str());
    // The general text is handed along as the fallback for a missing singular. Any number other
    // than 1, zero included, takes the general text directly.
    const std::string one = number == 1 ? LocalizedString::getString((key + ".one").c_str(), whole.c_str()) : whole;
    return formatCount(one, number);
}

} // namespace btframework
