/*
 * Joins prefix, word and suffix into a picture path only when isPlainWord has accepted the word
 * byte by byte; lowerAscii stands apart from the two.
 */
#include "models/PictureName.h"

std::string PictureName::of(const std::string& prefix, const std::string& word, const std::string& suffix) {
    return isPlainWord(word) ? prefix + word + suffix : std::string();
}

bool PictureName::isPlainWord(const std::string& word) {
    if (word.empty()) return false;
    // Bytes of multi-byte UTF-8 characters are 128 or more, so none of the ranges takes them.
    for (unsigned char c : word) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) return false;
    }
    return true;
}

std::string PictureName::lowerAscii(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}
