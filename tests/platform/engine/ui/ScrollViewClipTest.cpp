// A scroll view draws its content only inside its view: pixels outside stay
// untouched, and sprites wholly outside are not drawn at all (a zoomed sheet
// of thousands of cells draws only what shows).

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../DrawingFixture.h"
#include "engine/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"

namespace enginetest {
namespace {

class CountingSprite : public engine::Sprite {
public:
    static CountingSprite* make(const engine::Rect& rect, const engine::Color3B& colour) {
        auto* s = new CountingSprite();
        s->init();
        s->autorelease();
        s->setTextureRect(engine::Rect(0, 0, rect.size.width, rect.size.height));
        s->setAnchorPoint(engine::Vec2(0, 0));
        s->setPosition(rect.origin);
        s->setColor(colour);
        return s;
    }
    void draw(engine::RenderContext& ctx) override {
        ++draws;
        Sprite::draw(ctx);
    }
    int draws = 0;
};

// A list row that counts how often it is visited.
class CountingRow : public engine::ui::Layout {
public:
    static CountingRow* make(float width, float height, const engine::Color3B& colour) {
        auto* row = new CountingRow();
        row->init();
        row->autorelease();
        row->setContentSize(engine::Size(width, height));
        row->addChild(CountingSprite::make(engine::Rect(0, 0, width, height), colour));
        return row;
    }
    void visit(engine::RenderContext& ctx, const engine::AffineTransform& parentTransform) override {
        ++visits;
        Layout::visit(ctx, parentTransform);
    }
    int visits = 0;
};

class ScrollViewClipTest : public DrawingFixture {};

TEST_F(ScrollViewClipTest, ContentOutsideTheViewIsNeitherShownNorDrawn) {
    // A 100 x 100 view at (50, 50) of a 200 x 200 picture, its content zoomed 2x.
    auto* root = engine::Node::create();
    auto* view = engine::ui::ScrollView::create(engine::Size(100, 100));
    view->setPosition(engine::Vec2(50, 50));
    root->addChild(view);
    auto* container = view->getContainer();
    container->setContentSize(engine::Size(400, 400));
    auto* across =
        CountingSprite::make(engine::Rect(25, 10, 60, 20), engine::Color3B(255, 0, 0)); // reaches past the right edge
    auto* outside = CountingSprite::make(engine::Rect(300, 300, 20, 20), engine::Color3B(0, 0, 255));
    auto* inside = CountingSprite::make(engine::Rect(5, 30, 10, 10), engine::Color3B(0, 255, 0));
    for (auto* s : {across, outside, inside}) container->addChild(s);
    view->setMaxScale(3);
    view->setZoomScale(2);
    view->setContentOffset(engine::Vec2(0, 0));

    ImagePtr image = render(root, 200, 200);
    // across covers x 50..170 and y 70..110 of the picture (y up): the view ends at x 150.
    EXPECT_EQ(pixel(*image, 120, 200 - 90).r, 255);
    EXPECT_EQ(pixel(*image, 160, 200 - 90).a, 0);
    EXPECT_EQ(pixel(*image, 60, 200 - 115).g, 255); // inside: x 60..80, y 110..130
    EXPECT_EQ(across->draws, 1);
    EXPECT_EQ(inside->draws, 1);
    EXPECT_EQ(outside->draws, 0);

    // Scrolled to it, the far sprite is drawn and the near ones are not.
    view->setContentOffset(engine::Vec2(-560, -560));
    image = render(root, 200, 200);
    EXPECT_EQ(outside->draws, 1);
    EXPECT_EQ(inside->draws, 1);
    EXPECT_EQ(pixel(*image, 100, 100).b, 255);
}

TEST_F(ScrollViewClipTest, NestedViewsClipToWhatBothShow) {
    auto* root = engine::Node::create();
    auto* outer = engine::ui::ScrollView::create(engine::Size(100, 100));
    root->addChild(outer);
    auto* inner = engine::ui::ScrollView::create(engine::Size(100, 100));
    inner->setPosition(engine::Vec2(50, 50));
    outer->getContainer()->addChild(inner);
    auto* fill = CountingSprite::make(engine::Rect(0, 0, 100, 100), engine::Color3B(255, 0, 0));
    inner->getContainer()->addChild(fill);
    ImagePtr image = render(root, 200, 200);
    EXPECT_EQ(pixel(*image, 75, 200 - 75).r, 255); // in both views
    EXPECT_EQ(pixel(*image, 125, 200 - 125).a, 0); // in the inner view only
}

TEST_F(ScrollViewClipTest, ListRowsFarOutsideTheViewAreNotVisited) {
    // 1000 rows of 30 in a 200 x 300 list at (50, 50), scrolled so that row
    // 500's top is the view's top: rows 500..509 show.
    auto* root = engine::Node::create();
    auto* list = engine::ui::ListView::create();
    list->setContentSize(engine::Size(200, 300));
    list->setPosition(engine::Vec2(50, 50));
    root->addChild(list);
    std::vector<CountingRow*> rows;
    for (int i = 0; i < 1000; ++i) {
        // Inserted on top: the row made i-th becomes item 999 - i; even items are red.
        const bool red = (999 - i) % 2 == 0;
        rows.push_back(CountingRow::make(200, 30, red ? engine::Color3B(255, 0, 0) : engine::Color3B(0, 255, 0)));
        list->insertCustomItem(rows.back(), 0);
    }
    std::reverse(rows.begin(), rows.end()); // rows[i] is item i, top to bottom
    list->jumpToItem(500, engine::Vec2(0, 1), engine::Vec2(0, 1));

    ImagePtr image = render(root, 300, 400);
    int visited = 0;
    for (int i = 0; i < 1000; ++i) {
        if (i >= 500 && i < 510) {
            EXPECT_EQ(rows[std::size_t(i)]->visits, 1) << "row " << i << " shows";
        }
        visited += rows[std::size_t(i)]->visits;
    }
    EXPECT_LE(visited, 14) << "only the rows in the view and two on either side are visited";
    // Row 500 at view y 270..300 (picture rows 50..80 from the top), row 509 at the bottom.
    EXPECT_EQ(pixel(*image, 100, 65).r, 255);
    EXPECT_EQ(pixel(*image, 100, 95).g, 255);
    EXPECT_EQ(pixel(*image, 100, 335).g, 255);
    EXPECT_EQ(pixel(*image, 100, 365).a, 0) << "nothing below the view";

    // Scrolled a half row on, the row entering from below is drawn too.
    list->setContentOffset(list->getContentOffset() + engine::Vec2(0, 15));
    image = render(root, 300, 400);
    EXPECT_EQ(pixel(*image, 100, 345).r, 255);

    // A child of the list that is no row is drawn wherever it stands, and the rows still are.
    auto* extra = CountingSprite::make(engine::Rect(0, 0, 20, 20), engine::Color3B(0, 0, 255));
    extra->setPosition(list->getContainer()->convertToNodeSpace(list->convertToWorldSpace(engine::Vec2(0, 0))));
    list->addChild(extra);
    image = render(root, 300, 400);
    EXPECT_EQ(extra->draws, 1);
    EXPECT_EQ(pixel(*image, 55, 345).b, 255);
    EXPECT_EQ(pixel(*image, 100, 345).r, 255);
}

TEST_F(ScrollViewClipTest, PagesFarFromTheShownOneAreNotVisited) {
    // 20 pages of a 200 x 300 page view at (50, 50), page 10 shown; even pages are red.
    auto* root = engine::Node::create();
    auto* pages = engine::ui::PageView::create();
    pages->setContentSize(engine::Size(200, 300));
    pages->setPosition(engine::Vec2(50, 50));
    root->addChild(pages);
    std::vector<CountingRow*> shown;
    for (int i = 0; i < 20; ++i) {
        shown.push_back(
            CountingRow::make(200, 300, i % 2 == 0 ? engine::Color3B(255, 0, 0) : engine::Color3B(0, 255, 0)));
        pages->addPage(shown.back());
    }
    pages->setCurrentPageIndex(10);

    ImagePtr image = render(root, 300, 400);
    int visited = 0;
    for (CountingRow* page : shown) visited += page->visits;
    EXPECT_EQ(shown[10]->visits, 1);
    EXPECT_LE(visited, 3) << "the shown page and its neighbours only";
    EXPECT_EQ(pixel(*image, 150, 200).r, 255);

    // Half way to page 11, both show.
    pages->setContentOffset(pages->getContentOffset() - engine::Vec2(100, 0));
    image = render(root, 300, 400);
    EXPECT_EQ(pixel(*image, 100, 200).r, 255);
    EXPECT_EQ(pixel(*image, 200, 200).g, 255);
    EXPECT_EQ(shown[0]->visits + shown[19]->visits, 0);
}

} // namespace
} // namespace enginetest
