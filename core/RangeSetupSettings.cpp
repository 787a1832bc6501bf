/*
 * Stores each range code's limits as text in the settings store and turns bounds and readings into
 * display text. Getters go through read and setters through write, and both seed missing defaults
 * first, so callers need no set-up call. The unit and number formatting works on its arguments
 * alone.
 */
#include "core/RangeSetupSettings.h"

#include <cmath>
#include <cstdlib>

#include "core/StringUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

namespace btframework {

namespace {

std::string keyOf(int code, const char* suffix) { return StringUtils::format("devsup.common.%d.%s", code, suffix); }

} // namespace

void RangeSetupSettings::initData() {
    auto* store = engine::SettingsStore::getInstance();
    for (int code : CODES) {
        // The enable text alone tells whether a code was seeded. Storing an empty one makes the
        // next access put all four defaults back, the bound included.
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

void RangeSetupSettings::write(int code, const char* suffix, const std::string& value) {
    // Seeding must come before the store. On a fresh code a value written first would be
    // overwritten by the default at the next access.
    initData();
    engine::SettingsStore::getInstance()->setStringForKey(keyOf(code, suffix), value);
}

void RangeSetupSettings::setSetupEnable(int code, const std::string& value) { write(code, "enable", value); }
void RangeSetupSettings::setUType(int code, const std::string& value) { write(code, "utype", value); }
void RangeSetupSettings::setUDisp(int code, const std::string& value) { write(code, "udisp", value); }

bool RangeSetupSettings::setRangeUBound(int code, const std::string& value) {
    if (!isBoundText(value)) {
        engine::log("RangeSetupSettings: bound \"%s\" of range %d is not a number; not stored", value.c_str(), code);
        return false;
    }
    write(code, "ubound", value);
    return true;
}

bool RangeSetupSettings::isBoundText(const std::string& text) {
    bool digit = false, dot = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    // "5.", ".5" and "100.0" pass, while "." lacks a digit. A long run of digits can overflow
    // strtof to infinity, which isfinite refuses.
    return digit && std::isfinite(std::strtof(text.c_str(), nullptr));
}

std::string RangeSetupSettings::getUnit(int code, float bound) {
    const bool below = bound < 1000.0f;
    if (code == 200) return below ? "Ω" : "kΩ";
    return below ? "MΩ" : "GΩ";
}

} // namespace btframework

namespace btframework {

std::string RangeSetupSettings::getUnitValue(int, float value, const std::string& unit) {
    if (unit == "kΩ" || unit == "GΩ") value /= 1000.0f;
    // The decimals follow the divided value before rounding: 2000 with "GΩ" gives "2.00", and
    // 9.996 with "MΩ" gives "10.00".
    const char* format = value < 10.0f ? "%.2f" : value < 100.0f ? "%.1f" : "%.0f";
    return StringUtils::format(format, static_cast<double>(value));
}

} // namespace btframework
