/*
 * Offers the import of a template file, with the choosing and importing done by a web page that is
 * kept out of sight. The two buttons in the contents run scripts in that page, and the page
 * answers with messages that onPageMessage() reads to show the busy overlay, remove it or go on to
 * the drawing menu. The header and footer buttons lead to other screens through leaveFor(), which
 * drops the surface listener before the scene is replaced. A change of the surface builds the
 * whole screen anew, page included.
 */
#include "screens/SceneImport.h"

#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/WebView.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/SceneNewData.h"
#include "screens/SceneOpenData.h"
#include "screens/SceneRecentData.h"
#include "screens/ScreenWidgets.h"
#include "widgets/ModalBusy.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {
constexpr const char* BUSY_NAME = "busy";
// These call functions that the loaded page has to define, so the names must match the page letter
// for letter.
constexpr const char* OPEN_SCRIPT = "openFileChooser();";
constexpr const char* IMPORT_SCRIPT = "doImportFotEnginex();";
constexpr float SLIDE_TIME = 0.1f;
const engine::Color4B HEADER_COLOUR{54, 175, 71, 255};
const engine::Color4B FOOTER_COLOUR{30, 154, 10, 255};

struct Tab {
    const char* normal;
    const char* pressed;
    int tag;
    const char* label; // null: no label
    bool active;       // false: the current tab, no handler
};
// The footer is filled from left to right in this order. The current tab uses one picture for both
// states, so it looks the same when touched.
const Tab TABS[] = {
    {"recent_0.png", "recent_1.png", SceneImport::TAG_RECENT, "scene.recentdata", true},
    {"folder_0.png", "folder_1.png", SceneImport::TAG_OPEN, "scene.opendata", true},
    {"around_0.png", "around_1.png", SceneImport::TAG_NEW, "scene.newdata", true},
    {"drawing_1.png", "drawing_1.png", SceneImport::TAG_DRAWING, nullptr, false},
};

// Nine-slice drawing is switched on before the size is set, so the picture's corners keep their
// shape when it is stretched. The title starts out black; a caller with a dark picture sets
// another colour afterwards.
engine::ui::Button* nineSliceButton(const char* picture, const Size& size, const std::string& title, float fontSize) {
    engine::ui::Button* button = engine::ui::Button::create(picture);
    button->setScale9Enabled(true);
    button->setContentSize(size);
    button->setTitleFontName(SceneCommons::BODY_FONT);
    button->setTitleFontSize(fontSize);
    button->setTitleColor(engine::Color3B::black());
    button->setTitleText(title);
    return button;
}
} // namespace

SceneImport* SceneImport::create() { return engine::createAutoreleased<SceneImport>(); }

SceneImport::~SceneImport() = default;

bool SceneImport::init() {
    if (!Scene::init()) return false;
    ScreenWidgets::drawAreas(this);
    handlingRotate();
    return true;
}

