#pragma once
// One line inside a recipe's block: a command word, its plain words and its
// key=value settings (e.g. `stroke #ffffff 2 cap=round`).

#include <string>
#include <vector>

#include "tools/assetgen/Params.h"

namespace assetgen {

struct Command {
    int line = 0;
    std::string name;
    std::vector<std::string> args;
    Params params;
};

} // namespace assetgen
