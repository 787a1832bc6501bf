/*
 * Fills a footer with three picture tabs and wires those that lead to another screen. createMenu
 * compares the screen's code with each row of TABS: a matching tab is drawn pressed and takes no
 * touches, the others get a listener with their slide direction settled in advance. A click
 * reaches onTabClicked, which has targetOf make the next scene and then replaces the running one.
 */
#include "screens/MainMenu.h"

#include <cstdlib>
#include <functional>
#include <string>

#include "core/DrawViewNativeInterface.h"
#include "core/ReturnCode.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/SceneNewData.h"
#include "screens/ScreenWidgets.h"

namespace btframework {

namespace {

using engine::Scene;

enum class Slide { LEFT, RIGHT };

struct Tab {
    const char* picture; // the name before "_0.png" / "_1.png"
    int tag;
    const char* key;
    // The data tab stands for two screens; a tab with one screen repeats its code.
    int selectedCodes[2];
};

// The tabs' tags.
constexpr int TAG_DATA_TAB = -1;
constexpr int TAG_NEW_DATA_TAB = -3;
constexpr int TAG_REPORT_TAB = -4;

// Rows are in screen order, as createMenu pairs row i with centres[i].
const Tab TABS[] = {
    {"folder", TAG_DATA_TAB, "scene.opendata", {RETURN_RECENT_DATA, RETURN_OPEN_DATA}},
    {"meter", TAG_NEW_DATA_TAB, "scene.newdata", {RETURN_NEW_DATA, RETURN_NEW_DATA}},
    {"xlsx", TAG_REPORT_TAB, "scene.xlsx", {RETURN_REPORT_MENU, RETURN_REPORT_MENU}},
};

// The picture button is drawn at its pictures' design size (160 x 96) and
// scaled by s, so the tabs stand side by side in the 160 s steps.
const engine::Size TAB_SIZE(160, 96);

Scene* targetOf(int tag) {
    switch (tag) {
    case TAG_DATA_TAB: return PendingScreens::make(PendingScreens::recentData);
    case TAG_NEW_DATA_TAB: return SceneNewData::create();
    default: return PendingScreens::make(PendingScreens::xlsxMenu);
    }
}

// The codes are negative, so their sizes are compared. From code -1 the new-data tab slides in
// from the right, as 1 < 3; from -5 it comes from the left. The data tab is the leftmost, so its
// screen comes from the left.
Slide slideOf(int tag, int code) {
    switch (tag) {
    case TAG_DATA_TAB: return Slide::LEFT;
    case TAG_NEW_DATA_TAB: return std::abs(code) < -RETURN_NEW_DATA ? Slide::RIGHT : Slide::LEFT;
    default: return std::abs(code) < -RETURN_REPORT_MENU ? Slide::RIGHT : Slide::LEFT;
    }
}

void onTabClicked(const Tab& tab, Slide slide) {
    DrawViewNativeInterface::log(std::string(tab.key) + " click");
    Scene* next = targetOf(tab.tag);
    if (!next) {
        PendingScreens::notAvailable();
        return;
    }
    if (slide == Slide::LEFT) {
        SceneCommons::replaceWithSlideInLeft(next, 0.1f);
    } else {
        SceneCommons::replaceWithSlideInRight(next, 0.1f);
    }
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(SceneCommons::EVENT_MENU_SELECTED);
}

} // namespace

engine::LayerColor* MainMenu::createMenu(engine::LayerColor* footer, const engine::Size& size, const engine::Vec2&,
                                         float s, int code) {
    if (!footer) return nullptr;
    // The middles of the 160 steps before scaling: with s = 0.5 the tabs stand at 40, 120 and 200.
    const float centres[] = {80, 240, 400};
    for (int i = 0; i < 3; ++i) {
        const Tab& tab = TABS[i];
        const bool selected = code == tab.selectedCodes[0] || code == tab.selectedCodes[1];
        const std::string base = tab.picture;
        engine::ui::Button* button =
            engine::ui::Button::create(base + (selected ? "_1.png" : "_0.png"), base + "_1.png");
        button->setScale(s);
        button->setContentSize(TAB_SIZE);
        button->setPosition(engine::Vec2(centres[i] * s, size.height / 2));
        button->setTag(tab.tag);
        if (!selected) {
            const Slide slide = slideOf(tab.tag, code);
            // The reference to tab stays valid after this method returns because TABS has static
            // storage; slide is a local and is captured by value.
            button->addClickEventListener([&tab, slide](engine::Ref*) { onTabClicked(tab, slide); });
        } else {
            button->setTouchEnabled(false);
        }
        footer->addChild(button);
        if (!selected)
            ScreenWidgets::bottomCaption(button, SceneCommons::text(tab.key), 20, button->getContentSize().width / 2);
    }
    return footer;
}

} // namespace btframework
