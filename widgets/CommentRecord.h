#pragma once
// Writes an edited comment into a record (one comma-separated line of a data
// set) without changing anything else of it.
//
// The record is split at "," (a trailing "," gives an empty last field),
// empty fields are added until the comment's column exists, the field is
// replaced, and the fields are joined again with ",". So a record keeps its
// form: one without a trailing comma gets none, one with a trailing comma
// keeps exactly that one, however often its comments are edited. (Writing
// every field followed by "," instead would add one more comma at the end
// with every edit.) The comment is expected to come from a comment editor,
// which keeps commas out of it.

#include <string>

namespace btframework {

class CommentRecord {
public:
    // The record with field `column` (from 0) set to the text; a negative
    // column leaves the record unchanged.
    static std::string replaceField(const std::string& record, int column, const std::string& text);
};

} // namespace btframework
