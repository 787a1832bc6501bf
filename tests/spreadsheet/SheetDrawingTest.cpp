// What a drawn sheet shows: cell backgrounds, texts, and border lines joined,
// stretched over merged edges, doubled and crossed (sampled pixels and the
// "borders" layer).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "SheetFixture.h"
#include "engine/render/KeptSubtree.h"
#include "engine/ui/ScrollView.h"
#include "spreadsheet/SpreadSheetView.h"

namespace sheettest {
namespace {

using spreadsheet::Cell;
using spreadsheet::Sheet;

class SheetDrawingTest : public SheetFixture {
protected:
    // Sprites of the "borders" layer: (width, height, rotation) each.
    struct Bar {
        float w, h, rotation;
        engine::Vec2 centre;
        bool white;
    };
    static std::vector<Bar> bars(Sheet* sheet) {
        std::vector<Bar> out;
        auto* layer = sheet->getChildByName("borders");
        if (!layer) return out;
        for (engine::Node* n : layer->getChildren())
            out.push_back({n->getContentSize().width, n->getContentSize().height, n->getRotation(), n->getPosition(),
                           n->getColor() == engine::Color3B::white()});
        return out;
    }
    static std::string border(int r, int c, const char* side, const char* style) {
        return "{\"r\":" + std::to_string(r) + ",\"c\":" + std::to_string(c) + ",\"" + side + "\":{\"style\":\"" +
               style + "\",\"rgb\":\"\"}}";
    }
};

TEST_F(SheetDrawingTest, EditableCellIsWhiteWithAGreyLineReadOnlyIsGrey) {
    Sheet* sheet = build(layout(1, 2, 20, 50, R"({"r":1,"c":1,"text":""},{"r":1,"c":2,"text":"T","fontSize":1})"));
    sheet->getCell(0, 1)->_text.clear(); // keep the read-only cell free of text for sampling
    sheet->getCell(0, 1)->_textChanged = true;
    sheet->beginUpdating();
    sheet->endUpdating();
    sheet->getChildByName("cursor")->setVisible(false);
    const Shot shot = shoot(sheet);
    EXPECT_EQ(shot.at(25, 10), WHITE);
    EXPECT_EQ(shot.at(0, 10), GREY);  // left edge line
    EXPECT_EQ(shot.at(25, 19), GREY); // top edge line
    EXPECT_EQ(shot.at(75, 10), GREY);
    EXPECT_EQ(shot.at(51, 18), GREY);
}

TEST_F(SheetDrawingTest, BordersJoinWhenTheyAgree) {
    struct Case {
        const char* what;
        std::string styles;
        size_t bars;
        float firstWidth, firstHeight;
    } cases[] = {
        {"thin tops across a row become one line",
         border(2, 1, "topBorder", "thin") + "," + border(2, 2, "topBorder", "thin") + "," +
             border(2, 3, "topBorder", "thin"),
         1, 150, 1},
        {"a bottom border and the top border below it are one line",
         border(1, 1, "bottomBorder", "medium") + "," + border(2, 1, "topBorder", "medium"), 1, 50, 2},
        {"thick over thin on one edge stay two lines",
         border(1, 1, "bottomBorder", "thick") + "," + border(2, 1, "topBorder", "thin"), 2, 50, 3},
        {"left borders down a column join",
         border(1, 2, "leftBorder", "thin") + "," + border(2, 2, "leftBorder", "thin"), 1, 1, 40},
        {"dashed and dotted are solid lines of 1",
         border(1, 1, "topBorder", "dashed") + "," + border(1, 2, "topBorder", "dotted"), 2, 50, 1},
    };
    for (const Case& c : cases) {
        Sheet* sheet = build(layout(3, 3, 20, 50, c.styles));
        const auto found = bars(sheet);
        ASSERT_EQ(found.size(), c.bars) << c.what;
        EXPECT_FLOAT_EQ(found[0].w, c.firstWidth) << c.what;
        EXPECT_FLOAT_EQ(found[0].h, c.firstHeight) << c.what;
    }
}

TEST_F(SheetDrawingTest, ThickAndDoubleLinesAsDrawn) {
    // Row 1 / row 2 edge at y = 40: thick over thin; row 2 / row 3 at y = 20: double.
    Sheet* sheet = build(layout(3, 3, 20, 50,
                                border(1, 1, "bottomBorder", "thick") + "," + border(2, 1, "topBorder", "thin") + "," +
                                    border(2, 2, "bottomBorder", "double") + R"(,{"r":3,"c":3,"text":""})"));
    const Shot shot = shoot(sheet, 0.5f);
    EXPECT_EQ(shot.at(25, 39), BLACK); // the thick line reaches 1.5 units into each cell
    EXPECT_EQ(shot.at(25, 40), BLACK);
    EXPECT_EQ(shot.at(25, 41), BLACK);
    EXPECT_NE(shot.at(25, 43), BLACK);
    EXPECT_EQ(shot.at(75, 19), BLACK); // double: black, white, black
    EXPECT_EQ(shot.at(75, 20), WHITE);
    EXPECT_EQ(shot.at(75, 21), BLACK);
    EXPECT_NE(shot.at(75, 23), BLACK);
}

TEST_F(SheetDrawingTest, DiagonalBothCrossesTheCellAndLocksIt) {
    for (bool preview : {false, true}) {
        Sheet* sheet =
            build(layout(1, 1, 30, 40,
                         R"({"r":1,"c":1,"text":"","diagonalBorder":{"style":"thin","rgb":"","direction":"both"}})"),
                  preview);
        EXPECT_TRUE(sheet->getCell(0, 0)->_readOnly) << preview;
        const auto found = bars(sheet);
        ASSERT_EQ(found.size(), 2u);
        const float angle = std::atan(30.0f / 40.0f) * 180.0f / 3.14159265f;
        EXPECT_FLOAT_EQ(found[0].w, 50);              // the cell's diagonal
        EXPECT_NEAR(found[0].rotation, -angle, 1e-3); // up: counter-clockwise
        EXPECT_NEAR(found[1].rotation, angle, 1e-3);
        EXPECT_EQ(found[0].centre, engine::Vec2(20, 15));
        const Shot shot = shoot(sheet);
        EXPECT_EQ(shot.at(20, 15)[0] < 100, true); // the crossing is dark
        EXPECT_EQ(shot.at(35, 15), GREY);          // off the lines: a read-only cell
    }
}

TEST_F(SheetDrawingTest, BordersStretchOverMergedEdges) {
    // A2:C2 merged; the bottom border of A1 meets its top edge part-way.
    Sheet* over = build(layout(2, 3, 20, 50, border(1, 1, "bottomBorder", "thin"), R"({"ref":"A2:C2"})"));
    auto found = bars(over);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FLOAT_EQ(found[0].w, 150);
    EXPECT_EQ(found[0].centre, engine::Vec2(75, 20));

    // A1:A2 merged: the bottom border stored on hidden A2 shows, A3 being visible.
    Sheet* hidden = build(layout(3, 1, 20, 50, border(2, 1, "bottomBorder", "thin") + R"(,{"r":3,"c":1,"text":""})",
                                 R"({"ref":"A1:A2"})"));
    found = bars(hidden);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].centre, engine::Vec2(25, 20));
    // Without a visible cell below, the hidden cell's border is not drawn.
    EXPECT_TRUE(bars(build(layout(3, 1, 20, 50, border(2, 1, "bottomBorder", "thin"), R"({"ref":"A1:A2"})"))).empty());
    // Without merges nothing stretches.
    Sheet* plain = build(layout(2, 3, 20, 50, border(1, 1, "bottomBorder", "thin")));
    EXPECT_FLOAT_EQ(bars(plain)[0].w, 50);
}

