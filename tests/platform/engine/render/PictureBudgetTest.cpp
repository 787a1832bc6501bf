// The shared picture budget: the least recently drawn picture goes first,
// the total stays within the limit (but for the one entered last, pinned
// pictures and kept pictures drawn this frame), and an owner's own removal
// neither counts nor calls back. Its members: drawn copies, kept pictures
// (painted anew as drawn directly once let go) and prefetched pictures.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/render/DerivedSurfaceCache.h"
#include "engine/render/KeptSubtree.h"
#include "engine/render/PictureBudget.h"
#include "engine/render/PicturePrefetcher.h"
#include "engine/render/RenderContext.h"
#include "platform/engine/DrawingFixture.h"

namespace {

using engine::PictureBudget;

TEST(PictureBudgetTest, EvictsLeastRecentlyDrawnWithinTheLimit) {
    PictureBudget budget(100);
    std::string gone;
    auto add = [&](char name, std::size_t bytes) { return budget.add(bytes, [&gone, name] { gone += name; }); };
    const auto a = add('a', 40);
    add('b', 30);
    add('c', 30);
    EXPECT_EQ(gone, "");
    EXPECT_EQ(budget.bytes(), 100u);
    budget.drawn(a); // b is now the least recently drawn
    add('d', 20);
    EXPECT_EQ(gone, "b");
    add('e', 50); // c then a go: 20 + 50 fits
    EXPECT_EQ(gone, "bca");
    EXPECT_EQ(budget.bytes(), 70u);
    EXPECT_EQ(budget.count(), 2u);
}

TEST(PictureBudgetTest, ASparePictureGoesBeforeAnyOther) {
    // A transition's spare entered after a face decoded ahead and a copy:
    // over the limit, the spare goes, though drawn more recently.
    PictureBudget budget(100);
    std::string gone;
    auto add = [&](char name, std::size_t bytes, PictureBudget::Kind kind) {
        return budget.add(
            bytes, [&gone, name] { gone += name; }, kind);
    };
    add('f', 30, PictureBudget::Kind::PREFETCHED);
    add('c', 30, PictureBudget::Kind::COPY);
    add('s', 40, PictureBudget::Kind::SPARE);
    EXPECT_EQ(gone, "");
    add('n', 20, PictureBudget::Kind::COPY);
    EXPECT_EQ(gone, "s");
    add('m', 40, PictureBudget::Kind::COPY);
    EXPECT_EQ(gone, "sf") << "then the least recently drawn";
}

TEST(PictureBudgetTest, KeepsTheLastOneAndForgetsRemovals) {
    PictureBudget budget(100);
    int calls = 0;
    const auto a = budget.add(60, [&] { ++calls; });
    budget.remove(a);
    budget.remove(a); // twice is harmless
    EXPECT_EQ(budget.bytes(), 0u);
    const auto big = budget.add(500, [&] { ++calls; }); // larger than the budget, yet kept
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(budget.bytes(), 500u);
    budget.add(10, [&] { ++calls; }); // now the large one goes
    EXPECT_EQ(calls, 1);
    budget.drawn(big); // forgotten: nothing happens
    budget.setLimit(5);
    EXPECT_EQ(budget.count(), 1u);
    EXPECT_EQ(calls, 1);
}

TEST(PictureBudgetTest, DrawnCopiesShareTheProcessBudget) {
    // Copies of many pictures' drawings stay within the shared budget, the
    // oldest going first (whatever the count per picture once was).
    PictureBudget& shared = PictureBudget::shared();
    const std::size_t before = shared.limit();
    constexpr int SIDE = 256;
    const std::size_t copyBytes = std::size_t(SIDE) * SIDE * 4;
    shared.setLimit(3 * copyBytes);
    std::vector<cairo_surface_t*> pictures;
    auto draw = [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
    };
    auto key = [](int i) { return std::vector<double>{double(i), 0.5, 7}; };
    for (int i = 0; i < 6; ++i) {
        pictures.push_back(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4));
        EXPECT_EQ(engine::DerivedSurfaceCache::drawn(pictures.back(), key(i), SIDE, SIDE, draw), nullptr);
        EXPECT_NE(engine::DerivedSurfaceCache::drawn(pictures.back(), key(i), SIDE, SIDE, draw), nullptr);
        EXPECT_LE(shared.bytes(), 3 * copyBytes);
    }
    EXPECT_EQ(engine::DerivedSurfaceCache::existingCopy(pictures[2], key(2)), nullptr);
    EXPECT_NE(engine::DerivedSurfaceCache::existingCopy(pictures[3], key(3)), nullptr);
    for (cairo_surface_t* picture : pictures) cairo_surface_destroy(picture);
    EXPECT_EQ(shared.bytes(), 0u);
    shared.setLimit(before);
}

