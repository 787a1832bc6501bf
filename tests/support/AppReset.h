#pragma once
// Puts every process-wide object back as a fresh process has it: the screens'
// own (the pending-screen factories, the beep and blink state), the report
// store and, through resetCoreState, the core's and the engine's. Tests of
// screens and of the runner call it when they end; a new singleton is reset in
// its layer's function, once.

#include "drawing/Drawing.h"
#include "report/ReportManager.h"
#include "screens/PendingScreens.h"
#include "screens/SceneMeasuring.h"
#include "support/CoreReset.h"

namespace testsupport {

// What the app keeps from one start to the next inside one process: the data
// catalogue and measurement context, the last instrument, the drawing the
// drawing facade shows, the screens waiting to be built and the blink and
// beep state. A phone starts every run without them; a test that starts the
// app more than once forgets them in between.
inline void forgetAppSession() {
    btframework::BTContext::destroyInstance();
    btframework::BTDataManager::destroyInstance();
    btframework::BTDevice::clearLastConnectedAddress();
    drawing::Drawing::getInstance()->reset();
    btframework::PendingScreens::reset();
    btframework::tag_beep = btframework::BEEP_STOPPED;
    btframework::blink_ct = 0;
}

inline void resetAppState() {
    forgetAppSession();
    btframework::ReportManager::destroyInstance();
    resetCoreState();
}

} // namespace testsupport
