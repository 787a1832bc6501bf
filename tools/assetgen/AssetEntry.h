#pragma once
// One asset of the manifest: a recipe kind, the output path, its settings and,
// for block recipes, the drawing commands between '{' and '}'.

#include <string>
#include <vector>

#include "tools/assetgen/Command.h"
#include "tools/assetgen/Params.h"

namespace assetgen {

struct AssetEntry {
    int line = 0;
    // Written once into every resource-set folder, scaled (the @sets directive),
    // instead of once at the given path.
    bool allSets = false;
    std::string kind;
    std::string path;
    Params params;
    std::vector<Command> body;
};

} // namespace assetgen
