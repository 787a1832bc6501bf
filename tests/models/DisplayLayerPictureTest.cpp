// The displays' layer pictures are stored as their ink box and its place in
// the face-sized picture, or a face whose outline spans it as its inked
// pieces (the faces shown only reduced also with fewer pixels, naming the
// size they stand for). A display drawn from them is the
// display drawn from the same pictures whole: the same pictures at the same sizes and
// places, and the same pixels, at the phone's and the tablet's resource set
// and both at full size and reduced as the measuring screen shows it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MeterTestSupport.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/RenderTexture.h"
#include "engine/TextureCache.h"
#include "models/DUVA108DAV.h"
#include "models/OVKQ109BT.h"
#include "models/OVKQ110BT.h"
#include "models/RAZI108ZA.h"
#include "models/VORI107RE.h"
#include "support/PngChunks.h"
#include "support/WholePicture.h"

using modeltest::ModelTest;
using modeltest::ModelWithLink;

namespace {

struct Face {
    std::vector<std::string> pictures; // shown, drawing order
    std::vector<engine::Rect> boxes;   // their bounding boxes in the display
    std::vector<std::uint8_t> pixels;  // the display drawn
};

class DisplayLayerPictureTest : public ModelTest {
protected:
    // The display drawn at `scale` over a light plate, with the pictures it shows.
    static Face draw(engine::Node* display, float scale) {
        Face face;
        collect(display, face);
        const engine::Size size = display->getContentSize();
        display->setScale(scale);
        display->setPosition(0, 0);
        auto* target = engine::RenderTexture::create(int(size.width * scale + 0.5f), int(size.height * scale + 0.5f));
        target->beginWithClear(236 / 255.0f, 238 / 255.0f, 232 / 255.0f, 1);
        target->draw(display);
        target->end();
        engine::Image* image = target->newImage();
        face.pixels.assign(image->getData(), image->getData() + image->getDataLen());
        image->release();
        return face;
    }
    static void collect(engine::Node* node, Face& face) {
        const std::string& name = node->getName();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 && node->isVisible()) {
            face.pictures.push_back(name);
            face.boxes.push_back(node->getBoundingBox());
        }
        for (engine::Node* child : node->getChildren()) collect(child, face);
    }
    // Loads each picture as a whole picture (its stored pixels or pieces laid
    // on a clear canvas of its full size) under the key its file loads by.
    // The count of pictures stored as their box or pieces. Each is held
    // until released, as the display's nodes would: the cache lets go of
    // textures nobody holds.
    int loadWhole(const std::vector<std::string>& pictures) {
        auto& cache = engine::TextureCache::getInstance();
        cache.removeAllTextures();
        int placed = 0;
        for (const std::string& name : pictures) {
            const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(name);
            if (cache.getTextureForKey(path)) continue;
            engine::Image stored;
            if (!stored.initWithImageFile(path)) continue;
            placed += stored.isPlaced();
            const int w = stored.getCanvasWidth(), h = stored.getCanvasHeight();
            const std::vector<unsigned char> rgba = testsupport::wholePixels(stored);
            engine::Image pixels;
            EXPECT_TRUE(pixels.initWithRawData(rgba.data(), w, h));
            if (stored.getFullWidth() == w && stored.getFullHeight() == h) {
                hold(cache.addImage(&pixels, path));
                continue;
            }
            // A picture stored with fewer pixels keeps the size it stands for.
            std::vector<unsigned char> png;
            EXPECT_TRUE(pixels.encodePNG(png, true));
            const std::string bytes =
                testsupport::withChunk(std::string(png.begin(), png.end()), engine::Image::FULL_SIZE_CHUNK,
                                       testsupport::be32(std::uint32_t(stored.getFullWidth())) +
                                           testsupport::be32(std::uint32_t(stored.getFullHeight())));
            engine::Image whole;
            EXPECT_TRUE(whole.initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
            EXPECT_EQ(whole.getFullWidth(), stored.getFullWidth());
            hold(cache.addImage(&whole, path));
        }
        return placed;
    }
    void hold(engine::Texture2D* texture) {
        if (!texture) return;
        texture->retain();
        held_.push_back(texture);
    }
    void releaseHeld() {
        for (engine::Texture2D* texture : held_) texture->release();
        held_.clear();
    }
    std::vector<engine::Texture2D*> held_;

    // The display drawn from the resource set (its folder, at its content
    // scale) from the stored boxes, then from the whole pictures, at full
    // size and reduced.
    void expectSameDisplay(const std::function<engine::Node*()>& display, const std::string& folder,
                           float contentScale) {
        engine::Director::getInstance()->setContentScaleFactor(contentScale);
        engine::FileUtils::getInstance()->setSearchPaths({folder + "/"});
        for (float scale : {1.0f, 0.45f}) {
            SCOPED_TRACE(testing::Message() << folder << " at " << scale);
            engine::TextureCache::getInstance().removeAllTextures();
            const Face stored = draw(display(), scale);
            ASSERT_GT(stored.pictures.size(), 1u);
            EXPECT_GT(loadWhole(stored.pictures), 0) << "no picture of the display is stored as its box";
            const Face whole = draw(display(), scale);
            EXPECT_EQ(stored.pictures, whole.pictures);
            EXPECT_TRUE(stored.boxes == whole.boxes);
            ASSERT_EQ(stored.pixels.size(), whole.pixels.size());
            EXPECT_TRUE(stored.pixels == whole.pixels);
            releaseHeld();
        }
    }
};

enum class Display { Q109, Q107_MEASURING, Q107_HI, Q108, Q108U, Q110 };

struct LayerCase {
    Display display;
    const char* name;
    const char* folder; // the phone's resource set or the tablet's
    float contentScale;
};

class DisplayLayerPictureCase : public DisplayLayerPictureTest, public testing::WithParamInterface<LayerCase> {};

// One case per display and resource set, so each stays short.
TEST_P(DisplayLayerPictureCase, DisplayFromStoredBoxesIsTheDisplayFromWholePictures) {
    const LayerCase& c = GetParam();
    switch (c.display) {
    case Display::Q109: {
        ModelWithLink<OVKQ109BT> q109;
        expectSameDisplay(
            [&] {
                return q109.model->createDisplay(q109.record("OVKQ109BT,Δ結線,V結線,200,V,201,V,<10,V,116,Ohm,逆相,,"),
                                                 false, true, 0);
            },
            c.folder, c.contentScale);
        break;
    }
    case Display::Q107_MEASURING: {
        ModelWithLink<VORI107RE> q107;
        expectSameDisplay(
            [&] { return q107.model->createDisplay(q107.record("VORI107RE,3W,101,V,正常,1.5,V,"), true, true, 0); },
            c.folder, c.contentScale);
        break;
    }
    case Display::Q107_HI: {
        ModelWithLink<VORI107RE> q107;
        expectSameDisplay(
            [&] { return q107.model->createDisplay(q107.record("VORI107RE,3W,101,V,正常,Hi,V,"), false, true, 0); },
            c.folder, c.contentScale);
        break;
    }
    case Display::Q108U: {
        ModelWithLink<DUVA108DAV> q108u;
        expectSameDisplay(
            [&] {
                return q108u.model->createDisplay(q108u.record("OVKQ108A ,3P,正常,101,V,,,,,>20.0,V,OFF,,ON,,,"), false,
                                                  true, 0);
            },
            c.folder, c.contentScale);
        break;
    }
    case Display::Q108: {
        ModelWithLink<RAZI108ZA> q108;
        expectSameDisplay(
            [&] {
                return q108.model->createDisplay(q108.record("RAZI108ZA,3P,正常,101,V,1.5,V,ON,OFF,ON,"), false, true,
                                                 0);
            },
            c.folder, c.contentScale);
        break;
    }
    case Display::Q110: {
        ModelWithLink<OVKQ110BT> q110;
        expectSameDisplay(
            [&] { return q110.model->createDisplay(q110.record("OVKQ110BT,2000,1234,lx,AUTO-RANGE"), false, 0); },
            c.folder, c.contentScale);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, DisplayLayerPictureCase,
                         testing::Values(LayerCase{Display::Q109, "OVKQ109BT", "xxhdpi", 2.25f},
                                         LayerCase{Display::Q109, "OVKQ109BT", "xxxhdpi", 3.0f},
                                         LayerCase{Display::Q107_MEASURING, "VORI107RE_measuring", "xxhdpi", 2.25f},
                                         LayerCase{Display::Q107_MEASURING, "VORI107RE_measuring", "xxxhdpi", 3.0f},
                                         LayerCase{Display::Q107_HI, "VORI107RE_hi", "xxhdpi", 2.25f},
                                         LayerCase{Display::Q107_HI, "VORI107RE_hi", "xxxhdpi", 3.0f},
                                         LayerCase{Display::Q108U, "DUVA108DAV", "xxhdpi", 2.25f},
                                         LayerCase{Display::Q108U, "DUVA108DAV", "xxxhdpi", 3.0f},
                                         LayerCase{Display::Q108, "RAZI108ZA", "xxhdpi", 2.25f},
                                         LayerCase{Display::Q108, "RAZI108ZA", "xxxhdpi", 3.0f},
                                         LayerCase{Display::Q110, "OVKQ110BT", "xxhdpi", 2.25f},
                                         LayerCase{Display::Q110, "OVKQ110BT", "xxxhdpi", 3.0f}),
                         [](const testing::TestParamInfo<LayerCase>& info) {
                             return std::string(info.param.name) +
                                    (std::string(info.param.folder) == "xxhdpi" ? "_phone" : "_tablet");
                         });

} // namespace
