/*
 * Shows the linked instrument's live reading on a plate that slides into the sheet's lower or
 * upper left edge, and enters a value when it is tapped. attach comes first; redraw then builds
 * the plate, refreshes it or slides it out, depending on the link. The model fills the layout
 * inside the plate, and redraw sizes the title row and plate around the result. move switches the
 * edge, kept in atBottom_, which redraw also reads. A running slide holds back redraw, so position
 * and size change in one place at a time.
 */
#include "screens/SheetMeasWindow.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/BTContext.h"
#include "core/ModelDelegate.h"
#include "engine/CallFunc.h"
#include "engine/EaseBackOut.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/MoveTo.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sequence.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "screens/SceneCommons.h"
#include "screens/ScreenWidgets.h"
#include "screens/SheetControlPanel.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {
// The layout's offset in the plate. The plate is 64 wider and 16 higher than the layout: 56 left
// and 8 right, 8 below and 8 above. The left part holds the move buttons and the separator.
constexpr float PLATE_INSET_X = 56;
constexpr float PLATE_INSET_Y = 8;
// The "reading" badge of the plate's title row: its text's room inside the
// frame (clear of its rounded corners) and its gap before the hint.
constexpr float BADGE_PAD_X = 8, BADGE_PAD_Y = 2;
constexpr float BADGE_GAP = 8;
// The title row stands this much above the middle of its height T, so that
// it stays clear of the window's plates below it.
constexpr float TITLE_RAISE = 4;

// The highest point, in the layout, that its shown rows and their shown
// widgets reach; the nodes to skip are the layout's own title elements.
float shownTop(engine::Node* layout, std::initializer_list<engine::Node*> skip) {
    // Starting from 0, a layout with nothing shown gives 0.
    float top = 0;
    for (engine::Node* row : layout->getChildren()) {
        // The title elements still stand where the last redraw put them, above the rows. Counting
        // them would make the plate higher with each redraw.
        if (!row->isVisible() || std::find(skip.begin(), skip.end(), row) != skip.end()) continue;
        top = std::max(top, row->getBoundingBox().getMaxY());
        for (engine::Node* widget : row->getChildren()) {
            if (!widget->isVisible()) continue;
            // The box is in the row's coordinates, so its corner goes through world space to
            // become a height in the layout.
            const engine::Rect box = widget->getBoundingBox();
            const Vec2 corner =
                layout->convertToNodeSpace(row->convertToWorldSpace(Vec2(box.getMinX(), box.getMaxY())));
            top = std::max(top, corner.y);
        }
    }
    return top;
}
} // namespace

void SheetMeasWindow::attach(engine::Node* contents, float s, const SheetActions& actions) {
    contents_ = contents;
    s_ = s;
    actions_ = actions;
}

