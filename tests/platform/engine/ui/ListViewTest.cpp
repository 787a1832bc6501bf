#include "engine/ui/ListView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/render/KeptSubtree.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "platform/engine/ui/UiFixture.h"
#include "support/RenderedFrame.h"

using engine::Size;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::Layout;
using engine::ui::ListView;
using engine::ui::Widget;

namespace enginetest {
namespace {

class ListViewTest : public UiFixture {
protected:
    // A 200 x 300 list at (0, 0) of the scene.
    ListView* makeList() {
        ListView* list = ListView::create();
        list->setContentSize(Size(200, 300));
        scene->addChild(list);
        return list;
    }
    static Layout* row(float height, int tag = -1) {
        Layout* r = Layout::create();
        r->setContentSize(Size(200, height));
        r->setTag(tag);
        return r;
    }
    // Lower edge of an item in the view (world y, the list being at the origin).
    static float bottomInView(ListView* list, Widget* item) {
        return item->convertToWorldSpace(Vec2()).y - list->convertToWorldSpace(Vec2()).y;
    }
};

TEST_F(ListViewTest, ItemsStandTopToBottomWithMarginAndKeepTheTopWhenInsertedAtZero) {
    ListView* list = makeList();
    list->setItemsMargin(5);
    Layout* a = row(40);
    Layout* b = row(60);
    list->pushBackCustomItem(a);
    list->pushBackCustomItem(b);
    // Shorter than the view: the first item's top is the view's top.
    EXPECT_FLOAT_EQ(bottomInView(list, a), 260);
    EXPECT_FLOAT_EQ(bottomInView(list, b), 195);

    // Newest on top: insert at 0 shifts the others down; the top stays.
    for (int i = 0; i < 5; ++i) list->insertCustomItem(row(50, i), 0);
    EXPECT_EQ(list->getItemCount(), 7u);
    EXPECT_EQ(list->getItem(0)->getTag(), 4);
    EXPECT_FLOAT_EQ(bottomInView(list, list->getItem(0)), 250);
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 5 * 50 + 40 + 60 + 6 * 5);
    EXPECT_EQ(list->getIndex(a), 5);

    list->removeItem(5);
    EXPECT_EQ(list->getIndex(a), -1);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(list->getItem(5), b);
    EXPECT_EQ(list->getItem(99), nullptr);
    list->removeItem(99); // ignored
    EXPECT_EQ(list->getItemCount(), 6u);

    list->removeAllItems();
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(b->getParent(), nullptr);
}

TEST_F(ListViewTest, ItemsInsertedOneByOneStandWhereAFullLayoutPutsThem) {
    // Insertions on top, at the end and in between, in a list shorter and
    // then taller than the view, scrolled and not, anchors centred or not.
    const struct {
        const char* name;
        float margin;
        bool scrolled;
    } cases[] = {{"no margin", 0, false}, {"margin", 5, false}, {"scrolled", 3, true}};
    for (const auto& c : cases) {
        ListView* list = makeList();
        list->setItemsMargin(c.margin);
        const std::size_t at[] = {0, 0, 1, 99, 0, 2, 99, 0, 0, 3, 0, 99};
        for (std::size_t i = 0; i < std::size(at); ++i) {
            Layout* r = row(30 + float(i % 3) * 10);
            if (i % 2) r->setAnchorPoint(Vec2(0.5f, 0.5f));
            if (i == 6 && c.scrolled) list->setContentOffset(list->getContentOffset() + Vec2(0, 40));
            list->insertCustomItem(r, at[i]);
            std::vector<Vec2> placed;
            for (Widget* item : list->getItems()) placed.push_back(item->getPosition());
            const Vec2 offset = list->getContentOffset();
            const float height = list->getInnerContainerSize().height;
            list->forceDoLayout();
            EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, height) << c.name << " insertion " << i;
            EXPECT_FLOAT_EQ(list->getContentOffset().y, offset.y) << c.name << " insertion " << i;
            for (std::size_t k = 0; k < placed.size(); ++k) {
                EXPECT_FLOAT_EQ(list->getItem(k)->getPosition().x, placed[k].x) << c.name << " insertion " << i;
                EXPECT_FLOAT_EQ(list->getItem(k)->getPosition().y, placed[k].y) << c.name << " insertion " << i;
            }
        }
        list->removeFromParent();
    }
}

