#include "core/RangeSetupSettings.h"

#include "core/StringUtils.h"
#include "engine/SettingsStore.h"

namespace btframework {

namespace {

std::string keyOf(int code, const char* suffix) { return StringUtils::format("devsup.common.%d.%s", code, suffix); }

} // namespace

void RangeSetupSettings::initData() {
    auto* store = engine::SettingsStore::getInstance();
    for (int code : CODES) {
        if (!store->getStringForKey(keyOf(code, "enable")).empty()) continue;
        store->setStringForKey(keyOf(code, "enable"), "off");
        store->setStringForKey(keyOf(code, "ubound"), "100.0");
        store->setStringForKey(keyOf(code, "utype"), "2");
        store->setStringForKey(keyOf(code, "udisp"), "100");
    }
}

std::string RangeSetupSettings::read(int code, const char* suffix) {
    initData();
    return engine::SettingsStore::getInstance()->getStringForKey(keyOf(code, suffix));
}

std::string RangeSetupSettings::getSetupEnable(int code) { return read(code, "enable"); }
std::string RangeSetupSettings::getRangeUBound(int code) { return read(code, "ubound"); }
std::string RangeSetupSettings::getUType(int code) { return read(code, "utype"); }
std::string RangeSetupSettings::getUDisp(int code) { return read(code, "udisp"); }

std::string RangeSetupSettings::getUnit(int code, float bound) {
    const bool below = bound < 1000.0f;
    if (code == 200) return below ? "Ω" : "kΩ";
    return below ? "MΩ" : "GΩ";
}

} // namespace btframework
