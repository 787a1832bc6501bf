#pragma once
// The list of Bluetooth LE instruments the host's scan finds, in two forms:
//
// - Embedded (no context): the new-data screen puts it into its contents
//   area. Tapping an instrument creates a new data set for it and opens the
//   measuring screen with return code -3. Rows of models with a device-setup
//   view carry a setup button (tag -102).
// - A screen of its own for the running measurement context (createScene):
//   only instruments of the context's model are listed (all with the
//   no-check flag). Tapping one binds it to the context's data set and
//   reopens that data set's screen with the context's mode; the close
//   buttons reopen it without a new instrument.
//
// Rows: a waiting row with a spinner first (from rescan), then one row per
// host device index in the order the host reports them, tagged with the
// index. A name no model recognises makes no row but is counted.
//
// Every 0.1 s updatelist polls the context (screen form) and lists the
// devices the host found since. Leaving calls dispose() first: the scan stops
// and the view's listeners go.

#include <string>

#include "engine/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Scene;
namespace ui {
class Button;
class ListView;
} // namespace ui
} // namespace engine

namespace btframework {

class BTContext;
class BTData;
class ModalBusy;
class ModelDelegate;

class DeviceListView : public engine::Layer {
public:
    static constexpr float UPDATE_INTERVAL = 0.1f;
    static constexpr int TAG_CLOSE = -100;
    static constexpr int TAG_CLOSE_DRAWING = -101;
    static constexpr int TAG_SETUP = -102;

    // A scene holding a view for the context (null when the view fails).
    static engine::Scene* createScene(BTContext* context, bool drawing);
    static DeviceListView* create(BTContext* context, bool drawing);
    // The embedded form: the view adds itself to the layer and takes its size.
    static DeviceListView* createEmbedded(engine::Node* layer);

    ~DeviceListView() override;
    using engine::Layer::init;
    virtual bool init(engine::Node* parent, BTContext* context);

    void rescan(bool forget);
    void dispose();
    // "#" + the text after the first "-", trimmed; empty without a "-".
    static std::string getSerialNo(std::string& name);
    // The text before the first "-" (the whole name without one).
    static std::string getModelName(std::string& name);
    void setDrawing(bool on);
    bool isDrawing() const { return drawing; }
    void unhandlingRotate();

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void updatelist(float dt);

    // The header of this view and of the setup views, added to the screen:
    // the bar with its shadow, the close icon and the close button (both
    // tagged closeTag, calling the handler) and the title in grey, centred.
    static void addHeader(engine::Node* screen, const engine::Size& size, const engine::Vec2& centre, float s,
                          const std::string& title, int closeTag,
                          const engine::ui::Widget::ccWidgetTouchCallback& handler);

    engine::ui::ListView* getListView() const { return listView; }
    int getDeviceCount() const { return deviceCount; }
    BTContext* getContext() const { return context; }
    int getCloseTag() const { return closeTag; }

private:
    void drawHeader(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawContents(const engine::Size& size, const engine::Vec2& centre, float s);
    void handlingRotate();
    void listenLifeEvents();
    void addDevice(int index);
    void openDevice(int index);
    // Opens the screen of the instrument once the busy layer is up.
    void openDevice(ModelDelegate* model, std::string serial, std::string address, BTData* data, bool report,
                    bool noCheck, ModalBusy* busy);
    void openSetup(engine::Node* row);
    void closeList(bool toDrawing);
    // Lists again after a screen refused to open.
    void restart();
    engine::ui::Button* createWaitingRow(float width, float s);
    engine::ui::Button* createDeviceRow(int index, const std::string& name, const std::string& address,
                                        ModelDelegate* model, float width, float s);

    BTContext* context = nullptr;
    int deviceCount = 0;
    int closeTag = TAG_CLOSE;
    int setupPending = 0;
    bool drawing = false;
    engine::ui::ListView* listView = nullptr;
};

} // namespace btframework