TEST_F(ListViewTest, ItemResizedAfterAddingIsLaidOutByTheNextFrame) {
    ListView* list = makeList();
    Layout* a = row(40);
    Layout* b = row(40);
    list->pushBackCustomItem(a);
    list->pushBackCustomItem(b);
    a->setContentSize(Size(200, 100));
    frames(1, 1.0f / 60);
    EXPECT_FLOAT_EQ(bottomInView(list, b), 300 - 100 - 40);
}

TEST_F(ListViewTest, ItemResizedAfterQuietFramesIsLaidOutByTheNextFrame) {
    const struct {
        const char* change;
        void (*apply)(Widget*);
        float height; // of the first row afterwards
    } cases[] = {
        {"content size", [](Widget* w) { w->setContentSize(Size(200, 100)); }, 100},
        {"y scale", [](Widget* w) { w->setScaleY(2); }, 80},
        {"both scales", [](Widget* w) { w->setScale(0.5f); }, 20},
    };
    for (const auto& c : cases) {
        ListView* list = makeList();
        std::vector<Layout*> rows;
        for (int i = 0; i < 20; ++i) {
            rows.push_back(row(40));
            list->pushBackCustomItem(rows.back());
        }
        frames(2, 1.0f / 60);
        c.apply(rows[0]);
        frames(1, 1.0f / 60);
        EXPECT_FLOAT_EQ(bottomInView(list, rows[1]), 300 - c.height - 40) << c.change;
        list->removeFromParent();
    }
}

TEST_F(ListViewTest, ScrollToItemPutsTheAnchorAtTheRatioOfTheViewWithinBounds) {
    ListView* list = makeList();
    for (int i = 0; i < 10; ++i) list->pushBackCustomItem(row(60, i)); // 600 high, offsets -300..0
    struct Case {
        const char* name;
        std::size_t index;
        Vec2 ratio, anchor;
        float offsetY;
    };
    const std::vector<Case> cases = {
        // Item 5 spans 240..300 of the container; its centre (270) to the view's centre (150).
        {"centre of item 5 at the centre", 5, {0.5f, 0.5f}, {0.5f, 0.5f}, 150 - 270},
        // Item 0's centre would need an offset above the top bound: clamped.
        {"first item clamped at the top", 0, {0.5f, 0.5f}, {0.5f, 0.5f}, -300},
        // The lower-left of the last item meets the lower-left of the view.
        {"last item at the bottom", 9, {0, 0}, {0, 0}, 0},
        {"item 7 lower left at the bottom", 7, {0, 0}, {0, 0}, -120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->jumpToItem(c.index, c.ratio, c.anchor);
        EXPECT_FLOAT_EQ(list->getContentOffset().y, std::max(-300.0f, std::min(0.0f, c.offsetY)));
    }

    // Animated: on its way after one frame, there after the scroll time.
    list->jumpToTop();
    list->scrollToItem(5, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), 0.5f);
    frames(1, 0.1f);
    EXPECT_GT(list->getContentOffset().y, -300);
    EXPECT_LT(list->getContentOffset().y, -120);
    frames(5, 0.1f);
    EXPECT_FLOAT_EQ(list->getContentOffset().y, -120);
}

