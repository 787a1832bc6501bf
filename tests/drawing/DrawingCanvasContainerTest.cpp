// The canvas keeps a picture of the items not being edited: a kept frame is
// the frame a direct draw gives, after each kind of change, and a frame with
// nothing changed is a copy.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "drawing/DrawingCanvasContainer.h"
#include "drawing/DrawingMeasValue.h"
#include "drawing/DrawingRectangle.h"
#include "drawing/DrawingTextArea.h"
#include "engine/Image.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/render/KeptSubtree.h"
#include "tests/drawing/DrawingFixture.h"

namespace drawingtest {
namespace {

using namespace drawing;

class DrawingCanvasContainerTest : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        // A picture with detail, so that a shifted or stale copy shows.
        const int w = 400, h = 300;
        std::vector<unsigned char> rgba(std::size_t(w) * h * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            const std::size_t p = i / 4;
            rgba[i] = static_cast<unsigned char>(p % w), rgba[i + 1] = static_cast<unsigned char>(p / w);
            rgba[i + 2] = static_cast<unsigned char>((p * 7) % 251), rgba[i + 3] = 255;
        }
        engine::Image image;
        image.initWithRawData(rgba.data(), w, h);
        ASSERT_TRUE(image.saveToPNG(writable() + "detail.png", true));
        view = canvas(writable() + "detail.png");
        ASSERT_NE(view, nullptr);
        for (int i = 0; i < 12; ++i) {
            const float x = 20.0f + float(i % 4) * 90, y = 40.0f + float(i / 4) * 90;
            if (i % 3 == 0)
                view->addMeas(world(view, x, y), DrawingMeasParam{}, -1);
            else if (i % 3 == 1)
                view->addText(world(view, x, y), DrawingTextParam{"T" + std::to_string(i), 20, {0, 0, 0}}, -1);
            else
                view->addSharp(world(view, x, y), DrawingRectangle::create(DrawingShapeParamater{}, view, {40, 30}),
                               -1);
        }
        view->clearSelect();
        const engine::Size size = director()->getVisibleSize();
        target.reset(engine::RenderTexture::create(int(size.width), int(size.height)));
        ASSERT_NE(target, nullptr);
        target->retain();
    }
    void TearDown() override {
        target.reset();
        DrawingFixture::TearDown();
    }

    // A direct frame draws nothing from a kept picture, the screen's
    // around the canvas (keptScreen) neither.
    std::unique_ptr<engine::Image> frame(bool keeping) {
        view->getCanvasContainer()->setKeeping(keeping);
        engine::Renderer::setDrawsDirectly(!keeping && keptScreen);
        target->beginWithClear(0.1f, 0.2f, 0.3f, 1);
        target->draw(keptScreen ? static_cast<engine::Node*>(scene) : view);
        target->end();
        engine::Renderer::setDrawsDirectly(false);
        return std::unique_ptr<engine::Image>(target->newImage());
    }
    // The largest difference of a channel between a kept and a direct frame.
    int keptAgainstDirect() {
        frame(true); // may paint the kept part after a change
        std::unique_ptr<engine::Image> kept = frame(true);
        copied = keptScreen ? scene->getKeptSubtree()->wasCopied() : view->getCanvasContainer()->wasCopied();
        keptCount = view->getCanvasContainer()->getKeptCount();
        std::unique_ptr<engine::Image> direct = frame(false);
        view->getCanvasContainer()->setKeeping(true);
        int worst = 0;
        differing = 0;
        for (std::size_t i = 0; i < kept->getDataLen(); ++i) {
            const int d = std::abs(int(kept->getData()[i]) - int(direct->getData()[i]));
            worst = std::max(worst, d);
            differing += d > 0;
        }
        total = kept->getDataLen();
        return worst;
    }

    struct TargetRelease {
        void operator()(engine::RenderTexture* t) const { t->release(); }
    };
    DrawingView* view = nullptr;
    bool keptScreen = false; // the scene around the view kept as a picture
    std::unique_ptr<engine::RenderTexture, TargetRelease> target;
    bool copied = false;
    size_t keptCount = 0;
    size_t differing = 0, total = 0;
};

