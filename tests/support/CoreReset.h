#pragma once
// Puts every process-wide object of the app's core back as a fresh process has
// it, and the engine's too (resetEngineState): the measurement context, the
// data-set catalogue, the last linked address and the link's byte buffers, the
// loaded texts, and the report, drawing and drawing-view seams. A new core
// singleton is reset here, once.

#include "core/BLE.h"
#include "core/BTContext.h"
#include "core/BTDataManager.h"
#include "core/BTDevice.h"
#include "core/DrawingDocument.h"
#include "core/DrawingViews.h"
#include "core/LocalizedString.h"
#include "core/ReportStore.h"
#include "support/EngineReset.h"

namespace testsupport {

inline void resetCoreState() {
    btframework::BTContext::destroyInstance();
    btframework::BTDataManager::destroyInstance();
    btframework::BTDevice::clearLastConnectedAddress();
    btframework::BLE::clearBuffers();
    btframework::LocalizedString::reset();
    btframework::ReportStore::setInstance(nullptr);
    btframework::DrawingDocument::setInstance(nullptr);
    btframework::DrawingViews::setInstance(nullptr);
    resetEngineState();
}

} // namespace testsupport
