// Texts fitted at a legible size: the legible size and the edge margin of a
// screen, and the form a text takes in its place, one row per form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LegibleText.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Label.h"

using btframework::LegibleText;

namespace {

// Search paths, view and density belong to singletons that outlive a test, so TearDown puts them
// back for the tests that follow.
class LegibleTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* files = engine::FileUtils::getInstance();
        savedPaths = files->getSearchPaths();
        files->setSearchPaths({METER_ASSET_DIR});
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
        engine::Director::getInstance()->setOpenGLView(nullptr);
        engine::Director::getInstance()->setScreenDpi(160);
    }
    std::vector<std::string> savedPaths;
    engine::Application app;
};

// The phone: 1080 x 1920 at 420 dpi, 2.4 pixels a design unit (480 x 800
// filled), 2.625 pixels a dp.
TEST_F(LegibleTextTest, SizeAndMarginFollowTheScreensDensity) {
    auto* view = engine::GLView::createWithRect("test", engine::Rect(0, 0, 1080, 1920));
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::NO_BORDER);
    engine::Director::getInstance()->setOpenGLView(view);
    engine::Director::getInstance()->setScreenDpi(420);
    // NO_BORDER takes the larger of 1080 / 480 = 2.25 and 1920 / 800 = 2.4 as pixels a unit. 9 dp
    // are then 9 * 2.625 / 2.4 = 9.84 units, rounded up.
    EXPECT_FLOAT_EQ(LegibleText::legibleSize(1.0f), 10) << "9.84 units, in whole points";
    // 9.84 / 0.75 = 13.1 goes up to 14; rounding to the nearest point would give 13, below the
    // legible size.
    EXPECT_FLOAT_EQ(LegibleText::legibleSize(0.75f), 14) << "13.1 units of a space drawn at 0.75";
    // 8 dp: 8 * 2.625 / 2.4 = 8.75. Unlike the text size, the margin is not rounded.
    EXPECT_FLOAT_EQ(LegibleText::edgeMargin(), 8.75f);
    auto* space = engine::Node::create();
    space->setScale(0.5f);
    // The node's own scale counts: 9.84 / 0.5 = 19.7, so 20, and the margin doubles to 17.5.
    EXPECT_FLOAT_EQ(LegibleText::legibleSize(space), 20);
    EXPECT_FLOAT_EQ(LegibleText::edgeMargin(space), 17.5f);
}

// The rows pin the order of the forms. "Earth resistance" at width 70 wraps in full when two lines
// are allowed and gives way to "Earth" when there is one, so wrapping the full text comes before
// shortening it.
TEST_F(LegibleTextTest, ATextTakesTheFirstFormThatFits) {
    constexpr float LEGIBLE = 12;
    struct Row {
        const char* name;
        const char* text;
        const char* shorter;
        float width;
        int lines;
        const char* shown; // the label's text afterwards
        int shownLines;
        bool fitting; // false: drawn cut at the legible size
    } rows[] = {
        {"fits at its own size", "Earth", "", 100, 1, "Earth", 1, true},
        {"shrinks, no lower than legible", "Earth resistance", "Earth", 140, 1, "Earth resistance", 1, true},
        {"wraps where its place has two lines", "Earth resistance", "Earth", 70, 2, "Earth resistance", 2, true},
        {"takes the shorter form on one line", "Earth resistance", "Earth", 70, 1, "Earth", 1, true},
        {"takes the shorter form wrapped", "Insulation resistance", "Insu. res.", 40, 2, "Insu. res.", 2, true},
        {"cut when no form fits", "Continuity", "", 30, 1, "Continuity", 1, false},
        {"the shorter form cut when even it does not fit", "Insulation", "Insu.", 20, 1, "Insu.", 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine::Label* label =
            engine::Label::createWithTTF(row.text, "fonts/mplus-1c-regular.ttf", 20, engine::Size(row.width, 0));
        ASSERT_NE(label, nullptr);
        // Wrapping starts switched off, so two lines in the result are the work of fit.
        label->enableWrap(false);
        LegibleText::fit(label, row.shorter, row.lines, LEGIBLE);
        EXPECT_EQ(label->getString(), row.shown);
        EXPECT_EQ(label->getStringNumLines(), row.shownLines);
        EXPECT_EQ(label->isFitting(), row.fitting);
        // These two hold for the cut rows as well: a text that fits in no form loses its end, not
        // its legible size or its place.
        EXPECT_GE(label->getRenderingFontSize(), LEGIBLE);
        EXPECT_LE(label->getTextWidth(), row.width + 0.01f) << "what is drawn stays in its place";
    }
}

} // namespace
