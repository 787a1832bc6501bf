#pragma once
// The tab where a new measurement starts: the device list in its embedded
// form fills the contents area and scans for instruments; tapping one opens
// the measuring screen with return code -3. The header's rescan button (tag
// -100) forgets the found devices and scans anew; the footer's menu bar has
// this screen's tab selected and stops the scan when another tab is chosen.
// A turn of the device, a changed surface or a return from the background
// puts a fresh screen (with a fresh, scanning list) in place.

#include "engine/Scene.h"
#include "engine/ui/Widget.h"
#include "screens/RotationWatch.h"

namespace btframework {

class DeviceListView;

class SceneNewData : public engine::Scene {
public:
    static constexpr int TAG_RESCAN = -100;

    static SceneNewData* create();
    ~SceneNewData() override;
    bool init() override;

    void drawContents(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawHeader(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawFooter(const engine::Size& size, const engine::Vec2& centre, float s);
    // Watches rotation and the return to the foreground; either builds the
    // screen anew.
    void handlingRotate();
    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    DeviceListView* getDeviceList() const { return deviceList_; }

private:
    void rebuild();

    DeviceListView* deviceList_ = nullptr;
    RotationWatch rotation_;
};

} // namespace btframework