TEST_F(SheetDrawingTest, TextPicturesFollowAlignmentShrinkWrapAndRotation) {
    const std::string longText = "A rather long text for a narrow cell";
    struct Case {
        const char* what;
        std::string style; // members after r and c
        float expectRotation;
    } cases[] = {
        {"left, overflowing", R"("horizontalAlignment":"left")", 0},
        {"rotation 45 turns counter-clockwise", R"("rotation":45)", -45},
        {"rotation 135 turns clockwise", R"("rotation":135)", 45},
    };
    for (const Case& c : cases) {
        Sheet* sheet = build(layout(1, 1, 20, 60, "{\"r\":1,\"c\":1,\"text\":\"" + longText + "\"," + c.style + "}"));
        auto* text = sheet->getCell(0, 0)->getChildByName("text");
        ASSERT_NE(text, nullptr) << c.what;
        EXPECT_FLOAT_EQ(text->getRotation(), c.expectRotation) << c.what;
        EXPECT_NEAR(text->getScale(), 2.0f / 3.0f, 1e-6) << c.what;
    }
    // Left text starts one unit from the cell's side and reaches past its right edge.
    Sheet* left = build(layout(1, 1, 20, 60, "{\"r\":1,\"c\":1,\"text\":\"" + longText + "\"}"));
    const engine::Rect box = left->getCell(0, 0)->getChildByName("text")->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 1, 0.01);
    EXPECT_GT(box.origin.x + box.size.width, 60);
    // Shrink and wrap keep it inside the cell's width.
    for (const char* flag : {R"("shrink":true)", R"("wrap":true)"}) {
        Sheet* fit = build(layout(1, 1, 20, 60, "{\"r\":1,\"c\":1,\"text\":\"" + longText + "\"," + flag + "}"));
        const engine::Rect b = fit->getCell(0, 0)->getChildByName("text")->getBoundingBox();
        EXPECT_LE(b.size.width, 60.01) << flag;
        EXPECT_LE(b.size.height, 20.01) << flag;
    }
    // A text that fits the width but not the height is left as it is.
    Sheet* tall = build(layout(1, 1, 10, 200, R"({"r":1,"c":1,"text":"a\nb\nc","shrink":true})"));
    EXPECT_GT(tall->getCell(0, 0)->getChildByName("text")->getBoundingBox().size.height, 10);
}

