#pragma once
// Picture paths built from words that a record carries (a unit, a range, a
// mode). A record's text comes from the instrument, so only a plain word
// (ASCII letters, digits, "-" and "_") may become part of a path; any other
// text gives no picture (""), which the display builders leave out like a
// missing picture.

#include <string>

class PictureName {
public:
    // prefix + word + suffix, or "" when the word is empty or not plain.
    static std::string of(const std::string& prefix, const std::string& word, const std::string& suffix = ".png");
    static bool isPlainWord(const std::string& word);
    // The text with its ASCII capitals in lower case.
    static std::string lowerAscii(const std::string& text);
};
