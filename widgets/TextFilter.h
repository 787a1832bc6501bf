#pragma once
// What the dialogs' text fields accept. Typed text is filtered as it is typed
// (and once more when editing ends and when a dialog reports), and reported
// texts are trimmed of separators and blanks at both ends.
//
// The character sets are plain ASCII, so removing their bytes never splits a
// UTF-8 sequence: every other character, Japanese text included, passes.

#include <string>

namespace engine::ui {
class EditBox;
} // namespace engine::ui

namespace btframework {

class TextFilter {
public:
    // Comment fields: characters that would break a CSV record.
    static constexpr const char* COMMENT = "\r\n\",";
    // Comments kept in the report store, never written into a CSV record:
    // a comma is the user's text there and stays.
    static constexpr const char* STORED_COMMENT = "\r\n\"";
    // File-name fields: characters that file systems forbid, and line breaks.
    static constexpr const char* FILE_NAME = "\\/:*?\"<>|\r\n";

    // The boxes of the name-and-comment editors: tag 1 holds a file name,
    // any other tag a comment (kept clear of the comment set given).
    static constexpr int NAME_BOX_TAG = 1;
    static constexpr int COMMENT_BOX_TAG = 2;
    static const char* forNameOrCommentBox(int boxTag, const char* commentCharacters = COMMENT) {
        return boxTag == NAME_BOX_TAG ? FILE_NAME : commentCharacters;
    }

    // apply() with the set of a name-and-comment editor's box, by its tag.
    static bool applyNameOrComment(engine::ui::EditBox* box, const std::string& text,
                                   const char* commentCharacters = COMMENT);

    // The text without any character of the set.
    static std::string remove(const std::string& text, const char* characters);
    // When the text holds a character of the set, the box's text becomes the
    // text without them (true); otherwise the box is left alone (false).
    static bool apply(engine::ui::EditBox* box, const std::string& text, const char* characters);
    // Number fields: the digits and the first "." in their order; every other
    // character (signs, letters, blanks, later points) is dropped.
    static std::string number(const std::string& text);
    // The number of characters after the first "." (0 without one).
    static int decimals(const std::string& text);
    // When number() changes the text, the box's text becomes it (true).
    static bool applyNumber(engine::ui::EditBox* box, const std::string& text);
    // The text trimmed at both ends of the dialogs' trim set (semicolon,
    // blanks, tabs, vertical tabs, CR, LF and quotes).
    static std::string trim(const std::string& text);
    // What a dialog reports for a field: filtered, then trimmed.
    static std::string reported(const std::string& text, const char* characters);
};

} // namespace btframework
