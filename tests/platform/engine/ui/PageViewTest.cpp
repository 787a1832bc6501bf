/*
 * Checks a PageView by driving it with touches and direct calls, and by comparing rendered frames.
 * The first three tests share one fixture setup, which puts the view into the running scene and
 * collects the turn events it reports. The last two build the same tree twice, with and without
 * kept subtrees, give both an offset, render both and expect equal frames. Their trees never enter
 * the scene, so those tests hold and release the roots themselves.
 */
#include "engine/ui/PageView.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/render/PictureBudget.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "platform/engine/ui/UiFixture.h"
#include "support/RenderedFrame.h"

using engine::Size;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::Layout;
using engine::ui::PageView;

namespace enginetest {
namespace {

class PageViewTest : public UiFixture {
protected:
    // A 300 x 200 page view at (0, 100) holding pages tagged 2, 1, 0 (each
    // inserted at index 0, newest first), reporting its turns.
    PageView* makePages() {
        PageView* pages = PageView::create();
        pages->setContentSize(Size(300, 200));
        pages->setPosition(Vec2(0, 100));
        for (int i = 0; i < 3; ++i) {
            Layout* page = Layout::create();
            page->setContentSize(Size(300, 200));
            page->setTag(i);
            pages->insertPage(page, 0);
        }
        // Added after the pages are in, so turns holds only what is reported once the view is
        // filled.
        pages->addEventListener([this](engine::Ref*, PageView::EventType e) { turns.push_back(e); });
        scene->addChild(pages);
        return pages;
    }
    // Since each page goes in at index 0, the tag is 2 minus the index: index 0 shows tag 2, index
    // 2 shows tag 0. It needs at least one page, because the index of an emptied view is -1 and
    // the cast would turn that into a huge number.
    long shownTag(PageView* pages) { return pages->getPage(std::size_t(pages->getCurrentPageIndex()))->getTag(); }