TEST_F(DrawingCanvasContainerTest, UnchangedFrameIsACopyOfTheDirectFrame) {
    EXPECT_EQ(keptAgainstDirect(), 0);
    EXPECT_TRUE(copied);
    EXPECT_EQ(keptCount, view->getContainer()->getChildrenCount()) << "nothing selected: the whole canvas is kept";

    // Put away (another view shown) and back: painted anew, then copied.
    view->setActive(false);
    view->setActive(true);
    EXPECT_EQ(keptAgainstDirect(), 0);
    EXPECT_TRUE(copied);
}

class KeptCanvasTest : public DrawingCanvasContainerTest, public ::testing::WithParamInterface<bool> {};

// The canvas alone, and inside a screen kept whole: that picture is painted
// anew only where the signature changed, so each change must show in it.
TEST_P(KeptCanvasTest, KeptFrameFollowsEveryKindOfChange) {
    keptScreen = GetParam();
    if (keptScreen) scene->setUsesKeptSubtree(true);
    auto box = [&](size_t i) { return view->getBoxes().at(i); };
    // Off the fit zoom the picture's edge covers pixels of the target only in
    // part; there the kept copy, laid over what lies beneath, may round by a
    // few levels (engine::KeptLayer). Everything else is exact.
    const struct {
        const char* change;
        std::function<void()> apply;
        int tolerance = 0;
    } steps[] = {
        {"an item selected (drawn live from there on)", [&] { view->selectAllItems(KIND_TEXT); }},
        {"the selection moved",
         [&] {
             view->getSelection().getItems().front()->setPosition({150, 150});
         }},
        {"deselected", [&] { view->clearSelect(); }},
        {"an unselected item moved by anyone",
         [&] {
             view->getItems().front()->setPosition({300, 200});
         }},
        {"an unselected box recoloured",
         [&] {
             box(0)->setNormalColor({0, 0, 255});
         }},
        {"an unselected box's value", [&] { box(1)->setValue("12.5V"); }},
        {"boxes renumbered after a deletion",
         [&] {
             const engine::Size s = box(0)->getContentSize();
             const engine::Vec2 at = box(0)->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
             down(at);
             up(at);
             ASSERT_EQ(view->getSelection().size(), 1u);
             view->setSelectionMode(0x4100);
             view->deleteSelectedItem();
             ASSERT_EQ(box(0)->getNo(), 1);
         }},
        {"an item added on top", [&] { view->addMeas(world(view, 200, 100), DrawingMeasParam{}, -1); }},
        {"restacked", [&] { view->getItems().back()->setLocalZOrder(0); }},
        {"zoomed", [&] { view->setZoomScale(view->getZoomScale() * 1.5f, false); }, 3},
        {"scrolled", [&] { view->setContentOffset(view->getContentOffset() + engine::Vec2(-40, -30), false); }, 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        // The screen's picture laid over the target rounds a partly
        // covered pixel on its own (engine::KeptLayer): a few levels.
        EXPECT_LE(keptAgainstDirect(), keptScreen ? std::max(step.tolerance, 3) : step.tolerance);
        EXPECT_LT(differing, total / 200) << "only at the picture's edge";
        // A selected item is drawn live (its frame may pulse): the screen
        // around it is copied only with nothing selected.
        if (!keptScreen || view->getSelection().size() == 0)
            EXPECT_TRUE(copied) << "the frame after the change is copied again";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, KeptCanvasTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "InsideAKeptScreen" : "Alone";
});

TEST_F(DrawingCanvasContainerTest, ItemsBelowTheFirstEditedOneAreKeptAndTheRestLive) {
    // Selecting the lowest item leaves only the picture kept; the top one,
    // everything below it.
    view->selectAllItems(0);
    view->clearSelect();
    std::vector<DrawingItem*> all(view->getBoxes().begin(), view->getBoxes().end());
    all.insert(all.end(), view->getItems().begin(), view->getItems().end());
    const auto byZ = [](DrawingItem* a, DrawingItem* b) { return a->getLocalZOrder() < b->getLocalZOrder(); };
    DrawingItem* lowest = *std::min_element(all.begin(), all.end(), byZ);
    DrawingItem* highest = *std::max_element(all.begin(), all.end(), byZ);
    lowest->setSelected(true);
    EXPECT_EQ(keptAgainstDirect(), 0);
    EXPECT_EQ(keptCount, 1u) << "the picture";
    lowest->setSelected(false);
    highest->setSelected(true);
    EXPECT_EQ(keptAgainstDirect(), 0);
    EXPECT_EQ(keptCount, view->getContainer()->getChildrenCount() - 1);
    highest->setSelected(false);
}

} // namespace
} // namespace drawingtest
