/*
 * Brings a picked picture to a size the editor accepts and reports its path. picked shows the
 * overlay and schedules load, which passes a small enough picture on as it is, or draws it smaller
 * and passes on the file written from that. Where load itself gives up it removes the overlay, and
 * ready_ is not called. One path is held at a time, so a second pick before load has run replaces
 * the first.
 */
#include "screens/DrawingEditorPictures.h"

#include <algorithm>

#include "core/DrawViewNativeInterface.h"
#include "drawing/DrawingImagePicker.h"
#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/RenderTexture.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "screens/DrawingEditorSave.h"
#include "widgets/ModalBusy.h"

namespace drawing {

namespace {
// Loading blocks the thread that draws, so this wait gives the overlay a chance to appear first.
constexpr float PICTURE_DELAY = 0.1f;
constexpr const char* LOAD_KEY = "SceneDrawingEditor.updateAddImage";

void log(const std::string& line) { btframework::DrawViewNativeInterface::log(line); }
} // namespace

void DrawingEditorPictures::attach(engine::Node* screen, const std::function<void(const std::string& path)>& ready) {
    screen_ = screen;
    ready_ = ready;
    pickedPath_.clear();
}

void DrawingEditorPictures::openPicker() {
    if (screen_->getChildByTag(TAG_PICKER)) return;
    if (DrawingImagePicker* picker = DrawingImagePicker::create()) {
        picker->setTag(TAG_PICKER);
        screen_->addChild(picker, 10);
    }
}

void DrawingEditorPictures::picked(const std::string& path) {
    if (!screen_->getChildByName(BUSY_NAME))
        if (btframework::ModalBusy* busy = btframework::ModalBusy::create()) {
            busy->setName(BUSY_NAME);
            // A picture that is never written (or a host that never answers)
            // must not keep the editor locked.
            busy->setWayOut(PICTURE_WAY_OUT, [this] { removeBusy(); });
            // Order 20 lies above the picker's 10, so the overlay covers the picker too. The name
            // set before is how removeBusy and a later pick find it.
            screen_->addChild(busy, 20);
        }
    if (engine::Node* picker = screen_->getChildByTag(TAG_PICKER)) picker->removeFromParentAndCleanup(true);
    pickedPath_ = path;
    screen_->schedule([this](float) { load(); }, PICTURE_DELAY, LOAD_KEY);
}

void DrawingEditorPictures::removeBusy() {
    if (engine::Node* busy = screen_->getChildByName(BUSY_NAME)) busy->removeFromParentAndCleanup(true);
}

void DrawingEditorPictures::load() {
    log("SceneDrawingEditor::updateAddImage");
    // A scheduled call repeats, so without this the picture would be loaded again at each
    // interval.
    screen_->unschedule(LOAD_KEY);
    if (pickedPath_.empty()) {
        removeBusy();
        return;
    }
    engine::Sprite* picture = engine::Sprite::create(pickedPath_);
    if (!picture) {
        log("updateAddImage no picture " + pickedPath_);
        removeBusy();
        return;
    }
    const engine::Size content = picture->getContentSize();
    const float csf = engine::Director::getInstance()->getContentScaleFactor();
    const engine::Size pixels(content.width * csf, content.height * csf);
    log("updateAddImage originalSize:" + std::to_string(static_cast<int>(pixels.width)) + "," +
        std::to_string(static_cast<int>(pixels.height)));
    // A longer side of 8186 pixels gives 0.5. One of exactly 4093 gives 1 and takes the path
    // without redrawing.
    const float f = MAX_SIDE / std::max(pixels.width, pixels.height);
    log("updateAddImage scale:" + std::to_string(f));
    if (f >= 1) {
        ready_(pickedPath_);
        return;
    }
    // The factor is a ratio, so it applies to the content size just as it does to pixels;
    // fractions are cut off.
    auto* target =
        engine::RenderTexture::create(static_cast<int>(content.width * f), static_cast<int>(content.height * f));
    if (!target) {
        removeBusy();
        return;
    }
    target->beginWithClear(0, 0, 0, 0);
    auto* layer = engine::LayerColor::create(engine::Color4B(30, 154, 10, 255), content.width, content.height);
    layer->setAnchorPoint(engine::Vec2(0, 0));
    layer->setPosition(engine::Vec2(0, 0));
    // Scaling the layer shrinks the picture with it as its child. The layer is opaque, so
    // transparent parts of the picture come out in its colour.
    layer->setScale(f);
    picture->setAnchorPoint(engine::Vec2(0, 0));
    picture->setPosition(engine::Vec2(0, 0));
    layer->addChild(picture, 0);
    target->draw(layer);
    target->end();
    log("renderTexture->end()");
    // Counting up before the name is built gives each reduced picture its own file, starting at
    // tempImage1. attach does not reset the count.
    ++tempImageCount_;
    const bool png = pickedPath_.find(".png") != std::string::npos;
    const std::string name = "tempImage" + std::to_string(tempImageCount_) + (png ? ".png" : ".jpg");
    // A copy, because another pick may change pickedPath_ before the file is written.
    const std::string picked = pickedPath_;
    // The screen (and with it this) stays until the written picture is handed over.
    auto self = DrawingEditorSave::hold(screen_);
    const bool started =
        target->saveToFile(name, true, [self, this, picked](engine::RenderTexture*, const std::string& path) {
            // The reference need not outlive this callback, and the path is used later on the main
            // thread.
            const std::string written = path;
            engine::Director::getInstance()->getScheduler()->runOnMainThread([self, this, picked, written] {
                engine::TextureCache::getInstance().removeUnusedTextures();
                // Drops the large original from the cache, where it would otherwise stay beside
                // its reduced copy.
                engine::TextureCache::getInstance().removeTextureForKey(picked);
                log("renderTexture->saveToFile() : " + written);
                ready_(written);
            });
        });
    log("updateAddImage return");
    if (!started) removeBusy();
}

} // namespace drawing
