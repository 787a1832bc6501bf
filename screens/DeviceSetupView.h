#pragma once
// The settings of the connected instrument, as rows its model builds
// (ModelDelegate::createDeviceSetupView), and the writing of changed settings.
// Opened while a transaction runs with the link up: from the device list's
// setup button (fromDeviceList) or from the measuring screen's settings
// button. While it is shown the context keeps polling but saves nothing
// (setupViewOpen).
//
// Writing: "EVENT_APPLY_DEVICE" (a SettingData) puts up the busy layer
// "waiting", makes the set the context's and hands it to the device. The
// write ends in one of two messages: "settings.done" on "EVENT_STOP_WAIT",
// or "settings.failed" when the device abandons the write (no answer, link
// lost) or cannot write settings at all. The busy layer's own Cancel (after
// ModalBusy::WAY_OUT_DELAY) also takes it away.
//
// Closing (tag -100, or -101 in drawing mode): "waiting" again, the
// transaction ends, and the view leaves once the link is down
// (leaveState 2) or after more than CLOSE_FALLBACK_MS of its own 0.01 s
// ticks: to a new new-data screen when opened from the device list, else to
// the drawing display (deviceNoCheck) or the measuring screen with the
// context's mode.
//
// Turning the device (0.5 s check, or "applicationOnSurfaceChanged") and
// "EVENT_INIT_SETTINGVIEW" rebuild the view with the same three arguments.

#include <cstdint>
#include <string>

#include "engine/Layer.h"
#include "engine/ui/Widget.h"
#include "screens/RotationWatch.h"

namespace engine {
class EventListenerCustom;
class Scene;
namespace ui {
class ListView;
} // namespace ui
} // namespace engine

namespace btframework {

class BTContext;
class BTData;
class SettingData;

class DeviceSetupView : public engine::Layer {
public:
    static constexpr int TAG_CLOSE = -100;
    static constexpr int TAG_CLOSE_DRAWING = -101;
    static constexpr int64_t CLOSE_FALLBACK_MS = 10000;
    static constexpr const char* BUSY_NAME = "waiting";
    static constexpr const char* EVENT_APPLY_DEVICE = "EVENT_APPLY_DEVICE";
    static constexpr const char* EVENT_INIT_SETTINGVIEW = "EVENT_INIT_SETTINGVIEW";

    static engine::Scene* createScene(BTContext* context, bool drawing, bool fromDeviceList);
    static DeviceSetupView* create(BTContext* context, bool drawing, bool fromDeviceList);
    ~DeviceSetupView() override;

    using engine::Layer::init;
    virtual bool init(engine::Node* parent, BTContext* context, bool fromDeviceList);

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void MoveToSceneMeasuring(float dt);
    void dispose();
    void updateTick(float dt);
    void updateContext(float dt);
    void unhandlingRotate();
    void setDrawing(bool on);
    bool isDrawing() const { return drawing; }
    static std::string getModelName(std::string& name);
    static std::string getSerialNo(std::string& name);
    void applySetting();
    void initSetting();

    int64_t getTick() const { return tick; }
    int32_t getCloseTick() const { return closeTick; }
    bool isFromDeviceList() const { return fromDeviceList; }
    int getCloseTag() const { return closeTag; }
    engine::ui::ListView* getListView() const { return listView; }

private:
    void handlingRotate();
    void createListener();
    void drawHeader(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawContents(const engine::Size& size, const engine::Vec2& centre, float s);
    void rebuild(bool slide);
    void onApply(SettingData* settings);
    void onStopWait();
    void endWrite(const char* messageKey);
    void showWaiting();
    void removeWaiting();
    void showMessage(const std::string& text);

    BTData* dataSet = nullptr;
    BTContext* context = nullptr;
    int closeTag = TAG_CLOSE;
    bool drawing = false;
    bool fromDeviceList = false;
    int32_t closeTick = -1;
    int64_t tick = 0;
    RotationWatch rotation_;
    engine::EventListenerCustom* applyListener = nullptr;
    engine::EventListenerCustom* stopWaitListener = nullptr;
    engine::EventListenerCustom* initSettingListener = nullptr;
    // A write handed to the device whose end has not been shown yet.
    bool writing_ = false;
    bool left_ = false; // set once this screen has asked for the next one
    engine::ui::ListView* listView = nullptr;
    engine::Size area_;
    engine::Vec2 origin_;
    float headerHeight_ = 0;
};

} // namespace btframework
