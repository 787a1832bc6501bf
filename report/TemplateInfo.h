#pragma once
// One template in a list: the current version of a template name.

#include <cstdint>
#include <string>
#include <vector>

namespace btframework {

struct TemplateInfo {
    int seq = 0;                   // TEMPLATE.SEQ
    std::string timestamp;         // TEMPLATE.TIMESTAMP
    std::string name;              // TEMPLATE.NAME
    std::vector<std::uint8_t> img; // preview picture (PNG bytes), decoded from TEMPLATE.IMG
};

} // namespace btframework