void SceneImport::drawContents(Size& size, Vec2& centre, float s) {
    engine::LayerColor* contents = SceneCommons::createArea(engine::Color4B(255, 255, 255, 255), size, centre);
    const auto handler = [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); };

    // The page lies wholly outside the band, to its lower left.
    webView_ = engine::ui::WebView::create();
    // Positions are relative to the contents. For contents of 800 by 400 the view is 800 by 384
    // around (-400, -200), so it covers -800 to 0 across and -392 to -8 upwards and touches none
    // of the band.
    webView_->setContentSize(Size(size.width, size.height - 16));
    webView_->setPosition(Vec2(size.width / -2, size.height / -2));
    webView_->setOnDidFinishLoading([](engine::ui::WebView*, const std::string&) {});
    // The scheme and the callback are set before loadURL(), so a message sent while the page loads
    // already finds its handler.
    webView_->setJavascriptInterfaceScheme(SCHEME);
    webView_->setOnJSCallback([this](engine::ui::WebView*, const std::string& url) { onPageMessage(url); });
    contents->addChild(webView_);
    webView_->loadURL(PAGE_URL);

    if (engine::Scale9Sprite* frame = engine::Scale9Sprite::create("input_1.png")) {
        frame->setContentSize(Size(400, 160));
        frame->setPosition(Vec2(size.width / 2, size.height / 2));
        // Out of 255, so the frame is only a faint background for the controls.
        frame->setOpacity(16);
        contents->addChild(frame);
    }
    if (engine::Label* label = ScreenWidgets::label("テンプレートファイル選択", SceneCommons::BODY_FONT, 20 * s,
                                                    engine::Color3B::black())) {
        label->setAnchorPoint(Vec2(0, 0));
        // The text starts at the left edge of the select button, which is 360 wide and so reaches
        // 180 to each side. The button is 28 high, so 16 above the centre leaves a gap of 2.
        label->setPosition(Vec2(size.width / 2 - 180, size.height / 2 + 16));
        contents->addChild(label);
    }
    engine::ui::Button* select =
        nineSliceButton("display.png", Size(360, 28), "ここをタップして選択してください", 20 * s);
    select->setPosition(Vec2(size.width / 2, size.height / 2));
    select->setTag(TAG_SELECT);
    ScreenWidgets::bind(select, handler);
    contents->addChild(select);

    engine::ui::Button* add = nineSliceButton("modelbutton_b.png", Size(160, 32), "テンプレートに追加する", 20 * s);
    add->setTitleColor(engine::Color3B::white());
    // The button is 32 high, so it reaches from 44 to 76 below the centre and stays inside the
    // frame, which ends at 80.
    add->setPosition(Vec2(size.width / 2, size.height / 2 - 60));
    add->setTag(TAG_IMPORT);
    ScreenWidgets::bind(add, handler);
    contents->addChild(add);
    addChild(contents);
}

void SceneImport::drawHeader(Size& size, Vec2& centre, float s) {
    engine::LayerColor* header = SceneCommons::createArea(HEADER_COLOUR, size, centre);
    const auto handler = [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); };
    engine::ui::Button* arrow = ScreenWidgets::pictureButton("back_0.png", "back_1.png", s);
    const float w = arrow->getContentSize().width;
    // The arrow's left edge gets a margin of 8 s, with w taken as the width before scaling. The
    // text button below starts at 56 s, which is just where an arrow with w = 48 ends.
    arrow->setPosition(Vec2((w / 2 + 8) * s, 24 * s));
    arrow->setTag(TAG_BACK);
    ScreenWidgets::bind(arrow, handler);
    header->addChild(arrow);

    const std::string backText = SceneCommons::text("scene.back");
    const float textWidth = ScreenWidgets::textWidth(backText, SceneCommons::TITLE_FONT, 22 * s);
    // The 24 s on top of the measured text leave 12 s on each side and make the touch area wider
    // than the words. Both buttons carry TAG_BACK, so they act alike.
    engine::ui::Button* back = ScreenWidgets::textButton(backText, 22 * s, Size(textWidth + 24 * s, 48 * s));
    back->setPosition(Vec2(56 * s + back->getContentSize().width / 2, 24 * s));
    back->setTag(TAG_BACK);
    ScreenWidgets::bind(back, handler);
    header->addChild(back);
    addChild(header);
    SceneCommons::addHeaderShadow(this, size, centre);
}

void SceneImport::drawFooter(Size& size, Vec2& centre, float s) {
    engine::LayerColor* footer = SceneCommons::createArea(FOOTER_COLOUR, size, centre);
    const auto handler = [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); };
    // The centres lie 160 s apart, at 80, 240, 400 and 560 s.
    float x = 80 * s;
    for (const Tab& tab : TABS) {
        engine::ui::Button* button = engine::ui::Button::create(tab.normal, tab.pressed);
        button->setContentSize(Size(160 * s, 96 * s));
        button->setScale(s);
        button->setPosition(Vec2(x, size.height / 2));
        button->setTag(tab.tag);
        if (tab.active) ScreenWidgets::bind(button, handler);
        if (tab.label) {
            if (engine::Label* label = ScreenWidgets::label(SceneCommons::text(tab.label), SceneCommons::TITLE_FONT, 20,
                                                            engine::Color3B::white())) {
                label->setAnchorPoint(Vec2(0.5f, 0));
                label->setPosition(Vec2(button->getContentSize().width / 2, 0));
                button->addChild(label);
            }
        }
        footer->addChild(button);
        x += 160 * s;
    }
    addChild(footer);
    SceneCommons::addFooterShadow(this, size, centre);
}

