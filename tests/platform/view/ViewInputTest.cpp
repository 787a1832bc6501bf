/*
 * Checks the two pieces that carry a page's requests onward: ViewInput::parse, which turns one
 * text line into a typed input or nothing, and InputQueue, which hands parsed inputs over in
 * order. The parse tests pair a table of accepted lines with one of refused lines, then look at
 * single fields where spaces, signs or limits matter. The queue tests build their inputs with the
 * same parse and dereference the result unchecked, so they rely on those lines being accepted.
 * They fill the queue to its limit, take shares from it, and wait on it in one thread while
 * another pushes.
 */
#include "view/ViewInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "view/InputQueue.h"

namespace {

using view::InputQueue;
using view::ViewInput;
using Kind = ViewInput::Kind;
using namespace std::chrono_literals;

TEST(ViewInput, ParsesEachKindOfLine) {
    struct Case {
        const char* line;
        Kind kind;
    };
    const Case cases[] = {
        {"touch began 0 540 960", Kind::Touch},
        {"touch cancelled 9 0 0", Kind::Touch},
        {"pinch 540 960 300 600", Kind::Pinch},
        {"type a, b \"c\"", Kind::Type},
        {"delete", Kind::Delete},
        {"return", Kind::Return},
        {"rotate", Kind::Rotate},
        {"background", Kind::Background},
        {"foreground", Kind::Foreground},
        {"sample camera 1", Kind::Picture},
        {"range AA:BB:01 out", Kind::Range},
        {"drop AA:BB:01", Kind::Drop},
        {"stall AA:BB:01 5", Kind::Stall},
        {"return\r", Kind::Return},
        {"measure AA:BB:01", Kind::Measure},
        {"send AA:BB:01 K,DCV,,AUTO,+, 1.502,V", Kind::Send},
        {"control", Kind::Control},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto in = ViewInput::parse(c.line);
        // Fatal, because the next line dereferences the result; the test ends at the first line
        // that is refused.
        ASSERT_TRUE(in);
        EXPECT_EQ(in->kind, c.kind);
    }
    const auto touch = ViewInput::parse("touch moved 1 12.5 -3");
    ASSERT_TRUE(touch);
    EXPECT_EQ(touch->phase, ViewInput::Phase::Moved);
    EXPECT_EQ(touch->id, 1);
    EXPECT_FLOAT_EQ(touch->x, 12.5f);
    EXPECT_FLOAT_EQ(touch->y, -3.f);
    // Just one space after the word is the separator. The second one and the trailing one belong
    // to the text and come through untouched.
    EXPECT_EQ(ViewInput::parse("type  two  spaces ")->text, " two  spaces ");
    const auto sample = ViewInput::parse("sample camera 1");
    EXPECT_TRUE(sample->camera);
    EXPECT_EQ(sample->sample, 1);
    EXPECT_TRUE(sample->text.empty());
    const auto line = ViewInput::parse("send AA:BB:01  K,測定, 1.5 ");
    EXPECT_EQ(line->text, "AA:BB:01");
    EXPECT_EQ(line->line, " K,測定, 1.5 "); // as it stands
    const auto range = ViewInput::parse("range AA:BB:01 in");
    EXPECT_TRUE(range->inRange);
    EXPECT_EQ(range->text, "AA:BB:01");
}

TEST(ViewInput, RefusesWhatThePageMayNotAsk) {
    const char* const bad[] = {
        "",
        "tap 1 2",
        "touch began 10 1 2", // touch ids 0 to 9
        "touch began -1 1 2",
        "touch pressed 0 1 2",
        "touch began 0 1",
        "touch began 0 nan 2",
        "touch began 0 1e9 2",
        "pinch 1 2 0 100", // a distance of zero
        "type ",
        "delete 5",
        "rotate now",
        "picture picker /etc/passwd", // only the server names files
        "sample picker ../x",
        "sample album 0",
        "sample picker -1",
        "range AA:BB/../x out",
        "range AA:BB:01 sideways",
        "drop",
        "stall AA:BB:01 0",
        "stall AA:BB:01 61",
        "stall AA:BB:01 inf",
        "measure",
        "measure AA:BB:01 now",
        "send AA:BB:01",
        "send AA:BB:01 ",
        "send ../x K,1",
        "send AA:BB:01 K,\x01",
        "control now",
    };
    for (const char* line : bad) EXPECT_FALSE(ViewInput::parse(line)) << line;
    EXPECT_FALSE(ViewInput::parse("type " + std::string(ViewInput::MOST_TEXT + 1, 'x')));
    // The limit counts what follows the address: exactly MOST_LINE characters pass, one more is
    // refused.
    EXPECT_FALSE(ViewInput::parse("send A " + std::string(ViewInput::MOST_LINE + 1, 'x')));
    EXPECT_TRUE(ViewInput::parse("send A " + std::string(ViewInput::MOST_LINE, 'x')));
}

TEST(InputQueue, HandsOverInOrderAndRefusesAFlood) {
    InputQueue queue;
    ViewInput a = *ViewInput::parse("touch began 0 1 2");
    ViewInput b = *ViewInput::parse("touch ended 0 3 4");
    EXPECT_TRUE(queue.push({a, b}));
    auto taken = queue.take();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0], a);
    EXPECT_EQ(taken[1], b);
    EXPECT_TRUE(queue.take().empty());

    for (std::size_t i = 0; i < InputQueue::MOST; ++i) ASSERT_TRUE(queue.push(a));
    EXPECT_FALSE(queue.push(b));
    EXPECT_EQ(queue.size(), InputQueue::MOST);
    queue.take();
    // Several inputs go in all together or not at all.
    for (std::size_t i = 0; i + 1 < InputQueue::MOST; ++i) ASSERT_TRUE(queue.push(a));
    // MOST - 1 are queued, so the pair would make MOST + 1. The unchanged size shows that the
    // first of the two was not left behind.
    EXPECT_FALSE(queue.push({a, b}));
    EXPECT_EQ(queue.size(), InputQueue::MOST - 1);
}

