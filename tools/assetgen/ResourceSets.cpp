#include "tools/assetgen/ResourceSets.h"

namespace assetgen {

const std::array<ResourceSet, 4>& ResourceSets::all() {
    static const std::array<ResourceSet, 4> sets = {{
        {"hdpi", 480, 480.0 / kDesignWidth},
        {"xhdpi", 720, 720.0 / kDesignWidth},
        {"xxhdpi", 1080, 1080.0 / kDesignWidth},
        {"xxxhdpi", 1440, 1440.0 / kDesignWidth},
    }};
    return sets;
}

}  // namespace assetgen
