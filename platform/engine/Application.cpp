/*
 * Keeps the platform answers (language, code, platform, version, GL attributes, recorded URLs) in
 * one process-wide record and passes life-cycle events to the registered application. The record
 * is reached through settings() with settingsMutex held, and getters hand out copies. The
 * registered application is a separate atomic pointer, so finding it needs no lock. The notify
 * helpers call the hooks without holding the mutex, so a hook may itself use the setters and
 * queries.
 */
#include "engine/Application.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/TransitionScene.h"

namespace engine {

namespace {

struct PlatformSettings {
    LanguageType language = LanguageType::ENGLISH;
    std::string languageCode = "en";
    Platform platform = Platform::ANDROID;
    std::string version = "1.0";
    std::vector<std::string> openedURLs;
    GLContextAttrs glAttrs;
};

std::mutex settingsMutex;
std::atomic<Application*> current{nullptr};

// Looks at the first two letters of LANG alone: "ja_JP.UTF-8" gives JAPANESE, while "de_DE", an
// empty value or an unset variable leaves ENGLISH and "en".
PlatformSettings defaults() {
    PlatformSettings s;
    const char* lang = std::getenv("LANG");
    if (lang && lang[0] == 'j' && lang[1] == 'a') {
        s.language = LanguageType::JAPANESE;
        s.languageCode = "ja";
    }
    return s;
}

// Built on the first call, so LANG is read then and not at program load. The reference outlives
// the call, so callers take settingsMutex before calling and keep it while they use the record.
PlatformSettings& settings() {
    static PlatformSettings s = defaults();
    return s;
}

} // namespace

Application::Application() {
    // The earlier object is only unregistered, not destroyed; its owner still has to delete it.
    Application* previous = current.exchange(this);
    if (previous) log("Application: a second application replaces the first");
}

Application::~Application() {
    Application* self = this;
    // Clears the pointer only if it still names this object. When B has replaced A, destroying A
    // leaves B registered. A failed exchange overwrites its first argument, hence the local copy.
    current.compare_exchange_strong(self, nullptr);
}

Application* Application::getInstance() { return current.load(); }

void Application::applicationScreenSizeChanged(int, int) {}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    settings().glAttrs = attrs;
}

GLContextAttrs Application::getGLContextAttrs() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return settings().glAttrs;
}

void Application::setAnimationInterval(float interval) { animationInterval_ = interval; }

LanguageType Application::getCurrentLanguage() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return settings().language;
}

std::string Application::getCurrentLanguageCode() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return settings().languageCode;
}

Platform Application::getTargetPlatform() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return settings().platform;
}

std::string Application::getVersion() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return settings().version;
}

bool Application::openURL(const std::string& url) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    settings().openedURLs.push_back(url);
    return false;
}

// The table follows the numeric order of LanguageType, so JAPANESE (9) picks "ja"; a new language
// needs an entry at the same position. The unsigned cast turns a negative value into a huge one,
// so a single comparison sends both kinds of out-of-range value to "en".
std::string Application::languageCodeFor(LanguageType language) {
    static const char* const codes[] = {"en", "zh", "fr", "it", "de", "es", "nl", "ru", "ko", "ja",
                                        "hu", "pt", "ar", "nb", "pl", "tr", "uk", "ro", "bg"};
    auto i = static_cast<std::size_t>(language);
    return i < sizeof codes / sizeof codes[0] ? codes[i] : "en";
}

void Application::setCurrentLanguage(LanguageType language) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    settings().language = language;
    // Works under the held lock because languageCodeFor takes none; the mutex is not recursive.
    settings().languageCode = languageCodeFor(language);
}

void Application::setCurrentLanguageCode(const std::string& code) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    settings().languageCode = code;
}

void Application::setTargetPlatform(Platform platform) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    settings().platform = platform;
}

void Application::setVersion(const std::string& version) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    settings().version = version;
}

void Application::resetPlatformSettings() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    // Replaces the whole record, GL attributes included, and reads LANG again.
    settings() = defaults();
}

std::vector<std::string> Application::getOpenedURLs() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return settings().openedURLs;
}

bool Application::notifyLaunch() {
    Application* app = getInstance();
    if (!app) return false;
    // Runs first so that attributes set by this hook are in place when the launch hook starts.
    app->initGLContextAttrs();
    return app->applicationDidFinishLaunching();
}

void Application::notifyEnterBackground() {
    // The hook comes before the flush, so settings it stores are written too. The steps after it
    // run even when no application is registered.
    if (Application* app = getInstance()) app->applicationDidEnterBackground();
    TransitionScene::releaseSparePicture();
    // A phone may end a background app without warning: keep the settings safe.
    SettingsStore::getInstance()->flush();
}

void Application::notifyEnterForeground() {
    if (Application* app = getInstance()) app->applicationWillEnterForeground();
}

void Application::notifySurfaceChanged(int width, int height) {
    if (Application* app = getInstance()) app->applicationScreenSizeChanged(width, height);
}

} // namespace engine
