#pragma once
// What the app keeps from one start to the next inside one process: the data
// catalogue and measurement context, the last instrument, the screens waiting
// to be built and the blink and beep state. A phone starts every run without
// them; tests that start the app more than once forget them in between.

#include "core/BTContext.h"
#include "core/BTDataManager.h"
#include "core/BTDevice.h"
#include "screens/PendingScreens.h"
#include "screens/SceneMeasuring.h"

namespace testsupport {

class AppSessionState {
public:
    static void forget() {
        btframework::BTContext::destroyInstance();
        btframework::BTDataManager::destroyInstance();
        btframework::BTDevice::clearLastConnectedAddress();
        btframework::PendingScreens::reset();
        btframework::tag_beep = 0;
        btframework::blink_ct = 0;
    }
};

} // namespace testsupport