TEST_F(ListViewTest, DragOnAButtonInARowScrollsTheListAndCancelsTheButton) {
    ListView* list = makeList();
    list->setBounceEnabled(false);
    std::vector<Type> events;
    Button* second = nullptr;
    for (int i = 0; i < 10; ++i) {
        Layout* r = row(60, i);
        Button* b = Button::create(picture("row.png", 200, 60));
        b->setPosition(Vec2(100, 30));
        r->addChild(b);
        if (i == 1) second = b; // row 1 is at view y 180..240
        list->pushBackCustomItem(r);
    }
    record(second, events);
    ASSERT_FLOAT_EQ(list->getContentOffset().y, -300);

    // A tap with a wobble below the threshold presses the button.
    const Vec2 centre = second->convertToWorldSpace(Vec2(100, 30));
    down(centre);
    move(centre + Vec2(0, 4));
    up(centre + Vec2(0, 4));
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::MOVED, Type::ENDED}));
    EXPECT_FLOAT_EQ(list->getContentOffset().y, -300);

    // Dragging up by 100 shows the content 100 further down.
    events.clear();
    drag(Vec2(100, 200), Vec2(100, 300));
    EXPECT_FLOAT_EQ(list->getContentOffset().y, -200);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), Type::BEGAN);
    EXPECT_EQ(events.back(), Type::CANCELED);
    EXPECT_EQ(std::count(events.begin(), events.end(), Type::ENDED), 0);

    // Bounce off: dragging far past the end stops at the last item.
    drag(Vec2(100, 50), Vec2(100, 790), 20);
    EXPECT_FLOAT_EQ(list->getContentOffset().y, 0);
}

TEST_F(ListViewTest, WithBounceTheContentSlidesBackAfterBeingPulledPastTheTop) {
    ListView* list = makeList();
    list->setBounceEnabled(true);
    for (int i = 0; i < 10; ++i) list->pushBackCustomItem(row(60, i));
    drag(Vec2(100, 250), Vec2(100, 100)); // pull down at the top
    EXPECT_LT(list->getContentOffset().y, -300);
    frames(20, 0.05f);
    EXPECT_FLOAT_EQ(list->getContentOffset().y, -300);
}

TEST_F(ListViewTest, RowsScrolledOutOfTheViewTakeNoTouch) {
    ListView* list = makeList();
    list->setPosition(Vec2(0, 100)); // view spans y 100..400
    std::vector<Type> events;
    for (int i = 0; i < 10; ++i) {
        Button* b = Button::create(picture("row2.png", 200, 60));
        if (i == 5) record(b, events); // below the view: world y 40..100
        list->pushBackCustomItem(b);
    }
    down(Vec2(100, 70));
    up(Vec2(100, 70));
    EXPECT_TRUE(events.empty());
}

// A touch on a long list goes only to the rows about its view (those
// drawing takes), in the order every listener would be asked in, between
// the listeners in front of the list and the list's own; rows added meanwhile
// and the list going away in the middle of a dispatch are followed.
TEST_F(ListViewTest, ATouchOnALongListAsksOnlyTheRowsAboutItsViewInOrder) {
    std::vector<std::string> log;
    auto listen = [&](engine::Node* node, const std::string& name, std::function<void()> then = {}) {
        auto* l = engine::EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&log, name, then](engine::Touch*, engine::Event*) {
            log.push_back(name);
            if (then) then();
            return false;
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    };
    engine::Node* behind = engine::Node::create();
    scene->addChild(behind);
    listen(behind, "behind");
    ListView* list = makeList();
    list->setPosition(Vec2(0, 100)); // view spans y 100..400
    engine::Node* front = engine::Node::create();
    scene->addChild(front);
    bool dropList = false;
    listen(front, "front", [&] {
        if (dropList) list->removeFromParentAndCleanup(true);
    });
    int ended = -1, rows = 0;
    // Newest on top, as the record list builds them: each row a widget
    // that lets the touch through and a child listening on its own.
    auto addRows = [&](int count) {
        for (int i = 0; i < count; ++i, ++rows) {
            Layout* r = row(30, rows);
            r->setTouchEnabled(true);
            r->setSwallowTouches(false);
            r->addTouchEventListener([&ended, r](engine::Ref*, Type t) {
                if (t == Type::ENDED) ended = r->getTag();
            });
            engine::Node* part = engine::Node::create();
            r->addChild(part);
            listen(part, std::to_string(rows));
            list->insertCustomItem(r, 0);
        }
    };
    // The rows asked: in order (newest first), every row in view among them, and few.
    auto expectAsked = [&](int newest, const char* when) {
        ASSERT_GE(log.size(), 2u) << when;
        EXPECT_EQ(log.front(), "front") << when;
        std::vector<int> asked; // the list itself takes the touch: nothing behind it is asked
        for (std::size_t i = 1; i < log.size(); ++i) asked.push_back(std::stoi(log[i]));
        EXPECT_TRUE(std::is_sorted(asked.rbegin(), asked.rend())) << when;
        for (int r = newest; r > newest - 10; --r)
            EXPECT_NE(std::find(asked.begin(), asked.end(), r), asked.end()) << when << ": row " << r << " in view";
        EXPECT_LE(asked.size(), 20u) << when;
    };

    addRows(1000);
    down(Vec2(100, 385)); // the top row
    up(Vec2(100, 385));
    expectAsked(999, "a long list");
    EXPECT_EQ(ended, 999);

    log.clear();
    addRows(10); // on top: the view shows them
    down(Vec2(100, 385));
    up(Vec2(100, 385));
    expectAsked(1009, "rows added");
    EXPECT_EQ(ended, 1009);

    log.clear();
    dropList = true;
    down(Vec2(100, 385));
    EXPECT_EQ(log, (std::vector<std::string>{"front", "behind"})) << "the list went in the middle of the touch";
    up(Vec2(100, 385));
}

