/*
 * Builds the footer's tabs and sheets button once in init, then keeps the chosen tab in
 * activeTab_. A tap and a call to activate both end in activateTab, which puts the old tab back
 * and brings the new one forward; the tap also tells the screen, through actions_.showSheet. Tabs
 * are found again by their tag, which is the sheet's index. tabScroller_ is made just for a strip
 * too wide for the footer, so centreActiveTab does nothing for a short one.
 */
#include "screens/SheetTabFooter.h"

#include <algorithm>
#include <new>
#include <tuple>

#include "engine/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "screens/SceneCommons.h"
#include "screens/ScreenWidgets.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {
const engine::Color4B FOOTER_COLOUR{240, 240, 240, 255};
// The sheets button's room at the right of the footer.
constexpr float SHEETS_WIDTH = 48;
// Each tab's room beside its text.
constexpr float TAB_PAD = 24;
} // namespace

SheetTabFooter* SheetTabFooter::create(const SheetActions& actions, const std::vector<std::string>& sheetNames,
                                       int active, const Size& size, const Vec2& origin, float s) {
    return engine::createAutoreleased<SheetTabFooter>(actions, sheetNames, active, size, origin, s);
}

bool SheetTabFooter::init(const SheetActions& withActions, const std::vector<std::string>& sheetNames, int active,
                          const Size& size, const Vec2& origin, float s) {
    if (!LayerColor::initWithColor(FOOTER_COLOUR, size.width, size.height)) return false;
    actions_ = withActions;
    setName(NAME);
    setPosition(origin);
    const float fh = size.height;

    auto* strip = engine::Node::create();
    strip->setName("tabs");
    float x = 0;
    for (int i = 0; i < static_cast<int>(sheetNames.size()); ++i) {
        // Both labels are made now and the tab takes the wider one's width, so it keeps its size
        // when it turns active or back. A label that could not be made counts as 0 wide and is
        // left out below.
        engine::Label* on =
            ScreenWidgets::label(sheetNames[i], SceneCommons::TITLE_FONT, 20 * s, engine::Color3B(0, 0, 0));
        engine::Label* off =
            ScreenWidgets::label(sheetNames[i], SceneCommons::BODY_FONT, 20 * s, engine::Color3B(128, 128, 128));
        const float textWidth = std::max(on ? on->getContentSize().width : 0, off ? off->getContentSize().width : 0);
        engine::ui::Button* tab = engine::ui::Button::create("tab0.png", "tab0.png", "tab1.png");
        tab->setScale9Enabled(true);
        tab->setContentSize(Size(textWidth + TAB_PAD, fh));
        tab->setAnchorPoint(Vec2(0, 0));
        tab->setPosition(Vec2(x, 0));
        tab->setTag(i);
        // The touch has to go on to the scroller as well, or a drag that begins on a tab would not
        // move the strip.
        tab->setSwallowTouches(false);
        ScreenWidgets::bind(tab, [this](engine::Ref* sender, TouchType type) { touchTabCallback(sender, type); });
        for (auto [label, name, lift] : {std::tuple{on, "on", 2.0f}, std::tuple{off, "off", 0.0f}}) {
            if (!label) continue;
            label->setName(name);
            label->setPosition(Vec2((textWidth + TAB_PAD) / 2, fh / 2 + lift));
            tab->addChild(label);
        }
        strip->addChild(tab);
        // Text 60 wide gives a tab of 84, and the next tab starts at 78, under this one's right
        // edge.
        x += textWidth + TAB_PAD - TAB_OVERLAP;
    }
    // The last tab has no neighbour over it, so its overlap is added back: two tabs of 84 make a
    // strip of 162.
    const float stripWidth = x + TAB_OVERLAP;
    strip->setContentSize(Size(stripWidth, fh));
    // Start with no tab active, so that activateTab has just the chosen one to change.
    for (engine::Node* child : strip->getChildren())
        if (auto* tab = dynamic_cast<engine::ui::Button*>(child)) {
            tab->setEnabled(true);
            if (engine::Node* label = tab->getChildByName("on")) label->setVisible(false);
        }
    // Set before activate, which looks the tab up in it.
    tabStrip_ = strip;
    // In a footer 480 wide, a strip narrower than 432 is added as it is; one of 432 or more
    // scrolls.
    if (stripWidth < size.width - SHEETS_WIDTH) {
        addChild(strip);
    } else {
        tabScroller_ = engine::ui::ScrollView::create(Size(size.width - SHEETS_WIDTH, fh));
        tabScroller_->setName("tabScroller");
        tabScroller_->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
        tabScroller_->setBounceEnabled(false);
        tabScroller_->setSwallowTouches(false);
        tabScroller_->setMinScale(1);
        tabScroller_->setMaxScale(1);
        tabScroller_->setInnerContainerSize(Size(stripWidth, fh));
        tabScroller_->addChild(strip);
        addChild(tabScroller_);
    }
    // An index without a tab leaves activeTab_ null and the tabs as they were set above.
    activate(active);

    engine::ui::Button* sheets =
        ScreenWidgets::textButton(SceneCommons::text("SceneSpreadSheet.button1"), 22 * s, Size(SHEETS_WIDTH, fh));
    sheets->setName("sheets");
    sheets->setTag(TAG_SHEETS);
    // Tinted blue, its picture and its title alike.
    sheets->setCascadeColorEnabled(true);
    sheets->setColor(engine::Color3B(64, 128, 255));
    sheets->setPosition(Vec2(size.width - SHEETS_WIDTH / 2, fh / 2));
    ScreenWidgets::bind(sheets, [this](engine::Ref*, TouchType type) {
        if (type == TouchType::ENDED && actions_.openSheetSelector) actions_.openSheetSelector();
    });
    addChild(sheets);
    return true;
}

