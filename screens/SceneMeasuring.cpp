/*
 * Shows the live readings of a BTContext beside the list of recorded data, and steers the way to
 * the next screen. Three timers drive it: one counts time, one polls the context and watches its
 * leave state, and the frame update repaints link buttons, display, list, blinking and sound. Back
 * and link buttons do not change the scene themselves; they store leaveTarget and end the
 * transaction, and updateContext() calls leave() once the context reports that it has left. Turns
 * and mode changes go through rebuild(), which makes a new screen on the same context. The flag
 * left_ is set with every replacement, so a screen is replaced only once.
 */
#include "screens/SceneMeasuring.h"

#include <algorithm>
#include <new>

#include "core/AppShell.h"
#include "core/BTContext.h"
#include "core/BTData.h"
#include "core/BTDevice.h"
#include "core/BTDeviceDelegate.h"
#include "core/DrawViewNativeInterface.h"
#include "core/ModelDelegate.h"
#include "core/ModelManager.h"
#include "core/ReturnCode.h"
#include "engine/AudioEngine.h"
#include "engine/EventCustom.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/LayerColor.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "screens/DeviceListView.h"
#include "screens/MeasuringControlPanel.h"
#include "screens/MeasuringDataList.h"
#include "screens/MeasuringDeleteFooter.h"
#include "screens/MeasuringDeleteHeader.h"
#include "screens/MeasuringFooter.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/SceneDataDetails.h"
#include "screens/SceneNewData.h"
#include "widgets/ModalBusy.h"