TEST_F(SheetDrawingTest, VerticalTextStacksColumnsFromTheRight) {
    Sheet* sheet = build(layout(
        1, 1, 80, 80,
        R"({"r":1,"c":1,"text":"XY\nZ","rotation":255,"horizontalAlignment":"center","verticalAlignment":"center"})"));
    auto* text = sheet->getCell(0, 0)->getChildByName("text");
    ASSERT_NE(text, nullptr);
    EXPECT_FLOAT_EQ(text->getRotation(), 0);
    EXPECT_EQ(text->getPosition(), engine::Vec2(40, 40));
    const Shot shot = shoot(sheet);
    // Ink of "X" above "Y" in the right column: the right half has ink in both
    // halves of the column's height; the left column ("Z") only in the middle.
    const engine::Rect b = text->getBoundingBox();
    auto inked = [&](float x0, float x1, float y0, float y1) {
        for (float y = y0; y < y1; y += 1)
            for (float x = x0; x < x1; x += 1)
                if (shot.at(x, y)[0] < 128) return true;
        return false;
    };
    const float midX = b.origin.x + b.size.width / 2, midY = b.origin.y + b.size.height / 2;
    EXPECT_TRUE(inked(midX, b.origin.x + b.size.width, midY, b.origin.y + b.size.height)); // X
    EXPECT_TRUE(inked(midX, b.origin.x + b.size.width, b.origin.y, midY));                 // Y
    EXPECT_TRUE(inked(b.origin.x, midX, b.origin.y, b.origin.y + b.size.height));          // Z
}

TEST_F(SheetDrawingTest, CheckBoxTextIsBlueAndOnlyChangedTextsAreRedrawn) {
    Sheet* sheet = build(layout(1, 2, 30, 80, R"({"r":1,"c":1,"text":"☐ OK","fontSize":14},{"r":1,"c":2,"text":""})"));
    sheet->getCell(0, 1)->setText("plain");
    engine::Node* boxText = sheet->getCell(0, 0)->getChildByName("text");
    engine::Node* plainText = sheet->getCell(0, 1)->getChildByName("text");
    const Shot shot = shoot(sheet);
    bool blue = false;
    for (float x = 0; x < 80 && !blue; ++x)
        for (float y = 0; y < 30 && !blue; ++y) {
            const auto p = shot.at(x, y);
            blue = p[2] > 200 && p[0] < 100;
        }
    EXPECT_TRUE(blue);
    sheet->beginUpdating();
    sheet->getCell(0, 0)->setText("☑ OK");
    sheet->endUpdating();
    EXPECT_NE(sheet->getCell(0, 0)->getChildByName("text"), boxText);   // ticked: drawn again
    EXPECT_EQ(sheet->getCell(0, 1)->getChildByName("text"), plainText); // unchanged: kept
}

