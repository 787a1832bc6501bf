/*
 * Shows the newest data sets as touchable rows and leads on to a data set or to the open-data
 * screen. The areas come first; buildRows then fetches the list into recentList_ and fills the
 * contents area from the main-thread queue. Touches of rows, plates and the two header buttons all
 * end in touchButtonCallback, which tells them apart by tag: negative tags are fixed controls,
 * others are indexes into recentList_. The order of recentList_ must therefore stay unchanged
 * while its rows are on screen. A rebuild replaces the whole screen instead of refreshing the list
 * in place.
 */
#include "screens/SceneRecentData.h"

#include <memory>
#include <new>

#include "core/BTData.h"
#include "core/BTDataManager.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Scheduler.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "screens/MainMenu.h"
#include "screens/SceneCommons.h"
#include "screens/SceneOpenData.h"
#include "screens/ScreenWidgets.h"
#include "widgets/DialogKit.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

SceneRecentData* SceneRecentData::create() { return engine::createAutoreleased<SceneRecentData>(); }

SceneRecentData::~SceneRecentData() { recentList_.clear(); }

bool SceneRecentData::init() {
    if (!Scene::init()) return false;
    ScreenWidgets::drawAreas(this);
    handlingRotate();
    return true;
}

void SceneRecentData::drawContents(Size& size, Vec2& centre, float s) {
    engine::LayerColor* contents = SceneCommons::createArea(SceneCommons::CONTENTS_COLOUR, size, centre);
    addChild(contents);
    // The rows come at the next frame. The queued builder holds the screen
    // and its contents, so a screen replaced in the meantime is still alive
    // when it is touched; the holds go with the builder, also when the queue
    // is dropped without running it.
    const auto hold = [](engine::Ref* ref) {
        // The deleter releases instead of deleting, so this retain is matched by exactly one
        // release. Copies of the queued lambda share the one count and do not add holds.
        ref->retain();
        return std::shared_ptr<engine::Ref>(ref, [](engine::Ref* held) { held->release(); });
    };
    // The body uses the bare this and contents; screen and layer are captured only to keep those
    // two pointers valid until the builder is gone.
    engine::Director::getInstance()->getScheduler()->runOnMainThread(
        [this, contents, s, screen = hold(this), layer = hold(contents)] { buildRows(contents, s); });
}

void SceneRecentData::buildRows(engine::LayerColor* contents, float s) {
    const Size size = contents->getContentSize();
    recentList_ = BTDataManager::getInstance(false)->getRecentDataList(RECENT_COUNT);
    if (recentList_.empty()) {
        if (engine::Label* none = ScreenWidgets::label(SceneCommons::text("scene.nodeta"), SceneCommons::BODY_FONT,
                                                       22 * s, engine::Color3B::black())) {
            none->setAnchorPoint(Vec2(0, 0.5f));
            none->setPosition(Vec2(8, size.height - 24 * s));
            contents->addChild(none);
        }
        return;
    }
    listView = engine::ui::ListView::create();
    listView->setContentSize(size);
    listView->setPosition(Vec2(0, 0));
    listView->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    listView->setBounceEnabled(true);
    const ScreenWidgets::Handler handler = [this](engine::Ref* sender, TouchType type) {
        touchButtonCallback(sender, type);
    };
    // The tag is the index in the list, not the position on screen. If entry 1 of three gives no
    // row, the others keep tags 0 and 2 and still open the right data sets.
    for (std::size_t i = 0; i < recentList_.size(); ++i) {
        engine::ui::Button* row = SceneCommons::createBTDataListViewRow(recentList_[i], "plate_b.png", size);
        if (!row) continue;
        row->setTag(static_cast<int>(i));
        ScreenWidgets::bind(row, handler);
        if (auto* plate = row->getChildByTagAs<engine::ui::Button>(TAG_PLATE)) {
            // Here the plate answers on its own: it leads to its model's list.
            plate->setTouchEnabled(true);
            ScreenWidgets::bind(plate, handler);
        }
        listView->pushBackCustomItem(row);
    }
    contents->addChild(listView);
}