namespace btframework {

// The sound state lives outside the scene because rebuild() swaps the scene while the music goes
// on; the new screen continues from the state it finds here.
int32_t tag_beep = BEEP_STOPPED;
// Counts frames from 0 to 59 for UpdateBlink().
int32_t blink_ct = 0;

namespace {

using engine::Color3B;
using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

constexpr const char* DISPLAY_NAME = "display";
// Both footers, the normal one and the one of record-delete mode, are added under this name, so
// code that needs a footer looks it up when called.
constexpr const char* FOOTER_NAME = "footer";
constexpr int BACKGROUND_TAGS[] = {SceneMeasuring::BG_NORMAL, SceneMeasuring::BG_PINK, SceneMeasuring::BG_LIGHTGREEN};
// Runs parallel to BACKGROUND_TAGS: the same index gives a background its tag and its picture, so
// both arrays must change together.
constexpr const char* BACKGROUND_PICTURES[] = {"display.png", "display_pink.png", "display_lightgreen.png"};
constexpr int Z_BACKGROUND = 0;
// The display is removed and added again in every frame; its fixed level keeps it above the
// backgrounds and below the buttons whatever the order of adding.
constexpr int Z_DISPLAY = 1;
constexpr int Z_BUTTON = 2;
const Color3B GREY{128, 128, 128};

// A plain layer of the size, placed by its centre.
engine::Layer* centredLayer(const Size& size, const Vec2& centre) {
    engine::Layer* layer = engine::Layer::create();
    layer->setContentSize(size);
    // Layers ignore their anchor by default; without this line the position would mean the lower
    // left corner and not the centre.
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(Vec2(0.5f, 0.5f));
    layer->setPosition(centre);
    return layer;
}

} // namespace

SceneMeasuring* SceneMeasuring::create(BTData* data, int code) {
    // init() reads the data set's file path, so a missing one is turned away here. The other
    // create() does accept a null context, and the drawing code checks for it throughout.
    if (!data) return nullptr;
    return engine::createAutoreleased<SceneMeasuring>(data, code);
}

SceneMeasuring* SceneMeasuring::create(BTContext* context, const std::vector<unsigned int>* keep) {
    return engine::createAutoreleased<SceneMeasuring>(context, keep);
}

// The three backgrounds come first, then the display pictures of the model. A model name that is
// not known yields the backgrounds alone.
std::vector<std::string> SceneMeasuring::picturesOf(const std::string& modelName) {
    std::vector<std::string> pictures(std::begin(BACKGROUND_PICTURES), std::end(BACKGROUND_PICTURES));
    std::string name = modelName;
    if (ModelDelegate* model = ModelManager::getModel(name)) {
        const std::vector<std::string> display = model->displayPictures();
        pictures.insert(pictures.end(), display.begin(), display.end());
    }
    return pictures;
}

SceneMeasuring::~SceneMeasuring() = default;

bool SceneMeasuring::init(BTData* data, int code) {
    BTContext* shared = BTContext::getInstance();
    // This way in begins a new transaction. A screen made by rebuild() skips it and enters through
    // the other init(), which only resumes the running one.
    if (!shared->beginTransaction(data, code)) return false;
    shared->csvPath = data->getCsvFilePath();
    return init(shared, nullptr);
}

bool SceneMeasuring::init(BTContext* withContext, const std::vector<unsigned int>* keep) {
    if (!Scene::init()) return false;
    // The display is built anew for every reading: the screen is kept as a
    // picture and only what changed is painted again.
    setUsesKeptSubtree(true);
    if (withContext) {
        withContext->resumeTransaction();
        context = withContext;
        // The mode is taken from the context, so it survives a rebuild. It has to be set before
        // the draw calls below, since each of them branches on it.
        viewMode = context->deleteMode;
    }
    // Copied before the parts are built, because actions() hands them a pointer to this member.
    if (keep) selection = *keep;
    if (context && context->model) engine::TextureCache::getInstance().prefetch(context->model->displayPictures());

    const SceneCommons::Areas a = SceneCommons::areas();
    drawContents(a.contents, a.contentsCentre, a.s);
    drawHeader(a.header, a.headerCentre, a.s);
    SceneCommons::addHeaderShadow(this, a.header, a.headerCentre);
    drawFooter(a.footer, a.footerCentre, a.s);
    SceneCommons::addFooterShadow(this, a.footer, a.footerCentre);

    // A long list is built over several frames; the spinner covers it meanwhile.
    if (listView && context && context->data && !context->displayFull && context->data->getRepogitory()->size() > 20) {
        // A list of 20 records gets no spinner, one of 21 does. drawDataList() removes it when the
        // list reports that it is complete.
        listBusy = ModalBusy::create();
        if (listBusy) addChild(listBusy);
    }

    handlingRotate();
    SceneCommons::listen(this, SceneCommons::EVENT_BACKGROUND, [this](engine::EventCustom*) {
        if (context && context->device) context->device->doBackgraund();
    });
    pictureListener =
        SceneCommons::listen(this, SceneCommons::EVENT_SELECTED_PICTURE, [this](engine::EventCustom* event) {
            auto* path = static_cast<const std::string*>(event->getUserData());
            if (!path) return;
            // The listener only stores the path; UpdateImagePath() opens the editor from the frame
            // update.
            picturePath = *path;
            DrawViewNativeInterface::log(SceneCommons::EVENT_SELECTED_PICTURE);
        });

    schedule([this](float dt) { updateTick(dt); }, TICK_INTERVAL, "updateTick");
    schedule([this](float dt) { updateContext(dt); }, POLL_INTERVAL, "updateContext");
    scheduleUpdate();
    return true;
}

bool SceneMeasuring::MessageBoxClosing(const MessageBox*, MessageBoxResult) { return true; }

// --- Timers -------------------------------------------------------------------

void SceneMeasuring::updateTick(float) { tick += 10; }

// Polls the context, then decides whether the screen may leave. The local b starts as the
// context's leave state and can be overruled by the time limit below.
void SceneMeasuring::updateContext(float dt) {
    if (!context) return;
    context->polling(dt);
    updateIntervalButton(false);

    int b = context->leaveState;
    // A value of -1 means that no request is being timed. onBack() and onSettings() store the
    // current tick here; a request made at tick 500 runs out once the tick exceeds 500 +
    // LEAVE_FALLBACK_MS.
    if (leaveRequestTick >= 0 && tick - leaveRequestTick > LEAVE_FALLBACK_MS) {
        // The leave goes on although the link has not reported down.
        leaveRequestTick = -1;
        b = BTContext::LEFT;
    } else if (b == BTContext::LINK_IN_USE && leaveTarget == RETURN_DEVICE_SETUP && !left_) {
        BTDevice* device = context->device;
        BTDeviceDelegate* model = device ? device->getDelegate() : nullptr;
        // The setup screen opens while the link is still in use, without an ended transaction. The
        // question is put again at every poll until the device's delegate is ready.
        if (model && model->readySetup()) {
            SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED);
            engine::Scene* next = PendingScreens::make(PendingScreens::deviceSetupView, context, false, false);
            if (next) {
                left_ = true;
                SceneCommons::replaceWithSlideInBottom(next, 0.1f);
            }
        }
    }

    // Acts on changes only. Going from LINK_IN_USE to a state in between shows the busy layer, and
    // the later change to LEFT leaves; a direct change to LEFT does both in this call.
    if (b != shownLeaveState) {
        if (shownLeaveState == BTContext::LINK_IN_USE) showLeaving();
        if (b == BTContext::LEFT) leave();
        shownLeaveState = b;
    }
}

void SceneMeasuring::showLeaving() {
    if (ModalBusy* busy = ModalBusy::create()) addChild(busy, 10);
}

