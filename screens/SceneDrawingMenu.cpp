/*
 * Lays out three choice buttons between a header and a footer, and turns the path of a picture
 * into an editor scene. The path travels in steps: the event listener stores it, update() has it
 * decoded, openPicked() shrinks a picture that is too large through a render texture, and
 * openDrawingEditor() replaces the menu. Rotation watching has to stop before the lock is taken,
 * and restoreMenu() is the way back from a step that fails. A turn does not adjust the layout but
 * puts a new menu in place of this one.
 */
#include "screens/SceneDrawingMenu.h"

#include <algorithm>
#include <new>

#include "core/AppShell.h"
#include "core/DrawViewNativeInterface.h"
#include "core/ReturnCode.h"
#include "engine/Director.h"
#include "engine/EventCustom.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Log.h"
#include "engine/RenderTexture.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/TransitionZoomFlipAngular.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "screens/MainMenu.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/SceneTemplateData.h"
#include "screens/ScreenOpening.h"
#include "screens/ScreenWidgets.h"
#include "widgets/ModalBusy.h"

namespace btframework {

namespace {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

struct Mode {
    const char* key;
    int tag;
};
// The order here is the order of the buttons from left to right; the tag is what
// touchButtonCallback_ModeSelection() switches on.
constexpr Mode MODES[] = {{"scene.selectpicture", SceneDrawingMenu::TAG_PICTURE},
                          {"scene.camera", SceneDrawingMenu::TAG_CAMERA},
                          {"scene.template", SceneDrawingMenu::TAG_TEMPLATE}};

} // namespace

SceneDrawingMenu* SceneDrawingMenu::create() { return engine::createAutoreleased<SceneDrawingMenu>(); }

// A longer side of 8186 gives 0.5, and 1000 by 500 gives 4.093, which callers read as "fits". An
// empty size gives 1 instead of a division by zero.
float SceneDrawingMenu::shrinkFactor(const Size& pixels) {
    const float longer = std::max(pixels.width, pixels.height);
    return longer > 0 ? MAX_SIDE / longer : 1.0f;
}

// The search is case-sensitive and not tied to the end of the path: "a.png.bak" gives the PNG
// name, "a.PNG" the JPEG one.
std::string SceneDrawingMenu::shrunkFileName(const std::string& path) {
    return path.find(".png") != std::string::npos ? "tempImage.png" : "tempImage.jpg";
}

bool SceneDrawingMenu::init() {
    if (!Scene::init()) return false;
    SceneCommons::Areas a = SceneCommons::areas();
    // The contents leave 160 s (portrait) or 144 s (landscape) for the bars.
    a.contents = Size(a.size.width, a.size.height - (a.portrait ? 160 : 144) * a.s);
    // With s = 1 and a portrait height of 1000 the contents are 840 high and centred at 516, so
    // they span 96 to 936: 96 stay free for the footer and 64 for the header. In landscape the
    // header's share is 48.
    a.contentsCentre = a.origin + Vec2(a.size.width / 2, a.contents.height / 2 + 96 * a.s);
    drawContents_ModeSelection(a.contents, a.contentsCentre, a.s);
    drawHeader(a.header, a.headerCentre, a.s);
    drawFooter(a.footer, a.footerCentre, a.s);
    handlingRotate();
    pictureListener =
        SceneCommons::listen(this, SceneCommons::EVENT_SELECTED_PICTURE, [this](engine::EventCustom* event) {
            auto* path = static_cast<const std::string*>(event->getUserData());
            if (!path || path->empty()) return;
            // The watch must end before the lock below turns the surface. Otherwise the turn would
            // replace this menu with a fresh one, and the stored path would be lost with it.
            stopWatching();
            if (SceneCommons::isPortrait()) {
                auto* director = engine::Director::getInstance();
                const Size v = director->getVisibleSize();
                const Vec2 o = director->getVisibleOrigin();
                // The portrait layout is squeezed into the landscape frame. For 1080 by 1920 with
                // a zero origin the scales are 1.78 and 0.5625, and the shift of (420, -420) moves
                // the centre from (540, 960) to (960, 540).
                setScaleX(v.height / v.width);
                setScaleY(v.width / v.height);
                setPosition(Vec2((o.y - o.x) + (v.height - v.width) / 2, (o.x - o.y) + (v.width - v.height) / 2));
            }
            AppShell::lockRotation(static_cast<LockRotation>(2));
            // Only a copy of the path is kept here; update() acts on it in the next frame. A
            // second event before then overwrites the first.
            picturePath = *path;
            DrawViewNativeInterface::log(SceneCommons::EVENT_SELECTED_PICTURE);
        });
    scheduleUpdate();
    return true;
}

void SceneDrawingMenu::drawHeader(const Size& size, const Vec2& centre, float s) {
    engine::LayerColor* header = SceneCommons::createArea(SceneCommons::BAR_COLOUR, size, centre);
    SceneCommons::addHeaderTitle(header, SceneCommons::text("scene.drawing"), s);
    addChild(header);
    SceneCommons::addHeaderShadow(this, size, centre);
}

void SceneDrawingMenu::drawContents_ModeSelection(const Size& size, const Vec2& centre, float s) {
    engine::LayerColor* contents = SceneCommons::createArea(SceneCommons::CONTENTS_COLOUR, size, centre);
    addChild(contents);
    if (engine::Label* caption =
            engine::Label::createWithTTF(SceneCommons::text("scene.modeselection"), SceneCommons::BODY_FONT, 22 * s)) {
        caption->setColor(engine::Color3B::black());
        caption->setPosition(Vec2(caption->getContentSize().width / 2 + 8, size.height - 24 * s));
        contents->addChild(caption);
    }
    engine::ui::ListView* list = engine::ui::ListView::create();
    list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    list->setBounceEnabled(true);
    list->setContentSize(Size(size.width, size.height - 48 * s));
    list->setPosition(Vec2(0, 0));
    // The three buttons share a single list item, so the list scrolls them as one row.
    engine::ui::Layout* item = engine::ui::Layout::create();
    item->setContentSize(Size(size.width, 96));
    float left = 8;
    for (const Mode& mode : MODES) {
        engine::Sprite* plate = engine::Sprite::create("modelbutton_b.png");
        // A button whose plate picture is missing is left out, and the next one moves up into its
        // place because left has not advanced.
        if (!plate) continue;
        const Size ps = plate->getContentSize();
        plate->setPosition(Vec2(left + ps.width / 2, 48));
        engine::ui::Button* button = engine::ui::Button::create();
        button->setTitleText(SceneCommons::text(mode.key));
        button->setTitleFontName(SceneCommons::TITLE_FONT);
        button->setTitleFontSize(16);
        button->setContentSize(ps);
        button->setPosition(Vec2(ps.width / 2, ps.height / 2));
        button->setTag(mode.tag);
        ScreenWidgets::bind(button, [this](engine::Ref* r, TouchType t) { touchButtonCallback_ModeSelection(r, t); });
        plate->addChild(button);
        item->addChild(plate);
        // The edge is cut to a whole number before the gap is added: 8 + 150.5 = 158.5 becomes
        // 158, so the next plate starts at 166.
        left = static_cast<float>(static_cast<int>(left + ps.width)) + 8;
    }
    list->pushBackCustomItem(item);
    contents->addChild(list);
}

void SceneDrawingMenu::drawFooter(const Size& size, const Vec2& centre, float s) {
    engine::LayerColor* footer = SceneCommons::createArea(SceneCommons::BAR_COLOUR, size, centre);
    MainMenu::createMenu(footer, size, centre, s, RETURN_DRAWING_MENU);
    SceneCommons::listen(footer, SceneCommons::EVENT_MENU_SELECTED,
                         [](engine::EventCustom*) { RotationWatch::stopWithForeground(); });
    addChild(footer);
    SceneCommons::addFooterShadow(this, size, centre);
}

void SceneDrawingMenu::handlingRotate() {
    rotation_.startWithForeground(
        this, [this] { turned(); }, [this] { rebuild(); });
}

// Only the rotation timer is unscheduled, not every callback as in rebuild(): update() has to go
// on running, since it picks up the stored path.
void SceneDrawingMenu::stopWatching() {
    RotationWatch::stopWithForeground();
    unschedule("checkRotate");
}

void SceneDrawingMenu::rebuild() {
    unscheduleAllCallbacks();
    RotationWatch::stopWithForeground();
    SceneCommons::replaceScene(create());
}

// The caches are emptied before rebuild() makes the new menu, so pictures that nothing holds are
// gone before new ones are loaded.
void SceneDrawingMenu::turned() {
    engine::TextureCache::getInstance().removeUnusedTextures();
    engine::SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
    rebuild();
}

void SceneDrawingMenu::touchButtonCallback_ModeSelection(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    switch (SceneCommons::tagOf(sender)) {
    case TAG_PICTURE: DrawViewNativeInterface::showImageUI(false); break;
    case TAG_CAMERA: DrawViewNativeInterface::showCameraUI(false); break;
    case TAG_TEMPLATE: {
        // This choice replaces the scene at once, so timers and watch end first. The two choices
        // above leave the menu standing and running.
        unscheduleAllCallbacks();
        RotationWatch::stopWithForeground();
        std::string key = "drawing";
        SceneCommons::replaceWithSlideInRight(SceneTemplateData::create(key), 0.1f);
        break;
    }
    default: break;
    }
}

void SceneDrawingMenu::update(float) {
    if (picturePath.empty()) return;
    const std::string path = picturePath;
    // Clearing the member before the decoding starts makes the following frames return early, so
    // one picture is opened once.
    picturePath.clear();
    // The editor opens on the picture once it is decoded off the main thread.
    ScreenOpening::afterPictures(
        {path}, [this, path] { openPicked(path); }, ScreenOpening::Bound::PAST);
}

void SceneDrawingMenu::openPicked(std::string path) {
    engine::Sprite* picture = engine::Sprite::create(path);
    if (!picture) {
        // A file that does not load as a picture opens nothing: the menu
        // stands as it was before the picture came.
        engine::log("SceneDrawingMenu: %s is not a picture", path.c_str());
        restoreMenu();
        return;
    }
    const float scaleFactor = engine::Director::getInstance()->getContentScaleFactor();
    const Size own = picture->getContentSize();
    // The content size is in points, so the scale factor turns it into pixels for the limit. With
    // 3000 by 2000 points and a factor of 2 the longer side is 6000 pixels, f is about 0.682 and
    // the target becomes 2046 by 1364 points.
    const float f = shrinkFactor(Size(own.width * scaleFactor, own.height * scaleFactor));
    if (f >= 1) {
        openDrawingEditor(path);
        return;
    }
    engine::RenderTexture* target =
        engine::RenderTexture::create(static_cast<int>(own.width * f), static_cast<int>(own.height * f));
    if (!target) {
        restoreMenu();
        return;
    }
    target->beginWithClear(0, 0, 0, 0);
    engine::LayerColor* holder = engine::LayerColor::create(engine::Color4B(30, 154, 10, 255), own.width, own.height);
    // Holder and picture are both anchored at the lower left corner, so scaling the holder by f
    // fills the target from its origin.
    holder->setAnchorPoint(Vec2(0, 0));
    holder->setPosition(Vec2(0, 0));
    holder->setScale(f);
    picture->setAnchorPoint(Vec2(0, 0));
    picture->setPosition(Vec2(0, 0));
    holder->addChild(picture);
    target->draw(holder);
    target->end();
    DrawViewNativeInterface::log("renderTexture->end()");
    const std::string name = shrunkFileName(path);
    // The format is read from the name just chosen, so file ending and encoding agree. The length
    // test keeps size() - 4 from wrapping below zero.
    const auto format = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 ? engine::Image::Format::PNG
                                                                                         : engine::Image::Format::JPG;
    ModalBusy* busy = ModalBusy::create();
    if (busy) addChild(busy, 10);
    retain(); // until the written picture has been handed on
    const bool started =
        target->saveToFile(name, format, true, [this](engine::RenderTexture*, const std::string& written) {
            std::string copy = written;
            // The path is captured by value because the lambda outlives the reference it came
            // from, and the lambda is mutable because openDrawingEditor() takes a non-const
            // reference.
            engine::Director::getInstance()->getScheduler()->runOnMainThread([this, copy]() mutable {
                if (engine::Node* waiting = getChildByName(BUSY_NAME)) waiting->removeFromParentAndCleanup(true);
                openDrawingEditor(copy);
                // The release comes last: it may drop the final reference to this menu, so no
                // member may be touched after it.
                release();
            });
        });
    if (busy) busy->setName(BUSY_NAME);
    if (!started) {
        if (busy) busy->removeFromParentAndCleanup(true);
        restoreMenu();
        // When the save does not start, this release balances the retain() above.
        release();
    }
}

void SceneDrawingMenu::restoreMenu() {
    setScale(1.0f);
    setPosition(Vec2(0, 0));
    AppShell::unlockRotation();
    // The old watch and its timer go before a new one starts, so two watches never run side by
    // side.
    RotationWatch::stopWithForeground();
    unschedule("checkRotate");
    // Watching again against the orientation the menu was laid out for, so
    // a frame the lock has turned meanwhile rebuilds it.
    rotation_.restartWithForeground(
        this, [this] { turned(); }, [this] { rebuild(); });
}

void SceneDrawingMenu::openDrawingEditor(std::string& path) {
    DrawViewNativeInterface::log("openDrawingEditor()");
    // The editor is made before any timer is stopped, so a failure leaves a menu that still works.
    // The null argument stands where SceneMeasuring passes its data set.
    engine::Scene* editor = PendingScreens::make(PendingScreens::drawingEditor, nullptr, path);
    if (!editor) {
        restoreMenu();
        PendingScreens::notAvailable();
        return;
    }
    // Replaced, not pushed: every way out of the editor makes a new screen,
    // so a menu kept below it would only pile up on the scene stack.
    unscheduleAllCallbacks();
    SceneCommons::replaceWithZoomFlip(editor, 0.2f, engine::TransitionScene::Orientation::RIGHT_OVER);
}

} // namespace btframework