TEST(InputQueue, TakesABoundedShareAndStopsAfterAnInputThatEndsTheFrame) {
    InputQueue queue;
    const ViewInput move = *ViewInput::parse("touch moved 0 1 2");
    const ViewInput rotate = *ViewInput::parse("rotate");
    // These seven leave in four shares: two moves, cut off by the limit of 2; then move and
    // rotate, twice; then the last rotate alone. The input that matches is part of the share it
    // ends.
    ASSERT_TRUE(queue.push({move, move, move, rotate, move, rotate, rotate}));
    const auto isRotate = [](const ViewInput& in) { return in.kind == Kind::Rotate; };
    EXPECT_EQ(queue.take(2, isRotate).size(), 2u);
    EXPECT_EQ(queue.take(10, isRotate), (std::vector<ViewInput>{move, rotate}));
    EXPECT_EQ(queue.take(10, isRotate), (std::vector<ViewInput>{move, rotate}));
    EXPECT_EQ(queue.take(10, isRotate), (std::vector<ViewInput>{rotate}));
    EXPECT_TRUE(queue.take(10, isRotate).empty());
}

TEST(InputQueue, AWaitEndsWhenAnInputComes) {
    InputQueue queue;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.waitUntil(start + 30ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    std::thread page([&] {
        std::this_thread::sleep_for(20ms);
        queue.push(*ViewInput::parse("rotate"));
    });
    // Ten seconds is only the upper bound; the push after about 20 ms ends the wait.
    EXPECT_TRUE(queue.waitUntil(std::chrono::steady_clock::now() + 10s));
    // The thread uses the queue by reference, so it must finish before the queue goes out of
    // scope.
    page.join();
    // The deadline has already passed and the answer is still true: the wait before took nothing
    // out.
    EXPECT_TRUE(queue.waitUntil(std::chrono::steady_clock::now())); // one is queued
}

} // namespace
