#pragma once
// Puts every process-wide object back as a fresh process has it: the screens'
// own (the pending-screen factories, the beep and blink state) and, through
// resetCoreState, the core's and the engine's. Tests of screens and of the
// runner call it when they end; a new singleton is reset in its layer's
// function, once.

#include "screens/PendingScreens.h"
#include "screens/SceneMeasuring.h"
#include "support/CoreReset.h"

namespace testsupport {

inline void resetAppState() {
    btframework::PendingScreens::reset();
    btframework::tag_beep = btframework::BEEP_STOPPED;
    btframework::blink_ct = 0;
    resetCoreState();
}

} // namespace testsupport
