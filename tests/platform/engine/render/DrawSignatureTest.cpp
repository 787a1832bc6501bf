// Comparing two frames' drawing lists: drawings that stayed the same are
// paired even when others are added or removed around them, so only the
// boxes of what changed count as changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/render/DrawSignature.h"

namespace {

using engine::DrawSignature;
using engine::Rect;

// One drawing: its identity (what it draws) and its box.
struct Drawing {
    int id;
    Rect box;
};

const Rect PICTURE(40, 60, 911, 1300); // a display-sized picture, unchanged throughout

// Small drawings id first .. first+count-1, in a row below the picture.
std::vector<Drawing> row(int first, int count) {
    std::vector<Drawing> drawings;
    for (int i = 0; i < count; ++i) drawings.push_back({first + i, Rect(float((first + i) % 64) * 20, 1400, 16, 16)});
    return drawings;
}

void fill(DrawSignature& signature, const std::vector<Drawing>& drawings) {
    signature.reset(engine::AffineTransform::identity(), Rect(0, 0, 2048, 1536));
    for (const Drawing& d : drawings) {
        signature.beginEntry(&d.box);
        signature.add(d.id);
    }
}

std::vector<Drawing> join(std::vector<std::vector<Drawing>> parts) {
    std::vector<Drawing> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(DrawSignatureTest, AnUnchangedPictureStaysPairedWhenDrawingsAreAddedOrRemovedAroundIt) {
    const Drawing picture{1000, PICTURE};
    const Drawing added{2000, Rect(10, 10, 16, 16)};
    const Drawing changed{3000, Rect(1500, 10, 30, 20)};
    struct Case {
        const char* name;
        std::vector<Drawing> before, now;
        std::size_t changedBoxes;
    };
    const Case cases[] = {
        {"added before it, another changed after",
         join({row(0, 10), {picture}, row(100, 10), {{5, Rect(1500, 10, 30, 20)}}}),
         join({row(0, 5), {added}, row(5, 5), {picture}, row(100, 10), {changed}}), 3},
        {"removed before it, another added after (as many drawings)", join({row(0, 10), {picture}, row(100, 10)}),
         join({row(0, 4), row(5, 5), {picture}, row(100, 10), {changed}}), 2},
        {"added before it in a long list, the last one changed",
         join({row(0, 300), {picture}, row(1000 + 1, 300), {{7, Rect(1500, 10, 30, 20)}}}),
         join({{added}, row(0, 300), {picture}, row(1000 + 1, 300), {changed}}), 3},
        {"removed before it in a long list, another added after", join({row(0, 300), {picture}, row(1000 + 1, 300)}),
         join({row(1, 299), {picture}, row(1000 + 1, 150), {changed}, row(1000 + 151, 150)}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawSignature before, now;
        fill(before, c.before);
        fill(now, c.now);
        Rect pixels;
        std::vector<Rect> boxes;
        EXPECT_EQ(DrawSignature::compare(before, now, pixels, &boxes), DrawSignature::Change::AREA);
        EXPECT_EQ(boxes.size(), c.changedBoxes);
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), PICTURE), 0);
        for (const Rect& box : boxes) EXPECT_LE(box.size.width * box.size.height, 30 * 20);
    }
}

TEST(DrawSignatureTest, DrawingsInAnotherOrderOrOfUnknownExtentCountAsChanged) {
    const Drawing a{1, Rect(0, 0, 10, 10)}, b{2, Rect(20, 0, 10, 10)}, c{3, Rect(40, 0, 10, 10)};
    DrawSignature before, now;
    Rect pixels;
    std::vector<Rect> boxes;
    // Swapped: one of the two is drawn over the other now.
    fill(before, {a, b, c});
    fill(now, {b, a, c});
    EXPECT_EQ(DrawSignature::compare(before, now, pixels, &boxes), DrawSignature::Change::AREA);
    EXPECT_EQ(boxes.size(), 2u);
    // An added drawing that can touch any pixel.
    fill(now, {a, b, c});
    now.beginEntry(nullptr);
    now.add(4);
    EXPECT_EQ(DrawSignature::compare(before, now, pixels, &boxes), DrawSignature::Change::ALL);
    // Nothing in common.
    fill(now, {{9, a.box}});
    EXPECT_EQ(DrawSignature::compare(before, now, pixels, &boxes), DrawSignature::Change::ALL);
    fill(now, {a, b, c});
    EXPECT_EQ(DrawSignature::compare(before, now, pixels, &boxes), DrawSignature::Change::NONE);
}

} // namespace

namespace {

// A struct of strings and vectors as painting nodes keep them.
struct Item {
    std::vector<float> points;
    std::vector<float> widths;
    std::string label;
    auto fields() const { return std::tie(points, widths, label); }
};
struct Items {
    std::string title;
    std::vector<Item> items;
    bool shown = true;
    auto fields() const { return std::tie(title, items, shown); }
};

// Whether one drawing of each compares as unchanged.
bool sameDrawing(const Items& a, const Items& b) {
    const Rect box(0, 0, 10, 10);
    DrawSignature before, now;
    for (auto [signature, items] : {std::pair{&before, &a}, std::pair{&now, &b}}) {
        signature->reset(engine::AffineTransform::identity(), Rect(0, 0, 100, 100));
        signature->beginEntry(&box);
        signature->addFields(*items);
    }
    Rect pixels;
    return DrawSignature::compare(before, now, pixels) == DrawSignature::Change::NONE;
}

} // namespace

// Every member counts, strings and vectors by their length too, so that
// values shifted from one member or element into the next do not compare
// the same.
TEST(DrawSignatureTest, AStructsFieldsAreAddedMemberByMember) {
    const Items base{"ab", {{{1, 2}, {4}, "c"}, {{3}, {}, ""}}, true};
    struct Case {
        const char* name;
        Items changed;
    };
    const Case cases[] = {
        {"a character moved from the title into a label", {"a", {{{1, 2}, {4}, "bc"}, {{3}, {}, ""}}, true}},
        {"a point moved among the widths", {"ab", {{{1}, {2, 4}, "c"}, {{3}, {}, ""}}, true}},
        {"a label moved into the next item", {"ab", {{{1, 2}, {4}, ""}, {{3}, {}, "c"}}, true}},
        {"an item fewer", {"ab", {{{1, 2}, {4}, "c"}}, true}},
        {"a point", {"ab", {{{1, 2.5f}, {4}, "c"}, {{3}, {}, ""}}, true}},
        {"a plain member", {"ab", {{{1, 2}, {4}, "c"}, {{3}, {}, ""}}, false}},
    };
    EXPECT_TRUE(sameDrawing(base, base));
    for (const Case& c : cases) EXPECT_FALSE(sameDrawing(base, c.changed)) << c.name;
}
