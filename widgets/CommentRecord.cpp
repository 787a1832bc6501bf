/*
 * Replaces one field of a comma-separated record by splitting, padding and joining it again.
 */
#include "widgets/CommentRecord.h"

#include <vector>

#include "core/StringUtils.h"

namespace btframework {

std::string CommentRecord::replaceField(const std::string& record, int column, const std::string& text) {
    if (column < 0) return record;
    std::vector<std::string> fields;
    StringUtils::split(record, ",", fields);
    const auto index = static_cast<std::size_t>(column);
    // Setting column 4 of "a,b," to "x" pads three fields to five and gives "a,b,,,x".
    if (fields.size() <= index) fields.resize(index + 1);
    fields[index] = text;
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) joined += ',';
        joined += fields[i];
    }
    return joined;
}

} // namespace btframework