    std::vector<PageView::EventType> turns;
};

TEST_F(PageViewTest, SwipesTurnOnePageAndReportTurning) {
    PageView* pages = makePages();
    ASSERT_EQ(pages->getPageCount(), 3u);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(shownTag(pages), 2);

    struct Case {
        const char* name;
        float fromX, toX;
        long expectedIndex;
    };
    // Each swipe starts from the page the one before it left, so the order matters: the index runs
    // 0, 1, 1, 2, 2, 1. On a view 300 wide, 100 points are enough to turn and 30 are not.
    const std::vector<Case> cases = {
        {"swipe left turns to the next page", 250, 150, 1},
        {"a short swipe slides back", 200, 170, 1},
        {"swipe left again", 250, 100, 2},
        {"no page after the last", 250, 50, 2},
        {"swipe right goes back", 50, 250, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        turns.clear();
        drag(Vec2(c.fromX, 200), Vec2(c.toX, 200));
        EXPECT_EQ(pages->getCurrentPageIndex(), c.expectedIndex);
        // One event is due for every swipe, even when the index stays the same because the page
        // slid back or there was no further page.
        EXPECT_EQ(turns, std::vector<PageView::EventType>{PageView::EventType::TURNING});
        // The index is already right on release, but the offset gets there only as frames run.
        // Index 2, for example, must come to rest at -600.
        frames(10, 0.05f);
        EXPECT_FLOAT_EQ(pages->getContentOffset().x, -300.0f * float(c.expectedIndex));
    }
    EXPECT_EQ(static_cast<int>(PageView::EventType::TURNING), 0);
}

TEST_F(PageViewTest, SettingThePageIsSilentScrollingToItReports) {
    PageView* pages = makePages();
    // Takes effect at once: the offset is checked without running a frame.
    pages->setCurrentPageIndex(2);
    EXPECT_EQ(shownTag(pages), 0);
    EXPECT_FLOAT_EQ(pages->getContentOffset().x, -600);
    EXPECT_TRUE(turns.empty());
    pages->setCurrentPageIndex(7); // clamped to the last page
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);

    pages->scrollToPage(1);
    EXPECT_EQ(turns.size(), 1u);
    frames(10, 0.05f);
    EXPECT_FLOAT_EQ(pages->getContentOffset().x, -300);

    // Page 1 is shown here. Dropping page 2 leaves it in place, and dropping page 0 then moves it
    // down, so the current index goes from 1 to 0.
    pages->removePageAtIndex(2);
    pages->removePage(pages->getPage(0));
    EXPECT_EQ(pages->getPageCount(), 1u);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    pages->removeAllPages();
    EXPECT_EQ(pages->getCurrentPageIndex(), -1);
}

TEST_F(PageViewTest, SwipeStartingOnAButtonTurnsThePageAndCancelsTheButton) {
    PageView* pages = makePages();
    Button* box = Button::create(picture("box.png", 200, 100));
    box->setPosition(Vec2(150, 100));
    pages->getPage(0)->addChild(box);
    std::vector<Type> events;
    record(box, events);
    // The start is (200, 100) on the page, 50 to the right of the button's position, so the button
    // gets the touch first. The 140 points to the left then make it a page turn.
    drag(Vec2(200, 200), Vec2(60, 200));
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_EQ(events.front(), Type::BEGAN);
    // Ending in CANCELED rather than ENDED keeps the swipe from counting as a press of the button.
    EXPECT_EQ(events.back(), Type::CANCELED);

    // Without swallowing a listener behind the page view sees the touch too.
    pages->setSwallowTouches(false);
    Layout* behind = Layout::create();
    behind->setContentSize(Size(480, 800));
    behind->setTouchEnabled(true);
    // Order -1 places it beneath the page view, which therefore comes first for the touch.
    scene->addChild(behind, -1);
    std::vector<Type> behindEvents;
    record(behind, behindEvents);
    down(Vec2(20, 120));
    up(Vec2(20, 120));
    // The two events are the down and the up, as the touch does not move between them.
    EXPECT_EQ(behindEvents.size(), 2u);
    pages->setSwallowTouches(true);
    behindEvents.clear();
    down(Vec2(20, 120));
    up(Vec2(20, 120));
    EXPECT_TRUE(behindEvents.empty());
}

// Pages slide as kept pictures: at whole pixels they show what drawing the
// same pages directly shows, and a slide's fraction is laid at whole pixels;
// also with clear margins around each page's sheet, over a background that
// fills the frame (the frame's clear, left out beneath the sheets), and after
// a sheet turned translucent (its picture no longer opaque).
TEST_F(PageViewTest, SlidingPagesDrawAsTheSamePagesDrawnDirectly) {
    constexpr int W = 300, H = 200;
    struct Case {
        const char* name;
        Vec2 sheet;      // the sheet's corner on its page
        bool background; // a frame-size background beneath the pages
    };
    auto build = [](bool kept, const Case& c) {
        engine::Node* root = engine::Node::create();
        if (c.background) root->addChild(engine::LayerColor::create(engine::Color4B(200, 180, 150, 255), W, H));
        PageView* pages = PageView::create();
        pages->setContentSize(Size(W, H));
        pages->setPagesUseKeptSubtrees(kept);
        for (int i = 0; i < 3; ++i) {
            Layout* page = Layout::create();
            page->setContentSize(Size(W, H));
            engine::LayerColor* sheet = engine::LayerColor::create(
                engine::Color4B(uint8_t(40 + 60 * i), 90, uint8_t(200 - 50 * i), 255), W - 20, H - 20);
            sheet->setPosition(c.sheet);
            sheet->setName("sheet");
            page->addChild(sheet);
            engine::Label* label =
                engine::Label::createWithTTF("page " + std::to_string(i), "fonts/mplus-1c-regular.ttf", 20);
            label->setPosition(Vec2(60.5f, 100.25f));
            page->addChild(label);
            pages->addPage(page);
        }
        root->addChild(pages);
        // No scene owns the root, so this reference keeps the tree alive until the release at the
        // end of the case. The returned page view belongs to the tree and must not be used after
        // that.
        root->retain();
        return std::make_pair(root, pages);
    };
    // The kept tree is set to offset and the direct one to drawnAt. They differ only for -150.5,
    // which the kept pages show at -151.
    struct Step {
        float offset, drawnAt;
        bool translucentSheet = false;
    };
    const Case cases[] = {
        {"sheet in a corner", Vec2(0, 0), false},
        {"clear margins all round", Vec2(10, 10), false},
        {"over a background", Vec2(10, 10), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [keptRoot, kept] = build(true, c);
        auto [directRoot, direct] = build(false, c);
        // Makes sure the two trees really draw by different routes; otherwise the comparison would
        // prove nothing.
        ASSERT_NE(kept->getPage(1)->getKeptSubtree(), nullptr);
        ASSERT_EQ(direct->getPage(1)->getKeptSubtree(), nullptr);
        testsupport::RenderedFrame a(W, H), b(W, H);
        // The repeated 0 and -300 compare a frame in which nothing moved. Nothing restores the
        // opacity, so the sheet is still translucent at -280.
        for (const Step& step : {Step{0, 0}, Step{0, 0}, Step{-40, -40}, Step{-150.5f, -151}, Step{-300, -300},
                                 Step{-300, -300}, Step{-420, -420}, Step{-380, -380, true}, Step{-280, -280}}) {
            SCOPED_TRACE(step.offset);
            // (Translucent over a background, a kept picture may round a level off: see KeptLayer.)
            if (step.translucentSheet && !c.background)
                for (PageView* pages : {kept, direct}) pages->getPage(1)->getChildByName("sheet")->setOpacity(100);
            kept->setContentOffset(Vec2(step.offset, 0));
            a.render(keptRoot);
            direct->setContentOffset(Vec2(step.drawnAt, 0));
            b.render(directRoot);
            EXPECT_TRUE(a.sameAs(b));
        }
        keptRoot->release();
        directRoot->release();
    }
}

TEST_F(PageViewTest, PagesEmptiedLetGoOfTheirPicturesAndDrawAsDirectlyWhenFilledAgain) {
    constexpr int W = 300, H = 200, PAGES = 10;
    auto build = [](bool kept) {
        engine::Node* root = engine::Node::create();
        PageView* pages = PageView::create();
        pages->setContentSize(Size(W, H));
        pages->setPagesUseKeptSubtrees(kept);
        for (int i = 0; i < PAGES; ++i) {
            Layout* page = Layout::create();
            page->setContentSize(Size(W, H));
            page->setTag(i);
            pages->addPage(page);
        }
        pages->setPageContentsCallback([](engine::ui::Widget* page, bool fill) {
            // Emptying must remove everything, since filling only adds a sheet and would otherwise
            // stack a second one.
            if (!fill) {
                page->removeAllChildren();
                return;
            }
            // The tag picks the colour, so a wrong page shows up as a difference. The casts wrap
            // for high tags: page 9 gets red 310 - 256 = 54 and blue -70 + 256 = 186, still unlike
            // the other pages.
            const int i = page->getTag();
            page->addChild(engine::LayerColor::create(
                engine::Color4B(uint8_t(40 + 30 * i), 90, uint8_t(200 - 30 * i), 255), W - 20, H - 20));
        });
        root->addChild(pages);
        root->retain();
        return std::make_pair(root, pages);
    };
    const engine::PictureBudget& budget = engine::PictureBudget::shared();
    // The budget is shared, so the count before building is taken off later to leave only what
    // this test adds.
    const std::size_t keptBefore = budget.bytes(engine::PictureBudget::Kind::KEPT);
    auto [keptRoot, kept] = build(true);
    auto [directRoot, direct] = build(false);
    testsupport::RenderedFrame a(W, H), b(W, H);
    // To the last page and back, a page at a time, each shown at rest.
    std::vector<int> walk;
    for (int i = 0; i < PAGES; ++i) walk.push_back(i);
    // Starts at 8 so that page 9 is not repeated. The way back returns to pages emptied on the way
    // out, which have to be filled again.
    for (int i = PAGES - 2; i >= 0; --i) walk.push_back(i);
    for (int shown : walk) {
        SCOPED_TRACE(shown);
        for (PageView* pages : {kept, direct}) pages->setContentOffset(Vec2(-float(W * shown), 0));
        for (int frame = 0; frame < 3; ++frame) {
            a.render(keptRoot);
            b.render(directRoot);
            EXPECT_TRUE(a.sameAs(b));
        }
        // At 4 bytes a pixel a page's picture takes 300 * 200 * 4 = 240000 bytes, and a reach of r
        // allows 2r + 3 of them.
        const std::size_t held = budget.bytes(engine::PictureBudget::Kind::KEPT) - keptBefore;
        // The pictures of the pages still filled at most: those within
        // CONTENTS_REACH + 1 pages of the one shown.
        EXPECT_LE(held, std::size_t(W * H * 4) * (2 * (PageView::CONTENTS_REACH + 1) + 1));
    }
    keptRoot->release();
    directRoot->release();
}

} // namespace
} // namespace enginetest
