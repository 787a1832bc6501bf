#include "widgets/TextFilter.h"

#include <cstring>

#include "core/StringUtils.h"
#include "engine/ui/EditBox.h"

namespace btframework {

std::string TextFilter::remove(const std::string& text, const char* characters) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // strchr also matches the terminator of the set, so a zero byte needs its own test to be
        // kept.
        if (c == '\0' || !std::strchr(characters, c)) out.push_back(c);
    }
    return out;
}

bool TextFilter::apply(engine::ui::EditBox* box, const std::string& text, const char* characters) {
    if (!box || text.find_first_of(characters) == std::string::npos) return false;
    box->setText(remove(text, characters));
    return true;
}

bool TextFilter::applyNameOrComment(engine::ui::EditBox* box, const std::string& text, const char* commentCharacters) {
    return box && apply(box, text, forNameOrCommentBox(box->getTag(), commentCharacters));
}

std::string TextFilter::trim(const std::string& text) { return StringUtils::trim(text, StringUtils::TRIM_CHARS); }

std::string TextFilter::reported(const std::string& text, const char* characters) {
    // Filtering first lets trim() reach blanks that a removed character had shielded: with
    // COMMENT, ", x" becomes " x" and then "x".
    return trim(remove(text, characters));
}

} // namespace btframework

namespace btframework {

// "-1.2.3a" gives "1.23": the sign, the second point and the letter go.
std::string TextFilter::number(const std::string& text) {
    std::string kept;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            kept += c;
        } else if (c == '.' && !point) {
            point = true;
            kept += c;
        }
    }
    return kept;
}

int TextFilter::decimals(const std::string& text) {
    const auto point = text.find('.');
    // For "1.25" this is 4 - 1 - 1 = 2; "5." gives 0.
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

bool TextFilter::applyNumber(engine::ui::EditBox* box, const std::string& text) {
    std::string kept = number(text);
    if (kept == text) return false;
    box->setText(kept);
    return true;
}

} // namespace btframework
