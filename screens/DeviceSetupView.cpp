/*
 * Shows the settings view that a model builds for itself, sends an applied set to the context's
 * device and leaves the screen once the transaction has ended. Creation sets the drawing flag and
 * then runs init, which lays out the header, delays the contents and starts two schedules: a tick
 * that measures time and a slower poll that drives the context. Apply, stop-wait and close events
 * change a few shared flags, and the poll turns them into a failure message or a scene change.
 * Once left_ is set, the poll, apply and close paths do nothing more on this view.
 */
#include "screens/DeviceSetupView.h"

#include <algorithm>
#include <new>

#include "core/AppShell.h"
#include "core/BT10SettingDevice.h"
#include "core/BTContext.h"
#include "core/BTData.h"
#include "core/ModelDelegate.h"
#include "core/ModelManager.h"
#include "core/SettingData.h"
#include "engine/CallFunc.h"
#include "engine/CreateWith.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/EventCustom.h"
#include "engine/EventListenerCustom.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/ListView.h"
#include "screens/DeviceListView.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/SceneMeasuring.h"
#include "screens/SceneNewData.h"
#include "screens/SetupViewKit.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalBusy.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

engine::Scene* DeviceSetupView::createScene(BTContext* context, bool drawing, bool fromDeviceList) {
    DeviceSetupView* view = create(context, drawing, fromDeviceList);
    if (!view) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(view);
    return scene;
}

DeviceSetupView* DeviceSetupView::create(BTContext* context, bool drawing, bool fromDeviceList) {
    // The drawing flag has to be set before init, because init draws the header with the close tag
    // that setDrawing chooses.
    return engine::createWith<DeviceSetupView>([&](DeviceSetupView& view) {
        view.setDrawing(drawing);
        return view.init(nullptr, context, fromDeviceList);
    });
}

DeviceSetupView::~DeviceSetupView() { engine::safeRelease(dataSet); }

bool DeviceSetupView::init(engine::Node* parent, BTContext* withContext, bool fromList) {
    SetupViewKit::freeUnusedPictures();
    if (!Layer::init()) return false;
    const float s = AppShell::getDeviceTypeScale();
    // Without a context there is no rotation handling, and both draw methods return before adding
    // anything.
    if (withContext) {
        context = withContext;
        handlingRotate();
        engine::assignRetained(dataSet, context->data);
        headerHeight_ = 64 * s;
    }
    fromDeviceList = fromList;
    SetupViewKit::screenArea(parent, this, area_, origin_);

    // The header strip is cut from the top and the contents fill the rest. With a scale of 1.5 and
    // an area 1280 high, the header takes 96 and the contents 1184, centred at 592 and 1232 above
    // the origin.
    const Size contents(area_.width, area_.height - headerHeight_);
    const Vec2 contentsCentre(origin_.x + area_.width / 2, origin_.y + contents.height / 2);
    // The contents are built one short delay later, after init has returned, so listView is not
    // set yet when init ends.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.01f),
        engine::CallFunc::create([this, contents, contentsCentre, s] { drawContents(contents, contentsCentre, s); })));
    drawHeader(Size(area_.width, headerHeight_),
               Vec2(origin_.x + area_.width / 2, origin_.y + area_.height - headerHeight_ / 2), s);
    createListener();
    schedule([this](float dt) { updateTick(dt); }, 0.01f, "updateTick");
    schedule([this](float dt) { updateContext(dt); }, 0.1f, "updateContext");
    if (context) context->setupViewOpen = true;
    return true;
}

void DeviceSetupView::setDrawing(bool on) {
    drawing = on;
    closeTag = on ? TAG_CLOSE_DRAWING : TAG_CLOSE;
}

std::string DeviceSetupView::getModelName(std::string& name) { return DeviceListView::getModelName(name); }
std::string DeviceSetupView::getSerialNo(std::string& name) { return DeviceListView::getSerialNo(name); }

