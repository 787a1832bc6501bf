#pragma once
// The receiver of the interval selector: the chosen logging interval (Cancel
// reports the interval the selector was opened with); true lets it close.

#include <cstdint>

// The interval of interval logging in seconds, or off.
enum IntervalSelectorResult : int32_t {
    IntervalSelectorResultOff = -1,
    IntervalSelectorResult1s = 1,
    IntervalSelectorResult2s = 2,
    IntervalSelectorResult5s = 5,
    IntervalSelectorResult10s = 10,
};

namespace btframework {

class IntervalSelector;

class IntervalSelectorDelegate {
public:
    virtual bool IntervalSelectorClosing(const IntervalSelector* selector, IntervalSelectorResult result) = 0;

protected:
    ~IntervalSelectorDelegate() = default;
};

} // namespace btframework
