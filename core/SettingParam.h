#pragma once
// One instrument setting: the two-character command code it belongs to (empty
// for a setting of the app itself), its value text and a number that the
// command's builder reads with the value.

#include <string>

namespace btframework {

struct SettingParam {
    std::string code;
    std::string value;
    int number = 0;
};

} // namespace btframework