// Takes a null screen as "stay here" and returns before anything is stopped, so this screen keeps
// working. Otherwise the listener goes first: a surface change during the slide would put a new
// import screen in place of the one being opened.
void SceneImport::leaveFor(engine::Scene* next) {
    if (!next) return;
    unhandlingRotate();
    engine::TextureCache::getInstance().removeUnusedTextures();
    engine::SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
    SceneCommons::replaceWithSlideInLeft(next, SLIDE_TIME);
}

// The two page buttons act when the touch ends, the navigation buttons as soon as it begins. The
// return after ENDED keeps the two groups apart, so one tap on a navigation button leaves only
// once.
void SceneImport::touchButtonCallback(engine::Ref* sender, TouchType type) {
    const int tag = SceneCommons::tagOf(sender);
    if (type == TouchType::ENDED) {
        if (tag == TAG_SELECT) webView_->evaluateJS(OPEN_SCRIPT);
        if (tag == TAG_IMPORT) webView_->evaluateJS(IMPORT_SCRIPT);
        return;
    }
    if (type != TouchType::BEGAN) return;
    switch (tag) {
    case TAG_BACK: leaveFor(PendingScreens::make(PendingScreens::drawingMenu)); break;
    case TAG_NEW: leaveFor(SceneNewData::create()); break;
    case TAG_OPEN: leaveFor(SceneOpenData::create("")); break;
    case TAG_RECENT: leaveFor(SceneRecentData::create()); break;
    default: break;
    }
}

// The message is searched for known words and the first match decides. A start shows the overlay,
// a completion leaves the screen, a file name changes nothing, and other messages count as the end
// of an import that did not complete.
void SceneImport::onPageMessage(const std::string& message) {
    engine::log("%s", message.c_str());
    if (message.find("import-start") != std::string::npos) {
        // A repeated start message must not stack a second overlay, since the removal by name
        // below is meant for one.
        if (!getChildByName(BUSY_NAME)) {
            ModalBusy* busy = ModalBusy::create();
            busy->setName(BUSY_NAME);
            addChild(busy, 10);
        }
        return;
    }
    if (message.find("import-complete") != std::string::npos) {
        if (engine::Scene* menu = PendingScreens::make(PendingScreens::drawingMenu)) {
            // On success the overlay needs no removal, as it goes away with this scene.
            leaveFor(menu);
        } else {
            // No drawing menu in this build: the screen stays, ready for another import.
            removeChildByName(BUSY_NAME, true);
        }
        return;
    }
    if (message.find("import-filename-") != std::string::npos) return;
    // The overlay is lifted so that the buttons can be used again. Removing it when none is shown
    // does no harm, so a message outside an import may end here too.
    removeChildByName(BUSY_NAME, true);
    webView_->setVisible(true);
}

// The new screen loads its page from the start, and nothing is carried over from the old one. The
// listener is removed first, so a second change cannot replace this scene again.
void SceneImport::handlingRotate() {
    SceneCommons::listen(this, SceneCommons::EVENT_SURFACE_CHANGED, [this](engine::EventCustom*) {
        unhandlingRotate();
        engine::TextureCache::getInstance().removeUnusedTextures();
        engine::SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
        SceneCommons::replaceScene(create());
    });
}

// Removal goes by the event's name, so no pointer to the listener has to be kept.
void SceneImport::unhandlingRotate() { SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED); }

} // namespace btframework