void DeviceSetupView::handlingRotate() {
    rotation_.start(
        this,
        [this] {
            // A view that has already asked for its successor must not build a second one.
            if (left_) return;
            unscheduleAllCallbacks();
            engine::safeRelease(dataSet);
            dataSet = nullptr;
            unhandlingRotate();
            rebuild(false);
        },
        [this] {
            dispose();
            unhandlingRotate();
            rebuild(false);
        });
}

void DeviceSetupView::unhandlingRotate() { SceneCommons::removeListeners(SceneCommons::EVENT_SURFACE_CHANGED); }

// Makes a fresh view from the same context and flags. left_ goes up first, so callbacks still
// reaching this view find it finished while the next one is built.
void DeviceSetupView::rebuild(bool slide) {
    left_ = true;
    engine::Scene* next = createScene(context, drawing, fromDeviceList);
    if (slide) {
        SceneCommons::replaceWithSlideInTop(next, 0.1f);
    } else {
        SceneCommons::replaceScene(next);
    }
}

void DeviceSetupView::createListener() {
    applyListener = SceneCommons::listen(this, EVENT_APPLY_DEVICE, [this](engine::EventCustom* event) {
        onApply(static_cast<SettingData*>(event->getUserData()));
    });
    stopWaitListener =
        SceneCommons::listen(this, BT10SettingDevice::EVENT_STOP_WAIT, [this](engine::EventCustom*) { onStopWait(); });
    initSettingListener = SceneCommons::listen(this, EVENT_INIT_SETTINGVIEW, [this](engine::EventCustom* event) {
        if (!context || left_) return;
        // The new set is stored in the context before the rebuild, since the next view's
        // drawContents reads it from there.
        context->setSettingsSet(static_cast<SettingData*>(event->getUserData()));
        dispose();
        rebuild(true);
    });
}

