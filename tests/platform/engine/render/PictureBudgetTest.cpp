// The shared picture budget: the least recently drawn picture goes first,
// the total stays within the limit (but for the one entered last), and an
// owner's own removal neither counts nor calls back.

#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "engine/render/DerivedSurfaceCache.h"
#include "engine/render/PictureBudget.h"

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

} // namespace
