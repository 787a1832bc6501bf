// Openings on the phone's way, with frames going on: a screen opened once its
// pictures are decoded ahead, off the main thread.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "screens/ScreenOpening.h"
#include "tests/screens/PhoneWayOpening.h"
#include "tests/screens/ScreenFlowFixture.h"

namespace screentest {
namespace {

using btframework::ScreenOpening;

class ScreenOpeningTest : public ScreenFlowTest {
protected:
    // A plan of a drawing's size (4000 x 3000, 48 MB decoded), shaded so that
    // its decode takes a while.
    std::string largePlan() {
        constexpr int W = 4000, H = 3000;
        std::vector<unsigned char> rgba(std::size_t(W) * H * 4);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                unsigned char* p = &rgba[(std::size_t(y) * W + x) * 4];
                p[0] = static_cast<unsigned char>(x * 7 + y);
                p[1] = static_cast<unsigned char>(y * 3);
                p[2] = static_cast<unsigned char>(x ^ y);
                p[3] = 255;
            }
        }
        engine::Image image;
        image.initWithRawData(rgba.data(), W, H);
        const std::string path = tmp + "/plan.png";
        EXPECT_TRUE(image.saveToPNG(path, true));
        return path;
    }
};

// The opening's limit passes while its large plan is still being decoded:
// the screen that asked stays, frames going on, until the decode lands, and
// the screen opens on the plan decoded ahead instead of decoding it again on
// the main thread.
TEST_F(ScreenOpeningTest, PastItsLimitAnOpeningWaitsForThePictureBeingDecoded) {
    PhoneWayOpening phoneWay;
    ScreenOpening::setMaxWait(0); // late from the first frame on
    launch();
    // A screen of its own asks: nothing moves it on meanwhile.
    engine::Scene* from = engine::Scene::create();
    director()->replaceScene(from);
    frame();
    ASSERT_EQ(director()->getRunningScene(), from);
    const std::string plan = largePlan();
    engine::TextureCache& cache = engine::TextureCache::getInstance();

    int opened = 0, openedWidth = 0;
    ScreenOpening::afterPictures(
        {plan},
        [&] {
            ++opened;
            // The textures of what was decoded ahead are made before the screen opens.
            if (const engine::Texture2D* made = cache.getTextureForKey(plan)) openedWidth = made->getPixelsWide();
        },
        ScreenOpening::Bound::PAST);
    ASSERT_TRUE(ScreenOpening::waiting());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!phoneWay.prefetcher().decoding(plan) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_TRUE(phoneWay.prefetcher().decoding(plan)) << "the plan's decode began";

    frame();
    EXPECT_EQ(opened, 0) << "the decode goes on past the limit";
    EXPECT_EQ(director()->getRunningScene(), from);
    int frames = 1;
    PhoneWayOpening::untilOpened([&] {
        frame();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(openedWidth, 4000) << "opened on the plan decoded ahead";
    EXPECT_GT(frames, 1) << "frames went on meanwhile";
    EXPECT_EQ(phoneWay.prefetcher().heldCount(), 0u);
}

} // namespace
} // namespace screentest