void SheetMeasWindow::redraw(BTContext* context, bool linked, const SheetControlPanel* panel) {
    if (!contents_) return;
    const float s = s_;
    auto* plate = dynamic_cast<engine::ui::Button*>(contents_->getChildByName(NAME));
    const float contentsHeight = contents_->getContentSize().height;
    // context isn't read on this path, so it may be null while unlinked; on the linked path it and
    // its model must exist. The running-action test keeps repeated redraws from restarting the
    // slide, and a plate still sliding in leaves on a later redraw.
    if (!linked) {
        if (plate && plate->getChildByName(LAYOUT_NAME) && plate->getNumberOfRunningActions() == 0) {
            const float h = plate->getContentSize().height;
            plate->runAction(
                engine::Sequence::create(engine::EaseBackOut::create(engine::MoveTo::create(
                                             SLIDE_TIME, Vec2(0, atBottom_ ? -h : contentsHeight + h))),
                                         engine::CallFunc::create([plate] { plate->removeFromParent(); })));
        }
        return;
    }
    if (!plate) {
        plate = engine::ui::Button::create("plate_meas.png");
        plate->setScale9Enabled(true);
        plate->setName(NAME);
        plate->setScale(s);
        plate->setAnchorPoint(Vec2(0, 0));
        contents_->addChild(plate, 10);
    }
    // Setting the position here would fight the slide. A plate on its way out finishes leaving
    // even when the link returns, and a later redraw builds a new one.
    if (plate->getNumberOfRunningActions() > 0) return;
    auto* layout = dynamic_cast<engine::ui::Layout*>(plate->getChildByName(LAYOUT_NAME));
    const bool building = layout == nullptr;
    if (building) {
        layout = engine::ui::Layout::create();
        layout->setName(LAYOUT_NAME);
        layout->setPosition(Vec2(PLATE_INSET_X, PLATE_INSET_Y));
        plate->addChild(layout);
        if (engine::Label* title = ScreenWidgets::label(context->model->modelName, SceneCommons::TITLE_FONT, 20,
                                                        engine::Color3B(255, 255, 255))) {
            title->setName("labelTitle");
            title->setAnchorPoint(Vec2(0, 0.5f));
            layout->addChild(title);
        }
        if (engine::Label* disc = ScreenWidgets::label(SceneCommons::text("scene.spreadsheet.measvalue.input"),
                                                       SceneCommons::BODY_FONT, 16, engine::Color3B(255, 255, 255))) {
            disc->setName("labelDisc");
            disc->setAnchorPoint(Vec2(1, 0.5f));
            layout->addChild(disc);
        }
        // The "reading" badge left of the hint.
        if (engine::Label* badge = ScreenWidgets::label(SceneCommons::text("scene.spreadsheet.measvalue"),
                                                        SceneCommons::BODY_FONT, 16, engine::Color3B(255, 255, 255))) {
            engine::Scale9Sprite* selimg = engine::Scale9Sprite::create("plate_sel_0.png");
            if (selimg) {
                const Size text = badge->getContentSize();
                // The frame follows the text: 60 x 18 gives 76 x 22.
                const Size frame(text.width + 2 * BADGE_PAD_X, text.height + 2 * BADGE_PAD_Y);
                selimg->setName("selimg");
                selimg->setContentSize(frame);
                selimg->setAnchorPoint(Vec2(1, 0.5f));
                badge->setPosition(Vec2(frame.width / 2, frame.height / 2));
                selimg->addChild(badge);
                layout->addChild(selimg);
            }
        }
    }
    engine::Node* title = layout->getChildByName("labelTitle");
    engine::Node* disc = layout->getChildByName("labelDisc");
    engine::Node* selimg = layout->getChildByName("selimg");
    auto sizeOf = [](engine::Node* n) { return n ? n->getContentSize() : Size(); };
    const float rowHeight = std::max(sizeOf(title).height, sizeOf(selimg).height);
    const float rowWidth = sizeOf(title).width + sizeOf(disc).width + sizeOf(selimg).width + BADGE_GAP + 4;
    // The last redraw left the title row's height in the layout's size. Without this reset, a
    // model that leaves the size alone would make the layout rowHeight higher on each redraw.
    if (!building) layout->setContentSize(Size(rowWidth, rowHeight));
    // The model fills or updates the rows and gets touchValue as their tap handler. Without a
    // panel it is told to show units, with no hold and automatic entry off.
    context->model->updateMeasWindow(
        context->latest, layout, [this](engine::Ref* sender, TouchType type) { touchValue(sender, type); },
        panel ? panel->withUnit : true, panel ? SheetControlPanel::holdCode(panel->hold) : 0,
        panel && panel->autoEntry == SheetControlPanel::AUTO_ON);
    Size size = layout->getContentSize();
    if (rowWidth > size.width) size.width = rowWidth;
    // A window's widgets may stand above their row (a caption pair centred
    // high): the title row goes above whatever the window shows.
    size.height = std::max(size.height, shownTop(layout, {title, disc, selimg}));
    // Room for the title row on top: rows reaching 100 and a rowHeight of 24 give a height of 124,
    // with the title row's middle at 124 - 12 + 4 = 116.
    size.height += rowHeight;
    layout->setContentSize(size);
    const float rowY = size.height - rowHeight / 2 + TITLE_RAISE;
    if (title) title->setPosition(Vec2(0, rowY));
    if (disc) disc->setPosition(Vec2(size.width, rowY));
    if (selimg) selimg->setPosition(Vec2(size.width - sizeOf(disc).width - BADGE_GAP, rowY));
    const Size plateSize(size.width + 64, size.height + 16);
    plate->setContentSize(plateSize);
    // The plate's anchor is its lower left corner, so the upper place subtracts the scaled height
    // and a gap of 4: contents 600 high and a plate of 140 at scale 1 give y 456.
    const Vec2 place = atBottom_ ? Vec2(0, 0) : Vec2(0, contentsHeight - plateSize.height * s - 4);
    if (building) {
        for (auto [name, picture] :
             {std::pair{"upbutton", "panel_up.png"}, std::pair{"bottombutton", "panel_bottom.png"}}) {
            engine::ui::Button* b = engine::ui::Button::create(picture);
            b->setName(name);
            b->setTag(TAG_MOVE);
            // The handler holds this, so this object must outlive the plate's buttons.
            ScreenWidgets::bind(b, [this](engine::Ref*, TouchType type) {
                if (type == TouchType::ENDED) move();
            });
            plate->addChild(b);
        }
        engine::LayerColor* sepa = engine::LayerColor::create(engine::Color4B(27, 36, 49, 192), 1.25f, 1);
        sepa->setName("sepa");
        plate->addChild(sepa);
        plate->getChildByName("upbutton")->setVisible(atBottom_);
        plate->getChildByName("bottombutton")->setVisible(!atBottom_);
        // A new plate starts outside the edge it belongs to and slides in from there.
        plate->setPosition(Vec2(0, atBottom_ ? -plateSize.height : contentsHeight + plateSize.height));
        plate->runAction(engine::EaseBackOut::create(engine::MoveTo::create(SLIDE_TIME, place)));
    } else {
        // Set on each refresh, as a changed height moves the lower corner of a plate at the top.
        plate->setPosition(place);
    }
    // Done after both branches, because the plate's height can change on a refresh too.
    for (const char* name : {"upbutton", "bottombutton"})
        plate->getChildByName(name)->setPosition(Vec2(24, plateSize.height / 2));
    if (engine::Node* sepa = plate->getChildByName("sepa")) {
        sepa->setContentSize(Size(1.25f, plateSize.height - 16));
        // Centred on x 44, between the move buttons at 24 and the layout at 56.
        sepa->setPosition(Vec2(44 - 0.625f, 8));
    }
}

