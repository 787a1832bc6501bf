/*
 * Builds a dialog panel and the rows of its list. build() works in panel units and then scales the
 * list by s; addRow() reads that scale back from the list and divides on-screen lengths by it, so
 * the scale must be set before rows go in. addRowButton() adds pictures to a finished row, and
 * rowButton() and rowLabel() find the parts again by the child order and the name that addRow()
 * set up.
 */
#include "report/PhraseListKit.h"

#include <algorithm>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/LayerColor.h"
#include "engine/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "widgets/DialogKit.h"

namespace btframework {

using engine::Size;
using engine::Vec2;

namespace {
const engine::Color4B SEPARATOR_COLOUR{46, 57, 76, 255};
constexpr float SEPARATOR_WIDTH = 1.5f;
constexpr float SEPARATOR_FROM_RIGHT = 32;
constexpr float LABEL_MARGIN = 40;
constexpr float CLOSE_FONT_SIZE = 22;
} // namespace

PhraseListKit::Frame PhraseListKit::build(const Size& panelSize, const char* titleKey, float gutter, int closeTag,
                                          const Handler& closeHandler) {
    const float s = DialogKit::scale();
    Frame f;
    f.panel = DialogKit::createPanel(panelSize);
    f.panel->setName("bg");
    f.title = DialogKit::addTitle(f.panel, DialogKit::text(titleKey), s);
    f.titleHeight = DialogKit::titleHeight(f.title);
    f.bodyTop = 4 * s + f.titleHeight + 4 * s;

    // For s = 2, gutter 0, a panel of 976 x 592 and a title 60 high, bodyTop is 8 + 60 + 8 = 76
    // and the frame is 952 x 412 at (16, 104).
    const Size frameSize(panelSize.width - 12 * s - gutter, panelSize.height - f.bodyTop - 52 * s);
    if (engine::Scale9Sprite* frame = engine::Scale9Sprite::create("header_1.png")) {
        frame->setContentSize(frameSize);
        frame->setAnchorPoint(Vec2(0, 0));
        frame->setPosition(Vec2(8 * s + gutter, 52 * s));
        f.panel->addChild(frame, 1);
    }
    f.list = engine::ui::ListView::create();
    f.list->setName("list");
    f.list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    f.list->setBounceEnabled(false);
    f.list->setScale(s);
    f.list->setAnchorPoint(Vec2(0, 0));
    // Dividing by s undoes the list's scale, and the 2 leaves a border of s on each side: a 952 x
    // 412 frame at s = 2 gives 474 x 204, drawn as 948 x 408. The bound of 1 keeps the size
    // positive when a tall title uses up the panel.
    f.list->setContentSize(Size(std::max(frameSize.width / s - 2, 1.0f), std::max(frameSize.height / s - 2, 1.0f)));
    f.list->setPosition(Vec2(8 * s + gutter + s, 52 * s + s));
    f.panel->addChild(f.list, 2);

    f.close = engine::ui::Button::create("button_0.png");
    f.close->setScale9Enabled(true);
    f.close->setName("close");
    f.close->setTag(closeTag);
    f.close->setContentSize(Size(DialogKit::BUTTON_WIDTH * s, DialogKit::BUTTON_HEIGHT * s));
    f.close->setTitleFontName(DialogKit::TITLE_FONT);
    f.close->setTitleFontSize(CLOSE_FONT_SIZE * s);
    f.close->setTitleColor(engine::Color3B::white());
    f.close->setTitleText(DialogKit::text("msgbox.close"));
    const float usable = panelSize.width - 8 * s;
    // The centre of the right half: a panel 976 wide at s = 2 gives 8 + 960 * 3 / 4 = 728.
    f.close->setPosition(Vec2(4 * s + usable * 3 / 4, 26 * s));
    f.close->addTouchEventListener(closeHandler);
    f.panel->addChild(f.close, 1);
    return f;
}

engine::ui::Layout* PhraseListKit::addRow(engine::ui::ListView* list, int tag, const std::string& picture,
                                          const std::string& pressed, const std::string& text, bool separator,
                                          const Handler& handler) {
    // A scale of 0 or less would break the divisions below, so it counts as 1. At s = 2 a row is
    // 12 units high, 24 on the screen.
    const float s = list->getScale() > 0 ? list->getScale() : 1.0f;
    const Size size(list->getContentSize().width, ROW_HEIGHT / s);
    engine::ui::Layout* row = engine::ui::Layout::create();
    row->setContentSize(size);
    row->setTag(tag);

    engine::ui::Button* button = engine::ui::Button::create(picture, pressed);
    button->setScale9Enabled(true);
    button->setContentSize(size);
    button->setPosition(Vec2(size.width / 2, size.height / 2));
    button->setTag(tag);
    button->addTouchEventListener(handler);
    // Must be the row's first child, because rowButton() takes child 0; end buttons are added
    // later and at z 2.
    row->addChild(button);

    if (engine::Label* label = engine::Label::createWithTTF(text, DialogKit::TITLE_FONT, ROW_FONT_SIZE)) {
        label->setName("label");
        label->setTextColor(engine::Color4B(255, 255, 255, 255));
        label->enableWrap(false);
        label->setOverflow(engine::Label::Overflow::SHRINK);
        label->setDimensions(std::max(size.width - LABEL_MARGIN, 1.0f), 0);
        label->setHorizontalAlignment(engine::TextHAlignment::LEFT);
        label->setPosition(Vec2(size.width / 2, size.height / 2));
        button->addChild(label);
    }
    if (separator) {
        engine::LayerColor* line = engine::LayerColor::create(SEPARATOR_COLOUR, SEPARATOR_WIDTH, size.height - 4);
        line->setName("separator");
        // The layer is placed by its lower-left corner, so half its width is taken off: in a row
        // 474 wide at s = 2, x is 474 - 16 - 0.75 = 457.25.
        line->setPosition(Vec2(size.width - SEPARATOR_FROM_RIGHT / s - SEPARATOR_WIDTH / 2, 2));
        button->addChild(line, 1);
    }
    list->pushBackCustomItem(row);
    return row;
}

engine::ui::Button* PhraseListKit::addRowButton(engine::ui::Layout* row, const std::string& picture, const char* name,
                                                int tag, float fromRight, const Handler& handler) {
    engine::ui::Button* b = engine::ui::Button::create(picture);
    const Size size = row->getContentSize();
    const float h = b->getContentSize().height;
    // A picture 48 high on a row 12 high is scaled by 0.25. A height of 0 leaves the scale alone
    // and avoids the division.
    if (h > 0) b->setScale(size.height / h);
    b->setName(name);
    b->setTag(tag);
    b->addTouchEventListener(handler);
    row->addChild(b, 2);
    b->setPosition(Vec2(size.width - fromRight, size.height / 2));
    return b;
}

engine::ui::Button* PhraseListKit::rowButton(engine::Node* row) {
    // A null or childless row gives null, which rowLabel() passes on.
    if (!row || row->getChildren().empty()) return nullptr;
    return dynamic_cast<engine::ui::Button*>(row->getChildren().at(0));
}

engine::Label* PhraseListKit::rowLabel(engine::Node* row) {
    engine::Node* button = rowButton(row);
    return button ? dynamic_cast<engine::Label*>(button->getChildByName("label")) : nullptr;
}

} // namespace btframework
