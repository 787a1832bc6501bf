#pragma once
// Taps the first instrument row of the new-data screen's device list, at its
// place on screen as a finger would, once the screen shows one (no
// transition under way); false until then.

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/ui/ListView.h"
#include "screens/DeviceListView.h"
#include "screens/SceneNewData.h"

namespace testsupport {

inline bool tapFirstInstrument() {
    engine::Director* director = engine::Director::getInstance();
    auto* newData = dynamic_cast<btframework::SceneNewData*>(director->getRunningScene());
    if (!newData || director->isInTransition() || !newData->getDeviceList()) return false;
    for (engine::ui::Widget* item : newData->getDeviceList()->getListView()->getItems()) {
        if (item->getTag() < 0) continue;
        const engine::Size size = item->getContentSize();
        const engine::Vec2 world = item->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        const engine::Vec2 screen = director->getOpenGLView()->designToScreen(world);
        director->getOpenGLView()->tap(screen.x, screen.y);
        return true;
    }
    return false;
}

} // namespace testsupport