// The cells and borders are kept between frames: a frame after a text change
// or a cursor move shows what a sheet drawn afresh in that state shows.
TEST_F(SheetDrawingTest, KeptCellsFollowTextAndCursorChanges) {
    const std::string json =
        layout(3, 3, 20, 50, border(2, 2, "topBorder", "thin") + "," + border(2, 2, "leftBorder", "medium"));
    auto same = [](const Shot& a, const Shot& b) {
        return a.width == b.width && a.height == b.height &&
               std::equal(a.image->getData(), a.image->getData() + std::size_t(a.width) * a.height * 4,
                          b.image->getData());
    };
    struct Case {
        const char* what;
        std::function<void(Sheet*)> prepare, change;
    };
    const auto none = [](Sheet*) {};
    const auto longText = [](Sheet* s) { s->getCell(1, 0)->setText("a text reaching past"); };
    const Case cases[] = {
        {"text set", none, [](Sheet* s) { s->getCell(1, 1)->setText("Ab"); }},
        {"cursor moved", none, [](Sheet* s) { s->setCursor(2, 2); }},
        {"long text over its neighbours", none, longText},
        {"long text shortened", longText, [](Sheet* s) { s->getCell(1, 0)->setText("x"); }},
        {"text and cursor", none,
         [](Sheet* s) {
             s->getCell(0, 0)->setText("x");
             s->setCursor(1, 0);
         }},
    };
    // The sheet alone, and inside a screen kept whole (a picture painted
    // anew only where the signature changed).
    for (const bool keptScreen : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(keptScreen ? "inside a kept screen" : "alone");
            Sheet* kept = build(json);
            engine::Node* screen = nullptr;
            if (keptScreen) {
                screen = engine::Node::create();
                keep(screen);
                screen->addChild(kept);
                screen->setUsesKeptSubtree(true);
            }
            auto copied = [&] { return keptScreen ? screen->getKeptSubtree()->wasCopied() : kept->drewKeptLayer(); };
            c.prepare(kept);
            shoot(kept, 0, screen); // a kept screen's first frame is drawn directly, its second painted
            const Shot before = shoot(kept, 0, screen);
            EXPECT_TRUE(same(before, shoot(kept, 0, screen))) << c.what;
            EXPECT_TRUE(copied()) << c.what;
            c.change(kept);
            const Shot after = shoot(kept, 0, screen);
            EXPECT_FALSE(same(before, after)) << c.what;
            Sheet* fresh = build(json);
            c.prepare(fresh);
            c.change(fresh);
            EXPECT_TRUE(same(after, shoot(fresh))) << c.what;
            EXPECT_TRUE(same(after, shoot(kept, 0, screen))) << c.what;
            EXPECT_TRUE(copied()) << c.what;
        }
}

// Large sheets fitted into a landscape or portrait screen show their cells.
TEST_F(SheetDrawingTest, LargeSheetFittedIntoTheScreenShowsItsCells) {
    struct Case {
        int lines, width, height;
    } cases[] = {{26, 1920, 1080}, {80, 1920, 1080}, {120, 1920, 1080}, {80, 1080, 1920}, {80, 2048, 1536}};
    for (const Case& c : cases) {
        Sheet* sheet = build(layout(c.lines, c.lines, 20, 64, border(c.lines, c.lines, "bottomBorder", "thin")));
        sheet->getChildByName("cursor")->setVisible(false);
        // Placed as the sheet view places it: centred in a container that a
        // scroll view shows at the fit.
        const engine::Size screen(float(c.width), float(c.height));
        const spreadsheet::SpreadSheetView::Fit fit =
            spreadsheet::SpreadSheetView::fit(sheet->getContentSize(), screen);
        auto* view = engine::ui::ScrollView::create(screen);
        keep(view);
        view->setDirection(engine::ui::ScrollView::Direction::BOTH);
        auto* container = engine::ui::Layout::create();
        container->setContentSize(fit.container);
        sheet->setPosition(engine::Vec2(fit.container.width / 2, fit.container.height / 2));
        container->addChild(sheet);
        view->setContainer(container);
        view->setMinScale(fit.scale);
        view->setZoomScale(fit.scale);
        auto* rt = engine::RenderTexture::create(c.width, c.height);
        ASSERT_NE(rt, nullptr);
        rt->beginWithClear(0, 0, 0, 1);
        rt->draw(view);
        rt->end();
        engine::Image* image = rt->newImage(true);
        const unsigned char* p = image->getData() + (std::size_t(c.height / 2) * c.width + c.width / 2) * 4;
        EXPECT_GT(p[0], 200) << c.lines << " lines at " << c.width << " x " << c.height;
        image->release();
    }
}

} // namespace
} // namespace sheettest