void SheetMeasWindow::move() {
    engine::Node* plate = contents_ ? contents_->getChildByName(NAME) : nullptr;
    if (!plate || !plate->getChildByName(LAYOUT_NAME)) return;
    engine::Node* up = plate->getChildByName("upbutton");
    engine::Node* down = plate->getChildByName("bottombutton");
    if (!up || !down) return;
    // The choice outlasts the plate: one built later comes in at the same edge.
    atBottom_ = !atBottom_;
    const float contentsHeight = contents_->getContentSize().height;
    const Vec2 place = atBottom_ ? Vec2(0, 0) : Vec2(0, contentsHeight - plate->getContentSize().height * s_ - 4);
    // This also drops a slide-out with its removal; the plate then stays until a redraw without a
    // link, after the new slide, starts it again.
    plate->stopAllActions();
    plate->runAction(engine::EaseBackOut::create(engine::MoveTo::create(SLIDE_TIME, place)));
    up->setVisible(atBottom_);
    down->setVisible(!atBottom_);
}

void SheetMeasWindow::touchValue(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    auto* node = dynamic_cast<engine::Node*>(sender);
    auto* value = node ? dynamic_cast<engine::Label*>(node->getChildByName("value")) : nullptr;
    // The text is entered as the label shows it. A sender without a "value" label, or with an
    // empty one, enters nothing, so a tap can't clear the active cell.
    if (!value || value->getString().empty()) return;
    if (actions_.enterText) actions_.enterText(value->getString());
}

} // namespace btframework
