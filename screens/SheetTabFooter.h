#pragma once
// The sheet screen's footer when its template has two sheets or more: one
// tab per sheet in a strip ("tabs"), and at the right the sheets button
// (tag -160) that opens the sheet selector. A strip wider than the footer
// less 48 scrolls in "tabScroller". Tabs overlap by TAB_OVERLAP; the active
// tab is disabled, in front and shows its "on" label. A tab touch that
// moved TAB_CLICK_SLOP or farther is a drag of the strip, not a tap.

#include <string>
#include <vector>

#include "engine/LayerColor.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "screens/SheetActions.h"

namespace engine {
class Node;
namespace ui {
class Button;
class ScrollView;
} // namespace ui
} // namespace engine

namespace btframework {

class SheetTabFooter : public engine::LayerColor {
public:
    static constexpr const char* NAME = "footer";
    static constexpr int TAG_SHEETS = -160;
    static constexpr float TAB_OVERLAP = 6;
    static constexpr float TAB_CLICK_SLOP = 10;

    // The footer of size at origin, tab active made the active one.
    static SheetTabFooter* create(const SheetActions& actions, const std::vector<std::string>& sheetNames, int active,
                                  const engine::Size& size, const engine::Vec2& origin, float s);

    using engine::LayerColor::init;
    virtual bool init(const SheetActions& actions, const std::vector<std::string>& sheetNames, int active,
                      const engine::Size& size, const engine::Vec2& origin, float s);

    // Makes tab index the active one; false when there is no such tab.
    bool activate(int index);
    // Scrolls the strip so that the active tab stands in its middle (no
    // scroller: nothing).
    void centreActiveTab();

    // The scroll view when the tabs need scrolling (null otherwise); the active tab.
    engine::ui::ScrollView* getTabScroller() const { return tabScroller_; }
    engine::ui::Button* getActiveTab() const { return activeTab_; }

private:
    void activateTab(engine::ui::Button* tab);
    void touchTabCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    SheetActions actions_;
    engine::Node* tabStrip_ = nullptr;
    engine::ui::ScrollView* tabScroller_ = nullptr;
    engine::ui::Button* activeTab_ = nullptr;
};

} // namespace btframework
