#pragma once
// The range-setup view: the user's range limits (the common section, shown
// in drawing mode and for a report's context) and, for a model that offers
// them, the instrument's own settings, which it then writes.
//
// A range block per code (100-160 insulation at 25 V-1000 V, 200 resistance):
// a title row with the on/off slider (names "on" and "off", tag = code), the
// bound row ("ubound") that opens the float range editor (5 to 500000) and
// the display row ("utype") that opens the over-range editor's text form. In
// each row "value" is the stored text and "post" the unit caption.
//
// Writing ("EVENT_APPLY_DEVICE" with a SettingData): "waiting" goes up, the
// context's device connects, and the connect waiter, a detached thread,
// polls every WAITER_POLL_MS:
//   1. until the link is up; more than CONNECT_TIMEOUT_MS of the view's
//      ticks without it hands back the give-up step (message with the serial
//      number) and ends;
//   2. hands back the write step (the device's setSettings);
//   3. until the link is down, the write failed, or SETTLE_TIMEOUT_MS of
//      ticks passed after the write step;
//   4. hands back the done step: "settings.done" when the device reports the
//      write done, else "settings.failed" (the device is told to disconnect).
// "EVENT_STOP_WAIT" disconnects the device, so the link falls after a write.
// The waiter reads only a shared state (the view's tick and the device's
// link state and write result, copied there by the view every 0.01 s); each
// step it hands back runs only when the view that started it still exists
// and the sequence was not given up (busy layer's Cancel, a rebuild).
//
// The range-limit accessors are the store's (core/RangeSetupSettings), which
// the instrument models also read.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class EventListenerCustom;
class Label;
class Scene;
namespace ui {
class ListView;
} // namespace ui
} // namespace engine

namespace btframework {

class BTContext;
class SettingData;

class DeviceRSetupView : public engine::Layer {
public:
    static constexpr int TAG_CLOSE = -100;
    static constexpr int TAG_CLOSE_DRAWING = -101;
    static constexpr int64_t CONNECT_TIMEOUT_MS = 30000;
    static constexpr int64_t SETTLE_TIMEOUT_MS = 10000;
    static constexpr int WAITER_POLL_MS = 100;
    static constexpr float BOUND_MIN = 5.0f;
    static constexpr float BOUND_MAX = 500000.0f;
    static constexpr const char* BUSY_NAME = "waiting";

    static engine::Scene* createScene(BTContext* context, bool drawing);
    static DeviceRSetupView* create(BTContext* context, bool drawing);
    ~DeviceRSetupView() override;

    using engine::Layer::init;
    virtual bool init(engine::Node* parent, BTContext* context);

    // Range-limit settings (see core/RangeSetupSettings.h).
    static void initData();
    static std::string getSetupEnable(int code);
    static std::string getRangeUBound(int code);
    static std::string getUType(int code);
    static std::string getUDisp(int code);
    static void setSetupEnable(int code, const std::string& value);
    // False (nothing stored) for a text that is not a number.
    static bool setRangeUBound(int code, const std::string& value);
    static void setUType(int code, const std::string& value);
    static void setUDisp(int code, const std::string& value);
    static std::string getUnit(int code, float value);
    std::string getUnitValue(int code, float value, const std::string& unit);

    void createDeviceCommonSetupView(engine::ui::ListView* list);
    void createDeviceInsuSetupViewRange(engine::ui::ListView* list, const std::string& title, int code);
    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void dispose();
    void updateTick(float dt);
    void updateContext(float dt);
    void unhandlingRotate();
    void setDrawing(bool on);
    bool isDrawing() const { return drawing; }
    static std::string getModelName(std::string& name);
    static std::string getSerialNo(std::string& name);

    int64_t getTick() const { return tick; }
    int getCloseTag() const { return closeTag; }
    engine::ui::ListView* getListView() const { return listView; }
    // The bound editor's title for a code.
    static std::string boundEditorTitle(int code);

    struct Waiter;

private:
    void handlingRotate();
    void createListener();
    void drawHeader(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawContents(const engine::Size& size, const engine::Vec2& centre, float s);
    void rebuild(bool slide);
    void onApply(SettingData* settings);
    void startWaiter();
    void giveUpStep();
    void writeStep();
    void doneStep();
    void abandonSequence();
    void removeWaiting();
    void showMessage(const std::string& text);
    void openBoundEditor(engine::Node* row, int code);
    void openDisplayEditor(engine::Node* row, int code);
    static void showValue(engine::Node* row, const std::string& text);

    BTContext* context = nullptr;
    int closeTag = TAG_CLOSE;
    bool drawing = false;
    int64_t tick = 0;
    engine::EventListenerCustom* applyListener = nullptr;
    engine::EventListenerCustom* stopWaitListener = nullptr;
    engine::EventListenerCustom* initSettingListener = nullptr;
    engine::ui::ListView* listView = nullptr;
    // The state shared with the connect waiter of the running sequence.
    std::shared_ptr<Waiter> waiter_;
    // The set being written, held until the sequence ends.
    SettingData* pendingSet_ = nullptr;
    bool left_ = false; // set once this screen has asked for the next one
};

} // namespace btframework
