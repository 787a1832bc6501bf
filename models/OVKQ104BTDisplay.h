#pragma once
// The screen of the insulation and continuity tester OVKQ104BT, built from
// one record on a 1024 x 480 canvas: the logarithmic bar with its scale,
// test voltage, AC/DC, energisation and hold marks, the reading in
// seven-segment digits with "<" or ">", the unit, the clock and results of a
// timed test and the comparator verdict. The layout's tag tells the
// measuring screen which of its verdict children to show: 48 PASS, 32 FAIL,
// 16 otherwise (left at the layout's default for an empty display).
// Positions below are from the canvas's top left corner, y downwards.

#include <string>
#include <vector>

namespace engine::ui {
class Layout;
} // namespace engine::ui

class OVKQ104BTDisplay {
public:
    static constexpr int BAR_SEGMENTS = 41;
    static constexpr int TAG_PASS = 48;
    static constexpr int TAG_FAIL = 32;
    static constexpr int TAG_OTHER = 16;

    static engine::ui::Layout* create(const std::vector<std::string>& fields, bool measuring, bool blink);

    // The number (1 to 41) of the bar picture for a bar value in MΩ of the
    // 5000 scale; 0 (no segment) above 5000 or for no number.
    static int barSegment(float barValue);
};