TEST(PictureBudgetTest, KeptStayTheirFrameAndPinnedStayPrefetchedWaitForTheNextEnforcement) {
    using Kind = PictureBudget::Kind;
    PictureBudget budget(100);
    std::string gone;
    auto add = [&](char name, std::size_t bytes, Kind kind) {
        return budget.add(
            bytes, [&gone, name] { gone += name; }, kind);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* gone; // every picture let go so far, in order
    };
    std::unique_ptr<PictureBudget::Pin> pin;
    PictureBudget::Id m = 0;
    const Step steps[] = {
        {"a kept picture, then copies past the limit: the kept one is drawn this frame",
         [&] {
             add('k', 40, Kind::KEPT);
             add('c', 30, Kind::COPY);
             add('p', 30, Kind::PREFETCHED);
             add('d', 30, Kind::COPY);
         },
         "c"},
        {"a prefetched picture lets nothing go", [&] { add('q', 50, Kind::PREFETCHED); }, "c"},
        {"the next frame: the kept picture, then the prefetched, least recently drawn first",
         [&] { budget.beginFrame(); }, "ckp"},
        {"a pinned kept picture stays past its frame, under any limit",
         [&] {
             m = add('m', 60, Kind::KEPT);
             pin = std::make_unique<PictureBudget::Pin>(budget, m);
             add('e', 5, Kind::COPY);
             budget.beginFrame();
             budget.setLimit(10);
         },
         "ckpdq"},
        {"unpinned, it goes",
         [&] {
             pin.reset();
             budget.setLimit(9);
         },
         "ckpdqm"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(gone, step.gone) << step.what;
    }
    EXPECT_EQ(budget.bytes(Kind::COPY), 5u);
    EXPECT_EQ(budget.bytes(Kind::KEPT) + budget.bytes(Kind::PREFETCHED), 0u);
}

TEST(PictureBudgetTest, LetsGoOnlyWhatThisThreadMayLetGo) {
    // A copy or kept picture is let go on the thread that draws it; a
    // prefetched one on any.
    using Kind = PictureBudget::Kind;
    PictureBudget budget(100);
    std::string gone;
    std::thread other([&] {
        budget.add(
            60, [&gone] { gone += 'o'; }, Kind::COPY);
        budget.add(
            60, [&gone] { gone += 'p'; }, Kind::PREFETCHED);
    });
    other.join();
    budget.add(
        10, [&gone] { gone += 'h'; }, Kind::COPY);
    EXPECT_EQ(gone, "p");
    EXPECT_EQ(budget.bytes(), 70u);
}

// Kept pictures and prefetched pictures in the process's budget.
class PictureBudgetMembersTest : public enginetest::DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        before_ = shared.limit();
        // The stretched picture's copy is drawn while the kept picture holding it is painted.
        writePicture("grain.png", 32, 32,
                     [](int x, int y) { return engine::Color4B(uint8_t(x * 8), uint8_t(y * 8), 90, 255); });
    }
    void TearDown() override {
        shared.setLimit(before_);
        DrawingFixture::TearDown();
    }
    PictureBudget& shared = PictureBudget::shared();
    std::size_t before_ = 0;
};

constexpr int W = 200, H = 150;

// A screen's worth: a background, a picture stretched over most of it (so
// drawn from a copy), a reading.
void populate(engine::Node* root, const std::string& reading, const engine::Color4B& background) {
    root->removeAllChildren();
    root->addChild(engine::LayerColor::create(background, W, H));
    auto* grain = engine::Sprite::create("grain.png");
    grain->setPosition(engine::Vec2(W / 2.0f, H / 2.0f));
    grain->setScale(5.3f, 4.1f);
    root->addChild(grain);
    auto* label = engine::Label::createWithTTF(reading, "fonts/mplus-1c-regular.ttf", 18);
    label->setPosition(engine::Vec2(60, 30));
    root->addChild(label);
}

