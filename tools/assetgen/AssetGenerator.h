#pragma once
// Turns the manifest's entries into files: checks every entry first (so a bad
// line stops the run before anything is written), then paints each picture at
// the scale of each folder it goes to and writes it with the sounds.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/assetgen/AssetEntry.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/FontLibrary.h"
#include "tools/assetgen/Recipe.h"

namespace assetgen {

class AssetGenerator {
public:
    struct Summary {
        int pictures = 0;
        int sounds = 0;
    };

    explicit AssetGenerator(FontLibrary& fonts);

    // Throws ManifestError naming the line of a bad entry, std::runtime_error
    // when a file cannot be written.
    Summary generate(const std::vector<AssetEntry>& entries, const std::filesystem::path& outFolder);

    // Paints a recipe at scale pixels per design unit: each cell is
    // round(w * scale) x round(h * scale) pixels, cell k starting at row k times its height.
    static Canvas render(const Recipe& recipe, double scale);
    // The bytes of a "wav" or "mp3" entry.
    static std::vector<std::uint8_t> sound(const AssetEntry& entry);

private:
    FontLibrary& fonts_;
};

} // namespace assetgen