// Picks the next screen from leaveTarget, which a button handler stored before. It does nothing
// when this screen has already been replaced.
void SceneMeasuring::leave() {
    if (left_) return;
    engine::Scene* next = nullptr;
    const auto flip = engine::TransitionScene::Orientation::LEFT_OVER;
    switch (leaveTarget) {
    case RETURN_DEVICE_LIST:
        SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED);
        next = DeviceListView::createScene(context, false);
        if (next) {
            left_ = true;
            SceneCommons::replaceWithSlideInBottom(next, 0.1f);
        }
        // The device list has its own transition and does not fall back to the new-data screen
        // below.
        return;
    case RETURN_RECENT_DATA:
        SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED);
        next = PendingScreens::make(PendingScreens::recentData);
        break;
    case RETURN_OPEN_DATA:
        SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED);
        // Without a data set there is no model to open the list for; next stays null and the
        // new-data screen is taken.
        if (context->data) next = PendingScreens::make(PendingScreens::openData, context->data->getModelID());
        break;
    // Here next stays null as well, and the line after the switch makes the screen.
    case RETURN_NEW_DATA: SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED); break;
    default:
        // Nowhere to go: the busy layer stays over the screen.
        return;
    }
    // The new-data screen stands in for a list screen this build does not have.
    if (!next) next = SceneNewData::create();
    if (!next) return;
    // Set only once a next scene exists, so a failed creation does not mark the screen as left.
    left_ = true;
    SceneCommons::replaceWithZoomFlip(next, 0.2f, flip);
}

void SceneMeasuring::handlingRotate() {
    // The first two callbacks carry the selected records over to the new screen, the third starts
    // with none. The first also stops all timers before it rebuilds.
    rotation_.startOnLink(
        this, context,
        [this] {
            unscheduleAllCallbacks();
            rebuild(&selection, Transition::NONE);
        },
        [this] { rebuild(&selection, Transition::NONE); }, [this] { rebuild(nullptr, Transition::NONE); });
}

void SceneMeasuring::unhandlingRotate() { SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED); }

// Replaces this screen by a new one on the same context. Mode, display size and transaction live
// in the context and carry over by themselves; the selection is passed on only if keep is given.
void SceneMeasuring::rebuild(const std::vector<unsigned int>* keep, Transition transition) {
    if (left_) return;
    SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED);
    // keep often points to this screen's own selection, so the new screen is built from a separate
    // copy.
    const std::vector<unsigned int> kept = keep ? *keep : std::vector<unsigned int>();
    SceneMeasuring* next = create(context, keep ? &kept : nullptr);
    if (!next) return;
    left_ = true;
    if (transition == Transition::FADE) {
        SceneCommons::replaceWithFade(next, 0.5f);
    } else {
        SceneCommons::replaceScene(next);
    }
}

// --- The frame ----------------------------------------------------------------

void SceneMeasuring::update(float dt) {
    // The order matters at the end: UpdateImagePath() may replace the scene, so it runs after
    // everything that paints this one.
    checkBTStatus();
    drawDisplay(dt);
    drawDataList();
    UpdateBlink();
    AudioPlay();
    UpdateImagePath();
}

void SceneMeasuring::UpdateBlink() {
    if (!context || !context->data) return;
    // The data set's own model says whether it is a wiring tester.
    std::string name = context->data->getModelName();
    ModelDelegate* owner = ModelManager::getModel(name);
    const bool wiring = owner && owner->isWiringTester();
    // The two kinds of model blink at opposite times: a wiring tester while it is not measuring,
    // any other model while it is.
    const bool runs = context->measuring != wiring;
    if (runs) {
        // The flag flips at counts 0 and 30, and the counter wraps at 60, so it changes every 30
        // frames. While nothing runs the counter holds its value.
        if (blink_ct % 30 == 0) context->blink = !context->blink;
        blink_ct += 1;
    }
    if (blink_ct >= 60) blink_ct = 0;
}

// Starts, pauses and resumes the looping sound to match the readings. The state goes from stopped
// to playing, then between paused and resumed; audio calls are made only on a change, although
// this runs in every frame.
void SceneMeasuring::AudioPlay() {
    if (!context) return;
    auto* audio = engine::AudioEngine::getInstance();
    // Only while the transaction runs: after back or a link button the last
    // reading's flags stay in the context, and the sound must not start again
    // while the screen leaves (it would go on looping on the next screen).
    const bool sound = context->state == BTContext::RUNNING && context->measuring && context->buzzerOn && context->beep;
    if (sound) {
        if (tag_beep == BEEP_STOPPED) {
            audio->playBackgroundMusic(BEEP_SOUND, true);
            tag_beep = BEEP_PLAYING;
            engine::log("Beep_play");
        } else if (tag_beep == BEEP_PAUSED) {
            audio->resumeBackgroundMusic();
            tag_beep = BEEP_RESUMED;
            engine::log("Beep_resume");
        }
    } else if (tag_beep == BEEP_PLAYING || tag_beep == BEEP_RESUMED) {
        audio->pauseBackgroundMusic();
        tag_beep = BEEP_PAUSED;
        engine::log("Beep_pause");
    }
}

