#pragma once
// Openings as on the phone, for a test's scope: a screen opens once its
// pictures are decoded off the main thread (ScreenOpening), the wait ending by
// its pictures alone however loaded the machine. holdRoom() keeps the
// prefetcher's room taken by another picture, so that an opening waits with
// frames going on; giveRoom(limit) hands it back with the limit given. The
// prefetcher's limit and the within-tap openings are put back at the end.
//
//   PhoneWayOpening phoneWay;
//   phoneWay.holdRoom();
//   tap(row); run(0.1);          // ScreenOpening::waiting()
//   phoneWay.giveRoom();
//   phoneWay.untilOpened(frame); // the screen is built

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "screens/ScreenOpening.h"

namespace screentest {

class PhoneWayOpening {
public:
    PhoneWayOpening() {
        btframework::ScreenOpening::setOpensWithinTap(false);
        btframework::ScreenOpening::setMaxWait(60);
    }
    ~PhoneWayOpening() {
        btframework::ScreenOpening::setOpensWithinTap(true);
        btframework::ScreenOpening::setMaxWait(btframework::ScreenOpening::MAX_WAIT);
        prefetcher().setByteLimit(engine::TextureCache::PREFETCH_BYTES);
    }
    PhoneWayOpening(const PhoneWayOpening&) = delete;
    PhoneWayOpening& operator=(const PhoneWayOpening&) = delete;

    static engine::PicturePrefetcher& prefetcher() { return engine::TextureCache::getInstance().getPrefetcher(); }

    // Another picture decoded ahead takes the prefetcher's whole room (what
    // it held before is dropped).
    void holdRoom() {
        other_ = engine::FileUtils::getInstance()->fullPathForFilename("Q103/scale_high.png");
        engine::TextureCache::getInstance().cancelPrefetch();
        engine::TextureCache::getInstance().prefetch({other_});
        prefetcher().waitUntilIdle();
        ASSERT_EQ(prefetcher().heldCount(), 1u);
        prefetcher().setByteLimit(prefetcher().heldBytes());
    }
    // The other picture taken; the limit as given.
    void giveRoom(std::size_t limit = engine::TextureCache::PREFETCH_BYTES) {
        engine::Texture2D::Pixels taken;
        EXPECT_TRUE(prefetcher().take(other_, taken));
        prefetcher().setByteLimit(limit);
    }
    // Frames until the waiting opening has opened (10 s at most).
    template <class Frame>
    static void untilOpened(Frame frame) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (btframework::ScreenOpening::waiting() && std::chrono::steady_clock::now() < giveUp) frame();
        EXPECT_FALSE(btframework::ScreenOpening::waiting());
    }

private:
    std::string other_;
};

} // namespace screentest
