#pragma once
// Puts every process-wide object of the engine back as a fresh process has it:
// the director (and its view, scheduler and scenes), the auto-release pool, the
// picture caches, the fake clock, the file search paths, the settings store,
// the platform settings and the log. A test that changes any of them calls it
// when it ends; a new engine singleton is reset here, once.

#include "engine/Application.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace testsupport {

inline void resetEngineState() {
    engine::Director::getInstance()->reset();
    engine::AutoreleasePool::getInstance().drain();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::Clock::clearFake();
    engine::AudioEngine::getInstance()->end();
    engine::AudioEngine::getInstance()->clearCallLog();
    engine::Application::resetPlatformSettings();
    engine::FileUtils::getInstance()->setSearchPaths({});
    engine::SettingsStore::getInstance()->reloadFrom("");
    engine::Log::clear();
}

} // namespace testsupport