// The only way back to BEEP_STOPPED. After it the sound starts from the beginning, whereas
// AudioPlay() merely pauses and resumes.
void SceneMeasuring::stopBeep() {
    if (tag_beep == BEEP_STOPPED) return;
    engine::AudioEngine::getInstance()->stopBackgroundMusic();
    tag_beep = BEEP_STOPPED;
    engine::log("Beep_stop");
}

void SceneMeasuring::UpdateImagePath() {
    if (picturePath.empty()) return;
    const std::string path = picturePath;
    // Cleared before any test, so each picture is tried once; one that arrives while the screen is
    // leaving is dropped.
    picturePath.clear();
    if (!PendingScreens::drawingEditor || !context || !context->data || left_) {
        if (!PendingScreens::drawingEditor) PendingScreens::notAvailable();
        return;
    }
    // The editor first: a picture it cannot open leaves this screen as it
    // is, with the message, rather than behind a spinner nothing removes.
    engine::Scene* next = PendingScreens::make(PendingScreens::drawingEditor, context->data, path);
    if (!next) {
        PendingScreens::notAvailable();
        return;
    }
    if (ModalBusy* busy = ModalBusy::create()) addChild(busy, 10);
    SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED);
    left_ = true;
    SceneCommons::replaceWithZoomFlip(next, 0.2f, engine::TransitionScene::Orientation::RIGHT_OVER);
}

// Shows the link button that fits the device's state. It runs in every frame and relies on
// headerLayer, which drawHeader_Normal() sets.
void SceneMeasuring::checkBTStatus() {
    if (!headerLayer || !context || !context->device) return;
    int linkTag = 0;
    bool settingsVisible = false;
    switch (context->device->getStatus()) {
    case CONNECTED:
    case OTHER:
        linkTag = TAG_CONNECTED;
        settingsVisible = true;
        break;
    case CONNECTING: linkTag = TAG_CONNECTING; break;
    case DISCONNECTED:
        // The reset makes this test fail from the next frame on, so the button is refreshed once
        // per lost link. It stands before the early return below, so an interval set while the
        // link is already down is reset too.
        if (context->interval >= 1) {
            context->interval = -1;
            updateIntervalButton(true);
        }
        linkTag = TAG_DISCONNECTED;
        break;
    // A status not listed leaves the buttons as they are.
    default: return;
    }
    // Nothing is touched while the shown button still fits.
    if (linkTag == shownLinkTag) return;
    shownLinkTag = linkTag;
    for (int tag : {TAG_DISCONNECTED, TAG_CONNECTING, TAG_CONNECTED}) {
        if (engine::Node* button = headerLayer->getChildByTag(tag)) button->setVisible(tag == linkTag);
    }
    if (engine::Node* settings = headerLayer->getChildByTag(TAG_SETTINGS)) settings->setVisible(settingsVisible);
}

// --- Areas --------------------------------------------------------------------

void SceneMeasuring::drawContents(const Size& size, const Vec2& centre, float s) {
    if (viewMode == VIEW_RECORD_DELETE) {
        drawContents_Delete(size, centre, s);
    } else {
        drawContents_Normal(size, centre, s);
    }
}

void SceneMeasuring::drawHeader(const Size& size, const Vec2& centre, float s) {
    if (viewMode == VIEW_RECORD_DELETE) {
        drawHeader_Delete(size, centre, s);
    } else {
        drawHeader_Normal(size, centre, s);
    }
}

void SceneMeasuring::drawFooter(const Size& size, const Vec2& centre, float s) {
    if (viewMode == VIEW_RECORD_DELETE) {
        drawFooter_Delete(size, centre, s);
    } else {
        drawFooter_Normal(size, centre, s);
    }
}

void SceneMeasuring::drawContents_Delete(const Size& size, const Vec2& centre, float s) {
    engine::LayerColor* contents = SceneCommons::createArea(engine::Color4B(27, 36, 49, 255), size, centre);
    addChild(contents);
    // In this mode the list takes the whole area and no display panel is built, so the display
    // code in the frame update finds nothing to paint.
    contents->addChild(drawDataList(size, Vec2(size.width / 2, size.height / 2), s));
}