// Contents on demand: every item in the view is filled, the filled items stay
// few however long the list, and a small back-and-forth move builds and
// releases nothing.
TEST_F(ListViewTest, ItemContentsAreBuiltAboutTheViewAndReleasedFarFromIt) {
    ListView* list = makeList(); // 300 high, rows of 50: 6 in view
    std::vector<Widget*> rows;
    for (int i = 0; i < 200; ++i) {
        rows.push_back(row(50, i));
        list->pushBackCustomItem(rows.back());
    }
    int builds = 0, releases = 0;
    std::vector<int> filled(rows.size(), 0);
    list->setItemContentsCallback([&](Widget* item, bool wanted) {
        int& f = filled.at(static_cast<std::size_t>(item->getTag()));
        EXPECT_EQ(f, wanted ? 0 : 1) << "built once, released once";
        f = wanted ? 1 : 0;
        ++(wanted ? builds : releases);
    });
    auto checkView = [&] {
        list->updateItemContents();
        for (Widget* r : rows) {
            const float bottom = bottomInView(list, r);
            if (bottom < 300 && bottom + 50 > 0) {
                ASSERT_TRUE(list->isItemFilled(r)) << "row " << r->getTag() << " in view";
                ASSERT_EQ(filled.at(static_cast<std::size_t>(r->getTag())), 1);
            }
        }
        // The view and 1.5 views either side of it at most.
        ASSERT_LE(list->getFilledItemCount(), 4u * 6u + 2u);
        ASSERT_EQ(list->getFilledItemCount(), static_cast<std::size_t>(builds - releases));
    };
    checkView();
    EXPECT_FALSE(list->isItemFilled(rows.back()));

    // Down the whole list and back, 20 units at a time.
    const float top = list->getContentOffset().y;
    const float bottom = list->maxContainerOffset().y;
    for (float y = top; y <= bottom; y += 20) {
        list->setContentOffset(Vec2(0, y));
        checkView();
    }
    EXPECT_TRUE(list->isItemFilled(rows.back()));
    EXPECT_FALSE(list->isItemFilled(rows.front()));
    for (float y = bottom; y >= top; y -= 20) {
        list->setContentOffset(Vec2(0, y));
        checkView();
    }
    EXPECT_TRUE(list->isItemFilled(rows.front()));

    // A finger moving back and forth by a row.
    for (const float dy : {-60.0f, 60.0f}) {
        list->setContentOffset(Vec2(0, top + 2000 + dy));
        list->updateItemContents();
    }
    const int settledBuilds = builds, settledReleases = releases;
    for (int i = 0; i < 10; ++i) {
        list->setContentOffset(Vec2(0, top + 2000 + (i % 2 ? 60.0f : -60.0f)));
        checkView();
    }
    EXPECT_EQ(builds, settledBuilds);
    EXPECT_EQ(releases, settledReleases);

    // A removed item gives its contents back; an item inserted into the view is filled.
    list->jumpToBottom();
    list->updateItemContents();
    ASSERT_TRUE(list->isItemFilled(rows.back()));
    list->removeLastItem();
    rows.pop_back();
    EXPECT_EQ(filled.at(199), 0);
    checkView();
    list->jumpToTop();
    Widget* fresh = row(50, 199);
    rows.insert(rows.begin(), fresh);
    list->insertCustomItem(fresh, 0);
    checkView();
    EXPECT_TRUE(list->isItemFilled(fresh));

    // Many items put on top at once are filled once, where they end: only
    // those about the view.
    const int buildsBefore = builds;
    filled.resize(300, 0);
    for (int i = 200; i < 300; ++i) {
        rows.insert(rows.begin(), row(50, i));
        list->insertCustomItem(rows.front(), 0);
    }
    checkView();
    EXPECT_LE(builds - buildsBefore, 12);
    EXPECT_FALSE(list->isItemFilled(rows[150]));
}

