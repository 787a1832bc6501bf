#pragma once
// The smallest and largest reading of a measurement, as value and unit texts,
// for the minimum and maximum hold of the report sheet's window. Readings
// are compared as numbers through the model's own reading rule, which gives
// NO_VALUE for a text that is no number: such a stored text is replaced by
// the next reading, and such a reading never replaces a stored number.

#include <cfloat>
#include <string>

class MinMaxHold {
public:
    // The number of a value text (with its unit), or NO_VALUE.
    using ToNumber = float (*)(const std::string& value, const std::string& unit);
    static constexpr float NO_VALUE = FLT_MIN;
    static constexpr float LARGEST = FLT_MAX;

    // Takes a reading: it becomes the minimum (maximum) when none is held,
    // or when it differs from the held text as text and the held one is no
    // number or the reading is a smaller (larger) number.
    void take(const std::string& value, const std::string& unit, ToNumber toNumber);
    // Both become this reading.
    void restartAt(const std::string& value, const std::string& unit);
    // Forgets both values (units stay as they were).
    void clear();
    // hold 1 gives the minimum, 2 the maximum; any other hold leaves the
    // reading as it is.
    void apply(int hold, std::string& value, std::string& unit) const;

    std::string minValue, minUnit;
    std::string maxValue, maxUnit;

private:
    static void takeOne(std::string& held, std::string& heldUnit, const std::string& value, const std::string& unit,
                        ToNumber toNumber, bool smaller);
};