void SceneMeasuring::drawHeader_Delete(const Size& size, const Vec2& centre, float s) {
    if (MeasuringDeleteHeader* header = MeasuringDeleteHeader::create(actions(), size, centre, s)) addChild(header);
}

void SceneMeasuring::drawFooter_Delete(const Size& size, const Vec2& centre, float s) {
    MeasuringDeleteFooter* footer = MeasuringDeleteFooter::create(actions(), size, centre, s);
    if (!footer) return;
    // The name lets the list's selection callback find this footer and refresh its badge.
    addChild(footer, 0, FOOTER_NAME);
}

// Bundles what the parts of the screen may use: the context, the selection and three callbacks.
// The pointer and the captured this belong to this screen, so the bundle is valid only as long as
// the screen lives.
MeasuringActions SceneMeasuring::actions() {
    MeasuringActions a;
    a.context = context;
    a.selection = &selection;
    a.rebuild = [this](const std::vector<unsigned int>* keep, bool fade) {
        rebuild(keep, fade ? Transition::FADE : Transition::NONE);
    };
    a.openDetails = [this](int record) { openDetails(record); };
    a.switchBuzzer = [this](engine::Node* button) { switchBuzzer(button); };
    return a;
}

void SceneMeasuring::openDetails(int record) {
    // The flag keeps a second tap from opening another details screen while the first transition
    // is under way.
    if (left_ || !context) return;
    SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED);
    SceneDataDetails* next = SceneDataDetails::create(context, record);
    if (!next) return;
    left_ = true;
    SceneCommons::replaceWithZoomFlip(next, 0.2f, engine::TransitionScene::Orientation::RIGHT_OVER);
}

void SceneMeasuring::drawContents_Normal(const Size& size, const Vec2& centre, float s) {
    engine::LayerColor* contents = SceneCommons::createArea(engine::Color4B(27, 36, 49, 255), size, centre);
    addChild(contents);
    const float W = size.width, H = size.height;
    // At full size no list is built, so listView is not set and init() adds no spinner.
    if (context && context->displayFull) {
        contents->addChild(drawDisplay(Size(W, H), Vec2(W / 2, H / 2), s));
    } else if (SceneCommons::isPortrait()) {
        // In portrait the display takes the upper third. With H = 900 it is 300 high and centred
        // at 750, and the list is 600 high and centred at 300, so they meet at 600.
        contents->addChild(drawDisplay(Size(W, H / 3), Vec2(W / 2, H - H / 6), s));
        contents->addChild(drawDataList(Size(W, 2 * H / 3), Vec2(W / 2, H / 3), s));
    } else {
        // In landscape each takes half the width: with W = 1000 the centres lie at 250 and 750.
        contents->addChild(drawDisplay(Size(W / 2, H), Vec2(W / 4, H / 2), s));
        contents->addChild(drawDataList(Size(W / 2, H), Vec2(3 * W / 4, H / 2), s));
    }
}