void DeviceSetupView::drawHeader(const Size& size, const Vec2& centre, float s) {
    if (!context || size.height <= 0) return;
    DeviceListView::addHeader(this, size, centre, s, SetupViewKit::headerTitle(context, false), closeTag,
                              [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
}

void DeviceSetupView::drawContents(const Size& size, const Vec2& centre, float s) {
    if (!context) return;
    addChild(SceneCommons::createArea(SetupViewKit::CONTENTS_COLOUR, size, centre));
    std::string name = context->data ? context->data->getModelName() : std::string();
    ModelDelegate* model = ModelManager::getModel(name);
    // A model that is unknown or has no setup view leaves just the coloured background, and no
    // list is created.
    if (!model || !model->hasSetupView(false)) return;
    listView = SetupViewKit::addList(this, size, centre, s);
    model->createDeviceSetupView(listView, context->getSettingsSet(), fromDeviceList);
}

void DeviceSetupView::showWaiting() {
    // The name serves as the marker for a running wait, so a second busy layer is never stacked on
    // the first.
    if (getChildByName(BUSY_NAME)) return;
    ModalBusy* busy = ModalBusy::create();
    if (!busy) return;
    // The busy layer's Cancel: the view stops waiting for the write.
    busy->setWayOut(ModalBusy::WAY_OUT_DELAY, [this] {
        writing_ = false;
        removeWaiting();
    });
    addChild(busy, 10, BUSY_NAME);
}

void DeviceSetupView::removeWaiting() {
    if (engine::Node* busy = getChildByName(BUSY_NAME)) busy->removeFromParent();
}

void DeviceSetupView::showMessage(const std::string& text) {
    addChild(MessageBox::create(text, SceneCommons::text("scene.confirm"), MessageBox::OK, nullptr), 11);
}

// Starts a write and judges it at once from the device's write result. If that is WRITE_WRITING,
// the busy layer stays until the stop-wait event, a failure seen by updateContext, or Cancel. An
// apply during closing is ignored.
void DeviceSetupView::onApply(SettingData* settings) {
    if (!context || !context->device || closeTick >= 0 || left_) return;
    showWaiting();
    context->setSettingsSet(settings);
    applySetting();
    auto* writer = dynamic_cast<BT10SettingDevice*>(context->device);
    writing_ = writer && writer->getWriteResult() == BT10SettingDevice::WRITE_WRITING;
    // A set the device refused, or a link that writes no settings.
    if (!writing_) endWrite("settings.failed");
}

void DeviceSetupView::applySetting() {
    engine::log("applySetting");
    if (context && context->device) context->device->setSettings(context->getSettingsSet());
}

void DeviceSetupView::initSetting() {
    std::string name = context && context->data ? context->data->getModelName() : std::string();
    ModelManager::getModel(name);
}

void DeviceSetupView::onStopWait() {
    // A missing busy layer means the user cancelled or the write has already ended, so a late
    // event shows no message. During closing the layer belongs to the close, which must not be
    // reported as a finished write.
    if (!getChildByName(BUSY_NAME) || closeTick >= 0) return;
    writing_ = false;
    endWrite("settings.done");
}

void DeviceSetupView::endWrite(const char* messageKey) {
    writing_ = false;
    removeWaiting();
    showMessage(SceneCommons::text(messageKey));
}

void DeviceSetupView::touchButtonCallback(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED || !context || closeTick >= 0 || left_) return;
    const int tag = SceneCommons::tagOf(sender);
    if (tag != TAG_CLOSE && tag != TAG_CLOSE_DRAWING) return;
    // A write still in progress is dropped from view here, so its busy layer is replaced by a new
    // one for the close.
    writing_ = false;
    removeWaiting();
    showWaiting();
    context->endTransaction();
    // Setting closeTick marks the close as pending; updateContext finishes it. Cancel on the busy
    // layer does not reset it, so the screen still leaves.
    closeTick = static_cast<int32_t>(tick);
}

// Adds 10 for each 0.01 s callback, so the tick counts roughly in milliseconds, which is the unit
// the close timeout is compared in.
void DeviceSetupView::updateTick(float) { tick += 10; }

void DeviceSetupView::updateContext(float dt) {
    if (!context || left_) return;
    // Polling goes on while a close is pending, and leaveState is read after it in the same pass.
    context->polling(dt);
    if (writing_) {
        auto* writer = dynamic_cast<BT10SettingDevice*>(context->device);
        if (!writer || writer->getWriteResult() == BT10SettingDevice::WRITE_FAILED) endWrite("settings.failed");
    }
    if (closeTick < 0) return;
    const int32_t now = static_cast<int32_t>(tick);
    // The wait for LEFT is bounded: past CLOSE_FALLBACK_MS the view moves on anyway, so a link
    // that never reports it cannot hold the user here.
    if (now - closeTick > CLOSE_FALLBACK_MS) {
        closeTick = -1;
    } else if (context->leaveState != BTContext::LEFT) {
        return;
    }
    dispose();
    MoveToSceneMeasuring(0);
}

void DeviceSetupView::dispose() {
    if (context) unhandlingRotate();
    engine::safeRelease(dataSet);
    // Cleared so that the destructor does not release the same reference again.
    dataSet = nullptr;
}

void DeviceSetupView::MoveToSceneMeasuring(float) {
    left_ = true;
    context->setupViewOpen = false;
    // A screen that cannot be made: the new-data screen, so the user is
    // never left on a view whose transaction has ended.
    auto show = [](engine::Scene* next) {
        SceneCommons::replaceWithSlideInTop(next ? next : SceneNewData::create(), 0.1f);
    };
    if (!fromDeviceList && !context->deviceNoCheck) {
        // The callback holds the context pointer and a copy of show instead of this, so it does
        // not depend on the view still existing when it runs.
        BTContext* shared = context;
        SceneCommons::openMeasuring(getScene(), shared->data,
                                    [shared, show] { show(SceneMeasuring::create(shared->data, shared->mode)); });
        return;
    }
    // From the device list the user goes to the new-data screen; otherwise this point is reached
    // with deviceNoCheck set, and the drawing display opens without the measuring step.
    show(fromDeviceList ? SceneNewData::create()
                        : PendingScreens::make(PendingScreens::drawingDisplay, context->data, context->mode));
}

} // namespace btframework