// Rows scrolling as kept pictures, on their own or inside a kept picture of
// the screen around them: at rest they show what drawing the same list
// directly shows; while moving they are laid at the nearest whole pixels.
// Rows filled, changed and inserted while scrolling show as they are.
TEST_F(ListViewTest, RowsKeptWhileScrollingDrawAsTheSameListDrawnDirectly) {
    constexpr int W = 200, H = 150;
    struct Built {
        engine::Node* screen;
        ListView* list;
    };
    auto addRow = [](ListView* list, int i, std::size_t at) {
        Layout* r = row(30, i);
        r->addChild(engine::LayerColor::create(
            engine::Color4B(uint8_t(40 + 5 * (i % 30)), 90, uint8_t(200 - 4 * (i % 40)), 255), W - 10, 28));
        list->insertCustomItem(r, at);
    };
    auto build = [&](bool kept, bool nested) {
        engine::Node* screen = engine::Node::create();
        screen->setContentSize(Size(W, H));
        screen->setUsesKeptSubtree(nested);
        screen->addChild(engine::LayerColor::create(engine::Color4B(10, 20, 30, 255), W, H));
        ListView* list = ListView::create();
        list->setContentSize(Size(W, H - 20));
        list->setPosition(Vec2(0, 10));
        for (int i = 0; i < 60; ++i) addRow(list, i, std::size_t(i));
        list->setItemContentsCallback([](Widget* item, bool wanted) {
            if (!wanted) {
                item->removeChildByName("text");
                return;
            }
            engine::Label* label =
                engine::Label::createWithTTF("row " + std::to_string(item->getTag()), "fonts/mplus-1c-regular.ttf", 14);
            label->setPosition(Vec2(60.5f, 15.25f));
            label->setName("text");
            item->addChild(label);
        });
        list->setItemsUseKeptSubtrees(kept);
        screen->addChild(list);
        screen->retain();
        return Built{screen, list};
    };
    testsupport::RenderedFrame a(W, H), b(W, H);
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "inside a kept screen" : "on its own");
        Built kept = build(true, nested);
        Built direct = build(false, false);
        const float top = kept.list->getContentOffset().y;
        ASSERT_EQ(top, direct.list->getContentOffset().y);
        // frames: how often the kept list is drawn there; the last is compared.
        struct Step {
            float offset, drawnAt;
            int frames;
            const char* change;
        };
        // Moving from rest at a fraction, the rows keep that phase, those
        // coming into view too: they are laid whole pixels from there.
        const Step steps[] = {
            {0, 0, 1, ""},
            {0, 0, 3, ""},
            {12, 12, 1, ""},          // whole pixels
            {40.25f, 40, 1, ""},      // fractions laid at whole pixels
            {71.75f, 72, 1, "text"},  // a row's text changes while moving
            {95.5f, 95.5f, 3, ""},    // at rest at a fraction
            {150.25f, 150.5f, 1, ""}, // rows filled as they come into view
            {700.75f, 700.5f, 1, ""}, // far: rows released and filled again
            {700.75f, 700.75f, 3, ""},
            {640.5f, 640.75f, 1, "insert"}, // a new top row while scrolled
            {610, 609.75f, 1, ""},
            {610, 610, 3, "text"},
            {0, 0, 3, ""},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.offset);
            for (ListView* list : {kept.list, direct.list}) {
                if (std::string(step.change) == "text") {
                    const std::size_t inserted = list->getItemCount() > 60 ? 1 : 0;
                    Widget* shown = list->getItem(std::size_t(step.offset / 30) + 1 + inserted);
                    if (auto* label = dynamic_cast<engine::Label*>(shown->getChildByName("text")))
                        label->setString("changed " + std::to_string(step.offset));
                } else if (std::string(step.change) == "insert") {
                    addRow(list, 99, 0);
                }
            }
            const float base = kept.list->getItemCount() > 60 ? top - 30 : top;
            kept.list->setContentOffset(Vec2(0, base + step.offset));
            for (int i = 0; i < step.frames; ++i) a.render(kept.screen);
            direct.list->setContentOffset(Vec2(0, base + step.drawnAt));
            b.render(direct.screen);
            EXPECT_TRUE(a.sameAs(b));
        }
        EXPECT_NE(kept.list->getItem(1)->getKeptSubtree(), nullptr);
        EXPECT_EQ(kept.list->getItem(59)->getKeptSubtree(), nullptr) << "a row far off keeps no picture";
        kept.screen->release();
        direct.screen->release();
    }
}

