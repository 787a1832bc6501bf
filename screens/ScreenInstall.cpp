#include "screens/ScreenInstall.h"

#include "core/AppShell.h"
#include "screens/SceneStartup.h"

namespace btframework {

void installScreens() {
    AppShell::setFirstSceneFactory([]() -> engine::Scene* { return SceneStartup::make(); });
}

} // namespace btframework
