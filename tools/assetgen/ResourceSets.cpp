/*
 * Holds the fixed table of folders and scales; xhdpi, for example, gets 720 / 480 = 1.5 pixels per
 * design unit.
 */
#include "tools/assetgen/ResourceSets.h"

namespace assetgen {

const std::array<ResourceSet, 4>& ResourceSets::all() {
    static const std::array<ResourceSet, 4> sets = {{
        {"hdpi", 480, 480.0 / DESIGN_WIDTH},
        {"xhdpi", 720, 720.0 / DESIGN_WIDTH},
        {"xxhdpi", 1080, 1080.0 / DESIGN_WIDTH},
        {"xxxhdpi", 1440, 1440.0 / DESIGN_WIDTH},
    }};
    return sets;
}

} // namespace assetgen
