/*
 * Lays a title and a list of names over a gradient and reports a tap to the delegate. Everything
 * hangs below gradient_, so a single fade on it brings in the whole tree, provided the levels
 * between pass opacity down. Name buttons carry their index and the rows around them OUTSIDE; all
 * share touchButtonCallback(), which hands the sender's tag on as the result.
 */
#include "report/ModalSheetSelector.h"

#include "engine/FadeIn.h"
#include "engine/Label.h"
#include "engine/LayerGradient.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "report/ReportManager.h"
#include "widgets/DialogKit.h"

namespace btframework {

namespace {
constexpr float SELECTOR_SCALE = 1.5f; // of the UI scale
constexpr float FADE_TIME = 0.5f;
constexpr float RIGHT_INSET = 64; // not scaled
constexpr float TITLE_TOP = 4;    // not scaled

engine::ui::Button* rowButton(const engine::Size& size, const DialogKit::Handler& handler) {
    engine::ui::Button* row = engine::ui::Button::create("button_0.png");
    row->setScale9Enabled(true);
    row->setContentSize(size);
    // A tap on the row beside its name reports this tag, so it counts as no choice.
    row->setTag(ModalSheetSelector::OUTSIDE);
    row->addTouchEventListener(handler);
    row->setCascadeOpacityEnabled(true);
    return row;
}
} // namespace

bool ModalSheetSelector::init(int templateSeq, int currentSheet, ModalSheetSelectorDelegate* receiver) {
    const float m = SELECTOR_SCALE * DialogKit::scale();
    if (!ModalLayer::init(DialogKit::DARK_COLOUR)) return false;
    delegate = receiver;
    ReportManager::getInstance()->getSheetNames(templateSeq, &names_);
    const DialogKit::Handler handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        touchButtonCallback(sender, type);
    };
    const engine::Rect area = DialogKit::visibleArea();

    gradient_ =
        engine::LayerGradient::create(engine::Color4B(0, 0, 0, 0), engine::Color4B(0, 0, 0, 255), engine::Vec2(1, 0));
    gradient_->setCascadeOpacityEnabled(true);
    addChild(gradient_);

    float titleHeight = 0;
    if (engine::Label* title =
            engine::Label::createWithTTF(DialogKit::text("ModalSheetSelector.title1"), DialogKit::TITLE_FONT, 24 * m)) {
        title->setTextColor(engine::Color4B(128, 128, 128, 255));
        const engine::Size t = title->getContentSize();
        // Stays 0 when the label cannot be created, and the list then takes that height too.
        titleHeight = t.height;
        title->setPosition(area.getMaxX() - t.width / 2 - RIGHT_INSET, area.getMaxY() - TITLE_TOP - t.height / 2);
        gradient_->addChild(title);
    }

    list_ = engine::ui::ListView::create();
    list_->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    list_->setBounceEnabled(true);
    list_->setContentSize(engine::Size(area.size.width, area.size.height - TITLE_TOP - titleHeight));
    list_->setPosition(area.origin);
    list_->setCascadeOpacityEnabled(true);
    gradient_->addChild(list_);

    const float listWidth = list_->getContentSize().width;
    float used = 0;
    for (int i = 0; i < static_cast<int>(names_.size()); ++i) {
        // An index outside the list, such as -1, leaves every name in the plain style.
        const bool current = i == currentSheet;
        engine::ui::Button* name = DialogKit::createTitleButton(
            names_[i], current ? DialogKit::TITLE_FONT : DialogKit::BODY_FONT, 20 * m, i, handler);
        name->setTitleColor(current ? engine::Color3B(CURRENT_COLOUR.r, CURRENT_COLOUR.g, CURRENT_COLOUR.b)
                                    : engine::Color3B::white());
        const engine::Size text = name->getTitleRenderer()->getContentSize();
        // Shrinks the button to its text, leaving the rest of the width to the row button.
        name->setContentSize(text);
        engine::ui::Button* row = rowButton(engine::Size(listWidth, text.height), handler);
        // Positions are centres: with a list 800 wide and a text 200 wide the centre is 636, so
        // the name ends at 736, 64 from the right edge.
        name->setPosition(engine::Vec2(listWidth - text.width / 2 - RIGHT_INSET, text.height / 2));
        row->addChild(name);
        list_->pushBackCustomItem(row);
        used += text.height;
    }
    const float listHeight = list_->getContentSize().height;
    // Three names 30 high in a list 500 high use 90, so the filler is 410 high. With no names it
    // fills the list, and a tap still reports OUTSIDE. A list that is already full gets none.
    if (used < listHeight) list_->pushBackCustomItem(rowButton(engine::Size(listWidth, listHeight - used), handler));

    gradient_->setOpacity(0);
    gradient_->runAction(engine::FadeIn::create(FADE_TIME));
    return true;
}

void ModalSheetSelector::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type)) return;
    // A false answer keeps the selector open for another tap; without a delegate a release closes
    // it.
    if (delegate && !delegate->onModalSheetSelectorClosing(this, DialogKit::tagOf(sender))) return;
    close();
}

} // namespace btframework