engine::ui::Button* SceneMeasuring::createLinkButton(const std::string& picture, int tag, engine::Node* lamp, float s) {
    engine::ui::Button* button = engine::ui::Button::create(picture + "_0.png", picture + "_1.png");
    button->setScale9Enabled(true);
    // Size and child positions are in the button's own units; setScale() enlarges them together,
    // so lamp and texts need no factor s.
    button->setContentSize(Size(160, 32));
    button->setScale(s);
    button->setTag(tag);
    button->addTouchEventListener([this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
    if (lamp) button->addChild(lamp);
    if (engine::Sprite* search = engine::Sprite::create("search.png")) {
        // Keeps 8 units free at the right edge: a picture 24 wide is centred at 160 - 8 - 12 =
        // 140.
        search->setPosition(Vec2(160 - 8 - search->getContentSize().width / 2, 16));
        button->addChild(search);
    }
    return button;
}

void SceneMeasuring::drawHeader_Normal(const Size& size, const Vec2& centre, float s) {
    const float W = size.width;
    const float y = 24 * s;
    headerLayer = SceneCommons::createArea(engine::Color4B(39, 49, 66, 255), size, centre);
    addChild(headerLayer);
    auto handler = [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); };

    engine::ui::Button* back = engine::ui::Button::create("back_0.png", "back_1.png");
    back->setScale(s);
    // Leaves a margin of 8 * s on the left: a picture 40 wide at s = 2 is centred at (20 + 8) * 2
    // = 56.
    back->setPosition(Vec2((back->getContentSize().width / 2 + 8) * s, y));
    back->setTag(TAG_BACK);
    back->addTouchEventListener(handler);
    headerLayer->addChild(back);

    engine::ui::Button* backText = engine::ui::Button::create("button_0.png");
    backText->setScale9Enabled(true);
    backText->setTitleFontName(SceneCommons::TITLE_FONT);
    backText->setTitleFontSize(22 * s);
    backText->setTitleText(SceneCommons::text("scene.back"));
    // The button is never made narrower than its own picture, however short the translated title
    // is.
    const float titleWidth =
        std::max(backText->getTitleRenderer()->getContentSize().width, backText->getNormalTextureSize().width);
    const float backWidth = titleWidth + 24 * s;
    backText->setContentSize(Size(backWidth, 48 * s));
    backText->setPosition(Vec2(56 * s + backWidth / 2, y));
    // Arrow and text carry the same tag, so both lead to onBack().
    backText->setTag(TAG_BACK);
    backText->addTouchEventListener(handler);
    headerLayer->addChild(backText);

    BTData* data = context ? context->data : nullptr;
    const std::string modelName = data ? data->getModelName() : std::string();
    if (engine::Label* name = engine::Label::createWithTTF(" " + modelName + " ", SceneCommons::TITLE_FONT, 24 * s)) {
        name->enableWrap(false);
        // A long model name is made smaller to fit a third of the width, so it does not run into
        // the buttons on either side.
        name->setOverflow(engine::Label::Overflow::SHRINK);
        name->setDimensions(W / 3, 0);
        name->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        name->setColor(GREY);
        name->setPosition(Vec2(W / 2, y));
        headerLayer->addChild(name);
    }

    ModelDelegate* model = context ? context->model : nullptr;
    if (model && model->hasSetupView(false)) {
        engine::ui::Button* settings = engine::ui::Button::create("config_0.png", "config_1.png");
        settings->setScale(s);
        // Placed to the left of the link button, which is 160 * s wide. With W = 800, s = 1 and a
        // picture 40 wide the centre is 800 - 160 - 1 - 20 = 619.
        settings->setPosition(Vec2(W - 160 * s - 1 - settings->getContentSize().width * s / 2, y));
        settings->setTag(TAG_SETTINGS);
        settings->addTouchEventListener(handler);
        headerLayer->addChild(settings);
    }

    const Vec2 linkCentre(W - 80 * s - 1, y);
    BTDevice* device = context ? context->device : nullptr;
    // Without a device there is no state to show, so one button stands for the missing choice and
    // the three state buttons are not built.
    if (!device) {
        engine::ui::Button* unselected = createLinkButton("input_r", TAG_UNSELECTED, nullptr, s);
        if (engine::Label* text =
                engine::Label::createWithTTF(SceneCommons::text("scene.unselected"), SceneCommons::TITLE_FONT, 20)) {
            text->enableWrap(false);
            text->setOverflow(engine::Label::Overflow::SHRINK);
            text->setDimensions(126, 0);
            text->setColor(SceneCommons::UNSELECTED_RED);
            text->setAnchorPoint(Vec2(0, 0.5f));
            text->setPosition(Vec2(4, 16));
            unselected->addChild(text);
        }
        unselected->setPosition(linkCentre);
        headerLayer->addChild(unselected);
        return;
    }

    struct Link {
        const char* picture;
        int tag;
    };
    const Link links[] = {{"input_o", TAG_DISCONNECTED}, {"input_b", TAG_CONNECTING}, {"input_g", TAG_CONNECTED}};
    // All three buttons are built at the same place, and checkBTStatus() later changes only which
    // one is visible.
    for (const Link& link : links) {
        engine::Sprite* lamp = nullptr;
        if (link.tag == TAG_CONNECTING) {
            lamp = SceneCommons::createStripAnimation("connecting.png", 16);
            lamp->setPosition(Vec2(16, 16));
        } else {
            lamp = engine::Sprite::create(link.tag == TAG_CONNECTED ? "connected.png" : "disconnected.png");
            if (lamp) lamp->setPosition(Vec2(8 + lamp->getContentSize().width / 2, 16));
        }
        engine::ui::Button* button = createLinkButton(link.picture, link.tag, lamp, s);
        if (engine::Label* serial = engine::Label::createWithTTF(device->getSerialNo(), SceneCommons::TITLE_FONT, 20)) {
            serial->enableWrap(false);
            serial->setOverflow(engine::Label::Overflow::SHRINK);
            serial->setDimensions(96, 0);
            serial->setHorizontalAlignment(engine::TextHAlignment::CENTER);
            serial->setColor(Color3B::white());
            serial->setPosition(Vec2(80, 16));
            button->addChild(serial);
        }
        button->setPosition(linkCentre);
        headerLayer->addChild(button);
    }
    // Called at once so that the stacked buttons are sorted out before the first frame shows them.
    checkBTStatus();
}

void SceneMeasuring::drawFooter_Normal(const Size& size, const Vec2& centre, float s) {
    if (MeasuringFooter* footer = MeasuringFooter::create(actions(), size, centre, s)) addChild(footer, 0, FOOTER_NAME);
}

// Builds the panel with its backgrounds and buttons once. The overload that takes a time replaces
// only the reading in it.
engine::Layer* SceneMeasuring::drawDisplay(const Size& size, const Vec2& centre, float s) {
    const float w = size.width, h = size.height;
    displayLayer = centredLayer(size, centre);
    for (int i = 0; i < 3; ++i) {
        engine::Scale9Sprite* background = engine::Scale9Sprite::create(BACKGROUND_PICTURES[i]);
        if (!background) continue;
        background->setContentSize(Size(w - 2, h - 2));
        background->setPosition(Vec2(w / 2, h / 2));
        displayLayer->addChild(background, Z_BACKGROUND, BACKGROUND_TAGS[i]);
    }
    // Paints a first reading with no time elapsed, and also hides the backgrounds that do not
    // belong to it.
    drawDisplay(0.0f);

    auto handler = [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); };
    const bool full = context && context->displayFull;
    engine::ui::Button* sizeButton = full ? engine::ui::Button::create("disp_normal_0.png", "disp_normal_1.png")
                                          : engine::ui::Button::create("disp_full_0.png", "disp_full_1.png");
    sizeButton->setScale(s);
    // The picture's size is scaled first, so the distance of 4 to the corner stays the same for
    // every s.
    const Size sizeButtonSize = sizeButton->getContentSize() * s;
    sizeButton->setPosition(Vec2(w - 4 - sizeButtonSize.width / 2, h - 4 - sizeButtonSize.height / 2));
    // The tag names the size a press leads to, not the one that is showing.
    sizeButton->setTag(full ? TAG_DISPLAY_NORMAL : TAG_DISPLAY_FULL);
    sizeButton->addTouchEventListener(handler);
    displayLayer->addChild(sizeButton, Z_BUTTON);

    engine::ui::Button* camera = engine::ui::Button::create("camera_0.png", "camera_1.png");
    camera->setScale(s);
    const Size cameraSize = camera->getContentSize() * s;
    camera->setPosition(Vec2(4 + cameraSize.width / 2, h - 4 - cameraSize.height / 2));
    camera->setTag(TAG_CAMERA);
    camera->addTouchEventListener(handler);
    // Pictures reach the screen through "EVENT_SELECTED_PICTURE"; the
    // button that would ask for one stays hidden.
    camera->setVisible(false);
    displayLayer->addChild(camera, Z_BUTTON);
    return displayLayer;
}