// The same pixels.
bool same(const enginetest::ImagePtr& a, const enginetest::ImagePtr& b) {
    return a && b && a->getDataLen() == b->getDataLen() &&
           std::memcmp(a->getData(), b->getData(), a->getDataLen()) == 0;
}

TEST_F(PictureBudgetMembersTest, AKeptPictureLetGoIsPaintedAnewAsDrawnDirectly) {
    using Kind = PictureBudget::Kind;
    const std::size_t picture = std::size_t(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, W)) * H;
    // Room for one kept picture and its copies, not for two.
    shared.setLimit(picture * 3 / 2);
    engine::Node* first = engine::Node::create();
    engine::Node* second = engine::Node::create();
    engine::Node* direct = engine::Node::create();
    for (engine::Node* node : {first, second, direct}) node->retain(); // past the pool's drains
    for (engine::Node* kept : {first, second}) kept->setUsesKeptSubtree(true);
    enginetest::ImagePtr frame;
    const engine::Color4B grey(60, 70, 80, 255), blue(20, 40, 160, 255);
    // Whether the last kept frame has the pixels of drawing the tree
    // directly (a frame of its own: the kept pictures may go in it).
    auto matchesDirect = [&](const std::string& reading, const engine::Color4B& background) {
        populate(direct, reading, background);
        return same(frame, render(direct, W, H));
    };
    // Each drawn a few frames: its picture is painted, its copy made, then laid.
    auto show = [&](engine::Node* kept, const std::string& reading, const engine::Color4B& background) {
        for (int i = 0; i < 3; ++i) {
            populate(kept, reading, background);
            frame = render(kept, W, H);
        }
        EXPECT_TRUE(kept->getKeptSubtree()->wasCopied()) << reading;
        EXPECT_EQ(shared.bytes(Kind::KEPT), picture) << reading;
        EXPECT_LE(shared.bytes(), picture * 3 / 2) << reading;
    };
    show(first, "12.3", grey);
    EXPECT_TRUE(matchesDirect("12.3", grey));
    // The first's picture goes for the second's.
    show(second, "45.6", blue);
    EXPECT_TRUE(matchesDirect("45.6", blue));

    // A frame that changes the reading alone: repainted whole, not by the
    // reading's box into a picture that is gone.
    populate(first, "78.9", grey);
    frame = render(first, W, H);
    EXPECT_TRUE(first->getKeptSubtree()->wasKept());
    EXPECT_TRUE(matchesDirect("78.9", grey));
    for (engine::Node* node : {first, second, direct}) node->release();
}

TEST_F(PictureBudgetMembersTest, PrefetchedPicturesCountAndGoLeastRecentlyDrawnFirst) {
    using Kind = PictureBudget::Kind;
    engine::PicturePrefetcher prefetcher(1 << 20);
    std::vector<std::string> paths;
    for (const char* name : {"one.png", "two.png"})
        paths.push_back(temp_.path() +
                        writePicture(name, 64, 64, [](int, int) { return engine::Color4B(10, 200, 30, 255); }));
    const std::size_t each = 64 * 64 * 4;
    shared.setLimit(shared.bytes() + each); // room for one more
    for (const std::string& path : paths) prefetcher.request(path);
    prefetcher.waitUntilIdle();
    // Entered while decoded, letting nothing go; the next frame enforces.
    EXPECT_EQ(prefetcher.heldCount(), 2u);
    EXPECT_EQ(shared.bytes(Kind::PREFETCHED), 2 * each);
    shared.beginFrame();
    EXPECT_EQ(prefetcher.heldCount(), 1u);
    EXPECT_EQ(shared.bytes(Kind::PREFETCHED), each);
    engine::Texture2D::Pixels pixels;
    EXPECT_FALSE(prefetcher.take(paths[0], pixels)); // let go: decoded by the caller
    EXPECT_TRUE(prefetcher.take(paths[1], pixels));
    EXPECT_EQ(shared.bytes(Kind::PREFETCHED), 0u);
    // What a prefetcher still holds leaves the budget with it.
    {
        engine::PicturePrefetcher other(1 << 20);
        other.request(paths[0]);
        other.waitUntilIdle();
        EXPECT_EQ(shared.bytes(Kind::PREFETCHED), each);
    }
    EXPECT_EQ(shared.bytes(Kind::PREFETCHED), 0u);
}

} // namespace