void SceneRecentData::drawHeader(Size& size, Vec2& centre, float s) {
    engine::LayerColor* header = SceneCommons::createArea(SceneCommons::BAR_COLOUR, size, centre);
    SceneCommons::addHeaderTitle(header, SceneCommons::text("scene.recentdata"), s);
    // addHeaderButton reports the touch type as an int, so it is cast back before it reaches the
    // shared callback.
    const auto handler = [this](engine::Ref* sender, int type) {
        touchButtonCallback(sender, static_cast<TouchType>(type));
    };
    engine::ui::Button* arrow =
        SceneCommons::addHeaderButton(header, "next_0.png", "next_1.png", TAG_ALL_DATA, s, handler);

    const std::string allData = SceneCommons::text("scene.alldata");
    // The text's width and the button frame's insets.
    const float width =
        ScreenWidgets::textWidth(allData, SceneCommons::TITLE_FONT, 22 * s) + 2 * DialogKit::BUTTON_TEXT_INSET;
    engine::ui::Button* all = ScreenWidgets::textButton(allData, 22 * s, Size(width, 48 * s));
    const float arrowWidth = arrow->getContentSize().width;
    all->setAnchorPoint(Vec2(1, 0.5f));
    // The right edge of the text button sits left of the arrow with a gap of 2 units, both scaled:
    // an arrow width of 40 and s = 1.5 put it (40 + 2) * 1.5 = 63 from the right.
    all->setPosition(Vec2(size.width - (arrowWidth + 2) * s, 24 * s));
    all->setTag(TAG_ALL_DATA);
    ScreenWidgets::bind(all, [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
    header->addChild(all);

    addChild(header);
    SceneCommons::addHeaderShadow(this, size, centre);
}

void SceneRecentData::drawFooter(Size& size, Vec2& centre, float s) {
    engine::LayerColor* footer = SceneCommons::createArea(SceneCommons::BAR_COLOUR, size, centre);
    MainMenu::createMenu(footer, size, centre, s, CODE);
    SceneCommons::listen(footer, SceneCommons::EVENT_MENU_SELECTED, [](engine::EventCustom*) {});
    addChild(footer);
    SceneCommons::addFooterShadow(this, size, centre);
}

void SceneRecentData::handlingRotate() {
    // Both callbacks drop the listener before rebuild. The removal goes by event name, not by
    // screen, and create() starts the new screen's own watch in init, so removing afterwards could
    // hit that one too.
    rotation_.start(
        this,
        [this] {
            unscheduleAllCallbacks();
            unhandlingRotate();
            rebuild();
        },
        [this] {
            unhandlingRotate();
            rebuild();
        });
}

void SceneRecentData::unhandlingRotate() { SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED); }

void SceneRecentData::rebuild() { SceneCommons::replaceScene(create()); }

void SceneRecentData::touchButtonCallback(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    const int tag = SceneCommons::tagOf(sender);
    if (tag == TAG_ALL_DATA) {
        unhandlingRotate();
        SceneCommons::replaceWithSlideInRight(SceneOpenData::create(""), 0.1f);
        return;
    }
    if (tag == TAG_PLATE) {
        auto* plate = dynamic_cast<engine::ui::Button*>(sender);
        if (!plate) return;
        // The plate's title serves as the list key. Titles for drawings and reports come from the
        // text table, so they are turned into the fixed keys "drawing" and "report"; a title such
        // as "Q103" is passed on as it is.
        std::string key = plate->getTitleText();
        if (key == SceneCommons::text("scene.recent.platename")) {
            key = "drawing";
        } else if (key == SceneCommons::text("scene.recent.platename.report")) {
            key = "report";
        }
        unhandlingRotate();
        SceneCommons::replaceWithSlideInRight(SceneOpenData::create(key), 0.1f);
        return;
    }
    // Row tags run from 0 to the list size less one, 0 to 29 for a full list; other tags are
    // ignored before the list is indexed.
    if (tag < 0 || static_cast<std::size_t>(tag) >= recentList_.size()) return;
    BTData* data = recentList_[static_cast<std::size_t>(tag)];
    if (data->isMrv2()) {
        SceneCommons::openOtherAppsForRow(dynamic_cast<engine::Node*>(sender), data);
        return;
    }
    openData(data);
}

void SceneRecentData::openData(BTData* data) {
    // The callback gives the helper a means to start the rotation watch of this screen again.
    SceneCommons::openData(this, data, CODE, [this] { handlingRotate(); });
}

} // namespace btframework
