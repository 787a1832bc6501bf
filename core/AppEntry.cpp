/*
 * Keeps the AppShell in a function-local static that all three entry functions reach through one
 * accessor, so the pointer exists before its first use, whatever the initialisation order.
 */
#include "core/AppEntry.h"

#include <memory>

#include "core/AppShell.h"
#include "core/DrawViewNativeInterface.h"
#include "engine/Log.h"

namespace {
std::unique_ptr<AppShell>& owner() {
    static std::unique_ptr<AppShell> shell;
    return shell;
}
} // namespace

void appInit(void*) {
    engine::platformLog(engine::Log::DEBUG, "main", "appInit: creating the application");
    btframework::DrawViewNativeInterface::registerNatives();
    owner().reset(new AppShell());
}

AppShell* getAppShell() { return owner().get(); }

void appExit() { owner().reset(); }
