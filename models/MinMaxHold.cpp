/*
 * Runs one reading through the same comparison twice, once per value and unit pair with the
 * direction reversed, and hands a pair out by overwriting the caller's texts. An empty value text
 * marks a pair as holding nothing, which is why forgetting can leave the units alone.
 */
#include "models/MinMaxHold.h"

void MinMaxHold::takeOne(std::string& held, std::string& heldUnit, const std::string& value, const std::string& unit,
                         ToNumber toNumber, bool smaller) {
    if (held.empty()) {
        held = value;
        heldUnit = unit;
        return;
    }
    if (value == held) return;
    const float stored = toNumber(held, heldUnit), reading = toNumber(value, unit);
    const bool better = smaller ? reading < stored : reading > stored;
    // Equal numbers in different texts, such as 1.5 and 1.50, keep the text held first.
    if (stored == NO_VALUE || (reading != NO_VALUE && better)) {
        held = value;
        heldUnit = unit;
    }
}

void MinMaxHold::take(const std::string& value, const std::string& unit, ToNumber toNumber) {
    takeOne(minValue, minUnit, value, unit, toNumber, true);
    takeOne(maxValue, maxUnit, value, unit, toNumber, false);
}

void MinMaxHold::restartAt(const std::string& value, const std::string& unit) {
    minValue = maxValue = value;
    minUnit = maxUnit = unit;
}

void MinMaxHold::clear() {
    minValue.clear();
    maxValue.clear();
}

// While nothing is held, hold 1 or 2 gives an empty value.
void MinMaxHold::apply(int hold, std::string& value, std::string& unit) const {
    if (hold == 1) {
        value = minValue;
        unit = minUnit;
    } else if (hold == 2) {
        value = maxValue;
        unit = maxUnit;
    }
}
