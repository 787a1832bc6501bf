#pragma once
// Makes the checked recipe for a manifest entry by its kind.

#include <memory>
#include <string>
#include <vector>

#include "tools/assetgen/AssetEntry.h"
#include "tools/assetgen/FontLibrary.h"
#include "tools/assetgen/Recipe.h"

namespace assetgen {

class RecipeFactory {
public:
    explicit RecipeFactory(FontLibrary& fonts);

    // Throws ManifestError for an unknown kind or a bad setting.
    std::unique_ptr<Recipe> create(const AssetEntry& entry) const;

    static bool isPictureKind(const std::string& kind);
    static const std::vector<std::string>& pictureKinds();

private:
    FontLibrary& fonts_;
};

} // namespace assetgen
