/*
 * Turns an instrument's value text into a float and tests such a text against a limit, with ">"
 * marking an over-range value.
 */
#include "models/InstallationValueParser.h"

#include "core/StringUtils.h"
#include "models/MeterModel.h"

using btframework::StringUtils;

float InstallationValueParser::toFloat(const std::string& value, const std::string& unit) {
    if (value.find('>') != std::string::npos) return LARGEST;
    const std::string t = StringUtils::trim(value, StringUtils::TRIM_CHARS);
    if (t.empty() || t == ".") return NO_NUMBER;
    double number = 0;
    if (!MeterModel::readLeadingNumber(t, number)) return NO_NUMBER;
    // "1.5" with a unit holding "G" becomes 1500, scaled as a double before the clamp to float.
    if (unit.find('G') != std::string::npos) number *= 1000;
    return MeterModel::toFloatClamped(number);
}

bool InstallationValueParser::beyondLimit(const std::string& value, bool enabled, float bound) {
    if (!enabled) return false;
    std::string x = StringUtils::trim(value, StringUtils::TRIM_CHARS);
    if (x.empty() || x == ".") return false;
    const bool overRange = x.find('>') != std::string::npos;
    if (overRange) x.erase(0, 1);
    // A sign or leading point stops here, so "-5" and ".5" don't count as beyond.
    if (x.empty() || x[0] < '0' || x[0] > '9') return false;
    double number = 0;
    if (!MeterModel::readLeadingNumber(x, number)) return false;
    const float v = MeterModel::toFloatClamped(number);
    // With bound 500, "500" is not beyond it but ">500" is.
    return bound < v || (bound == v && overRange);
}