// Swaps the old reading for a new one, fits it into the panel and shows the background that its
// tag asks for. Without a reading the panel stays empty on the normal background.
void SceneMeasuring::drawDisplay(float t) {
    if (!displayLayer) return;
    displayLayer->removeChildByName(DISPLAY_NAME, true);
    int tag = BG_NORMAL;
    engine::Node* display = context ? context->createDisplay(t) : nullptr;
    if (display) {
        const Size panel = displayLayer->getContentSize();
        const Size own = display->getContentSize();
        display->setIgnoreAnchorPointForPosition(false);
        display->setAnchorPoint(Vec2(0.5f, 0.5f));
        // The smaller ratio keeps the proportions and the whole reading in view: 200 by 100 in a
        // panel of 400 by 300 is scaled by 2, not 3. An empty size is skipped, as it would divide
        // by zero.
        if (own.width > 0 && own.height > 0)
            display->setScale(std::min(panel.width / own.width, panel.height / own.height));
        display->setPosition(Vec2(panel.width / 2, panel.height / 2));
        display->setName(DISPLAY_NAME);
        displayLayer->addChild(display, Z_DISPLAY);
        tag = display->getTag();
        // A tag that is no background tag would hide all three backgrounds, so it counts as
        // normal.
        if (tag != BG_NORMAL && tag != BG_PINK && tag != BG_LIGHTGREEN) tag = BG_NORMAL;
    }
    for (int background : BACKGROUND_TAGS) {
        if (engine::Node* node = displayLayer->getChildByTag(background)) node->setVisible(background == tag);
    }
}

