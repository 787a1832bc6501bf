#pragma once
// What the value field of a reading line may hold. An instrument sends a
// value as its display shows it, so beside the number there may be blanks, a
// comparison sign, a sign, or an over-range word; the displays' digit walks
// draw the digits, the point and these and step over the blanks:
//     "" "  "                          no value (an empty field)
//     "230" " 1.502" ".6" "12."        a number: digits with at most one point
//     ">2000" "<10" "-5.2" "> 2000"    led by "<" or ">", then "+" or "-" (or
//     ">" "-"                          these alone)
//     "  OL" "- OL." " -OL- " "---"    an over-range word of "O", "L", "-", "."
// Anything else holds a byte that belongs to no value, and a walk that skips
// it would show another reading: "3\r45" (345), "\xEF\xBF\xBD45" (a byte the
// link could not read: 45), "abc.6" (.6), "1.2.3", "12V". A model adds its
// own words, such as the Q107's "Hi", with a Words test.

#include <string>

class ValueSyntax {
public:
    // True for a model's own value word that the shared syntax does not know.
    using Words = bool (*)(const std::string& value);

    static bool isValue(const std::string& text);
    // The shared syntax, or one of the model's words.
    static bool isValue(const std::string& text, Words words) { return isValue(text) || (words && words(text)); }
};
