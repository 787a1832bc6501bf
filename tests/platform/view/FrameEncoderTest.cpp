#include "view/FrameEncoder.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace {

using view::FrameEncoder;
using namespace std::chrono_literals;

constexpr int W = 64, H = 48;

// A picture of one colour, as cairo keeps it (B G R A bytes).
std::vector<std::uint8_t> solid(FrameEncoder& encoder, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> pixels = encoder.buffer(W, H);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = b;
        pixels[i + 1] = g;
        pixels[i + 2] = r;
        pixels[i + 3] = 255;
    }
    return pixels;
}

// The decoded frame's pixel at (x, y) as R G B.
std::vector<int> decodedAt(const std::string& jpeg, int x, int y) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    std::vector<unsigned char> row(cinfo.output_width * 3);
    std::vector<int> rgb;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[] = {row.data()};
        const int line = int(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, rows, 1);
        if (line == y) rgb = {row[x * 3], row[x * 3 + 1], row[x * 3 + 2]};
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return rgb;
}

TEST(FrameEncoder, EncodesTheColoursCairoStores) {
    FrameEncoder encoder;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(encoder.submit(solid(encoder, 200, 40, 10), W, H, t0));
    const auto frame = encoder.newer(0, 5s);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->number, 1u);
    EXPECT_EQ(frame->width, W);
    EXPECT_EQ(frame->height, H);
    const auto rgb = decodedAt(frame->jpeg, 10, 10);
    ASSERT_EQ(rgb.size(), 3u);
    EXPECT_NEAR(rgb[0], 200, 6);
    EXPECT_NEAR(rgb[1], 40, 6);
    EXPECT_NEAR(rgb[2], 10, 6);
}

TEST(FrameEncoder, MakesAFrameOnlyWhenThePictureChanged) {
    FrameEncoder encoder(1000);
    auto now = std::chrono::steady_clock::now();
    const auto hand = [&](std::uint8_t red) {
        now += 10ms;
        EXPECT_TRUE(encoder.submit(solid(encoder, red, 0, 0), W, H, now));
        encoder.drain();
    };
    hand(10);
    hand(10);
    hand(10);
    EXPECT_EQ(encoder.framesMade(), 1u);
    EXPECT_EQ(encoder.unchangedPictures(), 2u);
    hand(90);
    EXPECT_EQ(encoder.framesMade(), 2u);
    EXPECT_EQ(encoder.latest()->number, 2u);
    // A poll for a frame after the newest waits and answers none.
    EXPECT_FALSE(encoder.newer(2, 20ms));
}

TEST(FrameEncoder, TakesAtMostThirtyPicturesASecond) {
    FrameEncoder encoder;
    const auto t0 = std::chrono::steady_clock::now();
    // One frame of a 60 Hz loop after another for one second.
    int taken = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const auto now = t0 + std::chrono::microseconds(frame * 16667);
        if (!encoder.due(now)) continue;
        if (encoder.submit(solid(encoder, std::uint8_t(frame), 0, 0), W, H, now)) ++taken;
        encoder.drain();
    }
    EXPECT_EQ(taken, 30);
    // Too early, and a buffer of the wrong size, are refused.
    const auto last = t0 + std::chrono::microseconds(59 * 16667);
    EXPECT_FALSE(encoder.submit(solid(encoder, 1, 2, 3), W, H, last + 1ms));
    EXPECT_FALSE(encoder.submit(std::vector<std::uint8_t>(10), W, H, last + 1s));
}

// The pictures a 60 Hz loop of 600 frames hands in are taken, its frames
// each up to 1.5 ms early or late; after hurry() at frame `hurryAt`.
int takenOfJitteryLoop(int hurryAt = -1) {
    FrameEncoder encoder;
    const auto t0 = std::chrono::steady_clock::now();
    int taken = 0;
    for (int frame = 0; frame < 600; ++frame) {
        const auto now = t0 + std::chrono::microseconds(frame * 16667 + (frame % 3 - 1) * 1500);
        if (frame == hurryAt) encoder.hurry(now);
        if (encoder.due(now) && encoder.submit(solid(encoder, std::uint8_t(frame), 0, 0), W, H, now)) ++taken;
        encoder.drain();
    }
    return taken;
}

TEST(FrameEncoder, KeepsThirtyASecondWhenFramesComeEarlyOrLateAndTwiceThatWhenHurried) {
    // Ten seconds: a picture for every other frame, never more.
    EXPECT_EQ(takenOfJitteryLoop(), 300);
    // Hurried for HURRY (150 ms: nine frames), every frame's picture is taken.
    const int hurried = int(FrameEncoder::HURRY / std::chrono::microseconds(16667));
    EXPECT_NEAR(takenOfJitteryLoop(300), 300 + hurried / 2, 1);
}

TEST(FrameEncoder, RefusesAPictureWhileTheWorkerIsBusy) {
    FrameEncoder encoder(1000);
    auto now = std::chrono::steady_clock::now();
    // A big picture keeps the worker busy for a while; the next one handed in
    // at once is dropped, not queued.
    const int w = 2048, h = 1536;
    std::vector<std::uint8_t> big = encoder.buffer(w, h);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = std::uint8_t(i * 7);
    std::vector<std::uint8_t> next = encoder.buffer(w, h);
    ASSERT_TRUE(encoder.submit(std::move(big), w, h, now));
    now += 1s;
    const bool busy = !encoder.due(now);
    const bool second = encoder.submit(std::move(next), w, h, now);
    encoder.drain();
    if (!busy) GTEST_SKIP() << "the worker finished before the second picture";
    EXPECT_FALSE(second);
    EXPECT_EQ(encoder.framesMade(), 1u);
}

