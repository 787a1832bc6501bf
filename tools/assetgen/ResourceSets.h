#pragma once
// The resource-set folders the app picks from by screen size. Pictures are
// drawn in design units (480 across the reference screen) and written into each
// folder at the folder's reference size / 480.

#include <array>

namespace assetgen {

struct ResourceSet {
    const char* folder;
    int referenceSize;
    double scale;
};

class ResourceSets {
public:
    static constexpr int DESIGN_WIDTH = 480;
    static const std::array<ResourceSet, 4>& all();
};

} // namespace assetgen