engine::Layer* SceneMeasuring::drawDataList(const Size& size, const Vec2& centre, float s) {
    MeasuringControlPanel* panel =
        viewMode == VIEW_RECORD_DELETE ? nullptr : MeasuringControlPanel::create(actions(), size.width, s);
    if (panel) {
        buzzerOnButton = panel->getBuzzerOnButton();
        buzzerOffButton = panel->getBuzzerOffButton();
    }
    dataList = MeasuringDataList::create(actions(), size, centre, s, viewMode == VIEW_RECORD_DELETE, panel);
    // Callers add the result as a child straight away, so they get an empty layer of the same size
    // instead of null.
    if (!dataList) return centredLayer(size, centre);
    listView = dataList->getListView();
    // The panel is a child of the list, so it lives as long as this call.
    dataList->onColumnHeader = [panel] {
        if (panel) panel->openColumnEditor();
    };
    dataList->onSelectionChanged = [this] {
        // The footer is drawn after the list, so it is looked up when the selection changes and
        // not captured here.
        if (auto* footer = getChildByNameAs<MeasuringDeleteFooter>(FOOTER_NAME)) footer->updateBadge();
    };
    return dataList;
}

// Lets the list continue its work once per frame. The spinner goes as soon as the list is done,
// and clearing the pointer makes that happen only once.
void SceneMeasuring::drawDataList() {
    if (!dataList) return;
    const bool done = dataList->drawDataList();
    if (done && listBusy) {
        listBusy->removeFromParentAndCleanup(true);
        listBusy = nullptr;
    }
}

// The regular poll passes false, and a lost link passes true after it has reset the interval.
void SceneMeasuring::updateIntervalButton(bool force) {
    if (auto* footer = getChildByNameAs<MeasuringFooter>(FOOTER_NAME)) footer->updateIntervalButton(force);
}

// --- Buttons ------------------------------------------------------------------

void SceneMeasuring::touchButtonCallback(engine::Ref* sender, TouchType type) {
    // The record rows, the footer, the control panel and the bars of
    // record-delete mode report to the parts that built them.
    touchButtonCallback_Normal(sender, type);
}

void SceneMeasuring::touchButtonCallback_Normal(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    const int tag = node->getTag();
    // Link buttons are told apart by where they sit, not by their tag alone
    // (record rows carry their record numbers as tags).
    if (node->getParent() == headerLayer && tag >= TAG_UNSELECTED && tag <= TAG_CONNECTED) {
        // Whatever the link state, a press on any of these buttons leads to the device list.
        onLinkButton();
        return;
    }
    switch (tag) {
    case TAG_BACK: onBack(); break;
    case TAG_SETTINGS: onSettings(); break;
    case TAG_DISPLAY_FULL: onDisplaySize(true); break;
    case TAG_DISPLAY_NORMAL: onDisplaySize(false); break;
    case TAG_BUZZER: switchBuzzer(node); break;
    case TAG_CAMERA: DrawViewNativeInterface::showImageUI(false); break;
    default: break;
    }
}

void SceneMeasuring::onBack() {
    if (!context) return;
    stopBeep();
    leaveRequestTick = static_cast<int32_t>(tick);
    // The target is the mode stored in the context. It is set before the transaction ends, so it
    // is in place when updateContext() sees the leave state change.
    leaveTarget = context->mode;
    context->endTransaction();
}

void SceneMeasuring::onLinkButton() {
    if (!context) return;
    leaveTarget = RETURN_DEVICE_LIST;
    context->endTransaction();
}

void SceneMeasuring::onSettings() {
    if (!context) return;
    // Tested before anything is stored, so a press without a setup screen leaves target and time
    // limit untouched.
    if (!PendingScreens::deviceSetupView) {
        PendingScreens::notAvailable();
        return;
    }
    leaveTarget = RETURN_DEVICE_SETUP;
    leaveRequestTick = static_cast<int32_t>(tick);
}

void SceneMeasuring::onDisplaySize(bool full) {
    if (!context) return;
    // The size is kept in the context because the new screen reads it there when it lays out its
    // contents. The selection is not carried over.
    context->displayFull = full;
    rebuild(nullptr, Transition::NONE);
}

void SceneMeasuring::switchBuzzer(engine::Node* sender) {
    if (!context) return;
    const bool next = !context->buzzerOn;
    engine::Node* on = buzzerOnButton;
    engine::Node* off = buzzerOffButton;
    // A sender tagged as a buzzer button has its pair looked up beside it by name; otherwise the
    // control panel's pair is used.
    if (sender && sender->getParent() && sender->getTag() == TAG_BUZZER) {
        on = sender->getParent()->getChildByName("buzzer");
        off = sender->getParent()->getChildByName("offbuzzer");
    }
    // Exactly one of the pair shows: switching from on to off makes next false, which hides the
    // "on" button and shows the "off" one. No audio call is needed here, since AudioPlay() tests
    // buzzerOn in every frame.
    if (on) on->setVisible(next);
    if (off) off->setVisible(!next);
    context->setBuzzer(next);
}

} // namespace btframework
