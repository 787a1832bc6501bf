/*
 * Static helpers over the engine's settings store and file utilities, plus a clock text. The typed
 * setters only change the store; savePreference picks one by value type and flushes afterwards.
 * Each file removal is followed by a host sync of the same path.
 */
#include "core/CommonUtils.h"

#include <chrono>

#include "core/NativeInterface.h"
#include "core/StringUtils.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"

namespace btframework {

void CommonUtils::setString(const std::string& key, const std::string& value) {
    engine::SettingsStore::getInstance()->setStringForKey(key, value);
}

void CommonUtils::setFloat(const std::string& key, float value) {
    engine::SettingsStore::getInstance()->setFloatForKey(key, value);
}

void CommonUtils::setInt(const std::string& key, int value) {
    engine::SettingsStore::getInstance()->setIntegerForKey(key, value);
}

void CommonUtils::flushPreferences() { engine::SettingsStore::getInstance()->flush(); }

// The key's presence decides, so a stored empty text is returned as it is and does not turn into
// the fallback.
std::string CommonUtils::getKeyValueforString(std::string key, std::string fallback) {
    auto* store = engine::SettingsStore::getInstance();
    return store->hasKey(key) ? store->getStringForKey(key) : fallback;
}

void CommonUtils::deleteValueForKey(std::string key) { engine::SettingsStore::getInstance()->deleteValueForKey(key); }

void CommonUtils::removeFile(std::string path) {
    engine::FileUtils::getInstance()->removeFile(path);
    NativeInterface::syncFile(path);
}

void CommonUtils::removeEditorFreehandImage() {
    auto* files = engine::FileUtils::getInstance();
    for (std::string path : files->listFiles(files->getWritablePath())) {
        // Empty entries are tested first because back() on an empty string is undefined; a
        // trailing slash marks a folder.
        if (path.empty() || path.back() == '/') continue;
        if (path.find("freehandImage") == std::string::npos) continue;
        files->removeFile(path);
        NativeInterface::syncFile(path);
    }
}

std::string CommonUtils::Now() {
    using namespace std::chrono;
    // Adding nine hours before taking the day remainder gives UTC+9 without any time zone call:
    // 20:30 UTC runs past midnight and comes out as 05:30.
    auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + 9LL * 3600 * 1000;
    long long dayMs = ms % (24LL * 3600 * 1000);
    // For example, 45,296,789 ms gives hour 12, minute 754 % 60 = 34, second 45,296 % 60 = 56 and
    // 789 ms.
    int hour = static_cast<int>(dayMs / 3600000);
    int minute = static_cast<int>(dayMs / 60000 % 60);
    int second = static_cast<int>(dayMs / 1000 % 60);
    int milli = static_cast<int>(dayMs % 1000);
    return StringUtils::format("%02d:%02d %02d秒%03dミリ秒", hour, minute, second, milli);
}

} // namespace btframework