// After hurry() the next picture is taken at once, in the middle of a slot and
// while the worker still encodes the last one (or has not begun it: then the
// new picture takes its place): it is encoded next; one more is refused until
// then.
TEST(FrameEncoder, AfterHurryTakesTheNextPictureAtOnceEvenWhileEncoding) {
    FrameEncoder encoder;
    const auto t0 = std::chrono::steady_clock::now();
    const int w = 2048, h = 1536;
    std::vector<std::uint8_t> big = encoder.buffer(w, h);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = std::uint8_t(i * 7);
    std::vector<std::uint8_t> next = encoder.buffer(w, h);
    for (std::size_t i = 0; i < next.size(); ++i) next[i] = std::uint8_t(i * 13);
    const std::vector<std::uint8_t> shown = next;
    ASSERT_TRUE(encoder.submit(std::move(big), w, h, t0));
    encoder.hurry(t0 + 1ms);
    EXPECT_TRUE(encoder.due(t0 + 1ms));
    EXPECT_TRUE(encoder.submit(std::move(next), w, h, t0 + 1ms));
    EXPECT_FALSE(encoder.due(t0 + 2ms));
    encoder.drain();
    ASSERT_TRUE(encoder.latest());
    EXPECT_EQ(encoder.latest()->jpeg, FrameEncoder::encodeJpeg(shown.data(), w, h, FrameEncoder::QUALITY));
}

// Whoever waited for the encoder finds the frame already announced to the
// listener (the view server's polls wait on that number).
TEST(FrameEncoder, AnnouncesAFrameBeforeDrainReturns) {
    FrameEncoder encoder(1000);
    std::atomic<std::uint64_t> heard{0};
    encoder.setPublished([&](std::uint64_t number) {
        std::this_thread::sleep_for(50ms); // a listener slower than the waiter
        heard = number;
    });
    ASSERT_TRUE(encoder.submit(solid(encoder, 10, 20, 30), W, H, std::chrono::steady_clock::now()));
    encoder.drain();
    EXPECT_EQ(heard.load(), 1u);
    encoder.setPublished(nullptr);
}

// A buffer that comes back under an id it was handed in under holds what was
// drawn into it then, whichever way it went (taken and encoded, refused,
// replaced while waiting, found unchanged); one handed out new, at another
// size (a turn keeps the bytes), or handed in at a wrong size has a new id.
TEST(FrameEncoder, ABuffersIdComesBackOnlyWithWhatWasDrawnUnderIt) {
    FrameEncoder encoder(1000);
    struct Drawn {
        std::uint32_t tag;
        int width, height;
    };
    std::map<std::uint64_t, Drawn> drawnUnder; // what was last drawn under each id
    auto now = std::chrono::steady_clock::now();
    int comebacks = 0;
    for (std::uint32_t frame = 1; frame <= 400; ++frame) {
        const bool turned = frame % 50 >= 40;
        const int w = turned ? H : W, h = turned ? W : H;
        std::uint64_t id = 0;
        std::vector<std::uint8_t> pixels = encoder.buffer(w, h, &id);
        ASSERT_NE(id, 0u);
        ASSERT_EQ(pixels.size(), std::size_t(w) * std::size_t(h) * 4);
        const auto known = drawnUnder.find(id);
        if (known != drawnUnder.end()) {
            std::uint32_t tag = 0;
            std::memcpy(&tag, pixels.data(), sizeof tag);
            ASSERT_EQ(tag, known->second.tag) << "frame " << frame << ": buffer " << id << " holds another picture";
            ASSERT_TRUE(known->second.width == w && known->second.height == h)
                << "frame " << frame << ": buffer " << id << " was drawn at another size";
            ++comebacks;
        }
        // Every third frame draws what it drew before (found unchanged).
        const std::uint32_t tag = frame % 3 == 0 ? frame - 1 : frame;
        std::memset(pixels.data(), int(tag & 0xFF), pixels.size());
        std::memcpy(pixels.data(), &tag, sizeof tag);
        if (frame % 37 == 0) { // handed in at a wrong size: what it holds is not known
            encoder.submit(std::move(pixels), w + 1, h, now, id);
            drawnUnder.erase(id);
        } else {
            drawnUnder[id] = {tag, w, h};
            if (frame % 4 != 0) encoder.hurry(now);
            encoder.submit(std::move(pixels), w, h, now, id);
        }
        now += frame % 5 == 0 ? 10ms : 100us;
        if (frame % 7 == 0) encoder.drain();
    }
    EXPECT_GT(comebacks, 100);
    // A fresh encoder's buffers are new.
    FrameEncoder fresh;
    std::uint64_t first = 0, second = 0;
    auto a = fresh.buffer(W, H, &first);
    auto b = fresh.buffer(W, H, &second);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
}

} // namespace