// Changes the footer alone: showSheet is not called, so a caller that wants the sheet shown too
// has to see to that.
bool SheetTabFooter::activate(int index) {
    auto* tab = tabStrip_ ? dynamic_cast<engine::ui::Button*>(tabStrip_->getChildByTag(index)) : nullptr;
    if (!tab) return false;
    activateTab(tab);
    return true;
}

void SheetTabFooter::activateTab(engine::ui::Button* tab) {
    auto show = [](engine::ui::Button* b, bool active) {
        b->setEnabled(!active);
        b->setLocalZOrder(active ? 10 : 0);
        if (engine::Node* on = b->getChildByName("on")) on->setVisible(active);
        if (engine::Node* off = b->getChildByName("off")) off->setVisible(!active);
    };
    if (activeTab_ && activeTab_ != tab) show(activeTab_, false);
    activeTab_ = tab;
    show(tab, true);
}

void SheetTabFooter::centreActiveTab() {
    if (!tabScroller_ || !activeTab_ || !tabStrip_) return;
    const float zoom = tabScroller_->getZoomScale();
    // At zoom 1 the distance is taken 1.15 times: a tab 100 to the right of the middle asks for an
    // offset 115 further left, before the limits below.
    const float factor = zoom == 1.0f ? 1.15f : zoom;
    const Size view = tabScroller_->getViewSize();
    // The middle of the view in the strip's own coordinates, by way of world space, so the present
    // scroll position is already counted.
    const Vec2 centre =
        tabStrip_->convertToNodeSpace(tabScroller_->convertToWorldSpace(Vec2(view.width / 2, view.height / 2)));
    const Size tab = activeTab_->getContentSize();
    const Vec2 tabCentre = activeTab_->getPosition() + Vec2(tab.width / 2, tab.height / 2);
    Vec2 target = tabScroller_->getContentOffset() + (centre - tabCentre) * factor;
    const Vec2 low = tabScroller_->minContainerOffset();
    const Vec2 high = tabScroller_->maxContainerOffset();
    // std::clamp needs a lower limit that is not above the upper one, hence the min and max. The
    // limits stop the strip at its ends, so a first or last tab may stay off the middle.
    target.x = std::clamp(target.x, std::min(low.x, high.x), std::max(low.x, high.x));
    target.y = std::clamp(target.y, std::min(low.y, high.y), std::max(low.y, high.y));
    tabScroller_->setContentOffset(target, true);
}

void SheetTabFooter::touchTabCallback(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    auto* tab = dynamic_cast<engine::ui::Button*>(sender);
    if (!tab || tab == activeTab_) return;
    // Measured between the touch's start and end points: 9 units apart is still a tap, 10 is a
    // drag.
    if (tab->getTouchBeganPosition().distance(tab->getTouchEndPosition()) >= TAB_CLICK_SLOP) return;
    // The footer changes first, so activeTab_ is already the new tab when showSheet runs.
    activateTab(tab);
    if (actions_.showSheet) actions_.showSheet(tab->getTag(), false);
}

} // namespace btframework