// A row added while the list rests, inside a kept picture of the screen that
// is copied as long as nothing it describes changes: painted where it stands
// at once, as the list drawn directly shows it (a new record's row).
TEST_F(ListViewTest, ARowAddedWhileTheListRestsInsideAKeptScreenShowsWhereItStands) {
    constexpr int W = 200, H = 150;
    auto build = [&](bool kept) {
        engine::Node* screen = engine::Node::create();
        screen->setContentSize(Size(W, H));
        screen->setUsesKeptSubtree(kept);
        screen->addChild(engine::LayerColor::create(engine::Color4B(10, 20, 30, 255), W, H));
        ListView* list = ListView::create();
        list->setContentSize(Size(W, H - 20));
        list->setPosition(Vec2(0, 10.5f));
        list->setItemsUseKeptSubtrees(kept);
        screen->addChild(list);
        screen->retain();
        return std::make_pair(screen, list);
    };
    auto addRow = [](ListView* list, int i) {
        Layout* r = row(30.25f, i);
        r->addChild(engine::LayerColor::create(engine::Color4B(uint8_t(60 + 20 * i), 90, 200, 255), W - 10.5f, 28.5f));
        engine::Label* label =
            engine::Label::createWithTTF("row " + std::to_string(i), "fonts/mplus-1c-regular.ttf", 14);
        label->setPosition(Vec2(60.5f, 15.25f));
        r->addChild(label);
        list->insertCustomItem(r, 0);
    };
    const auto [keptScreen, kept] = build(true);
    const auto [directScreen, direct] = build(false);
    testsupport::RenderedFrame a(W, H), b(W, H);
    for (int i = 0; i < 2; ++i) {
        for (ListView* list : {kept, direct}) addRow(list, i);
        for (int frame = 0; frame < 4; ++frame) a.render(keptScreen);
        b.render(directScreen);
        EXPECT_TRUE(a.sameAs(b)) << "after row " << i;
    }
    keptScreen->release();
    directScreen->release();
}

} // namespace
} // namespace enginetest
