#include "models/RangeLimit.h"

#include <limits>

#include "core/RangeSetupSettings.h"
#include "models/MeterModel.h"

void RangeLimit::begin(bool notReport, int code, double ceiling) {
    using btframework::RangeSetupSettings;
    if (notReport) {
        enabled = false;
        return;
    }
    const bool on = RangeSetupSettings::getSetupEnable(code) == "on";
    // A bound text that is no number counts as not-a-number: never below the ceiling.
    double value = std::numeric_limits<double>::quiet_NaN();
    MeterModel::readLeadingNumber(RangeSetupSettings::getRangeUBound(code), value);
    bound = MeterModel::toFloatClamped(value);
    displayText = RangeSetupSettings::getUDisp(code);
    enabled = on && static_cast<double>(bound) < ceiling;
}
