#pragma once
// One per-sheet preview picture of a template (table PREVIEWS).

#include <cstdint>
#include <string>
#include <vector>

namespace btframework {

struct TemplatePreview {
    int seq = 0;                   // PREVIEWS.SEQ
    int no = 0;                    // sheet number from 0
    std::string timestamp;         // left empty by getSubPreviews
    std::vector<std::uint8_t> img; // PNG bytes, decoded from PREVIEWS.IMG
};

} // namespace btframework
