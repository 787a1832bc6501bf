// assetgen MANIFEST OUTPUT_FOLDER
// Draws the pictures and writes the sounds that the manifest lists.

#include <cstdio>
#include <exception>
#include <filesystem>

#include "tools/assetgen/AssetGenerator.h"
#include "tools/assetgen/FontLibrary.h"
#include "tools/assetgen/ManifestError.h"
#include "tools/assetgen/ManifestParser.h"

// Exits with 0 on success, 1 when the manifest or the generation fails, and 2 on wrong usage. The
// whole manifest is parsed before the generator runs, so a parse error leaves the output folder
// untouched.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: assetgen MANIFEST OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path manifest(argv[1]);
    const std::filesystem::path outFolder(argv[2]);
    try {
        const auto entries = assetgen::ManifestParser().parseFile(manifest);
        // Declared before the generator that is given it, so it is destroyed after it.
        assetgen::FontLibrary fonts(manifest.parent_path());
        assetgen::AssetGenerator generator(fonts);
        const auto summary = generator.generate(entries, outFolder);
        std::printf("assetgen: %d pictures and %d sounds in %s\n", summary.pictures, summary.sounds,
                    outFolder.string().c_str());
        return 0;
    } catch (const assetgen::ManifestError& e) {
        // Only a positive line number is printed; other errors name just the manifest.
        if (e.line() > 0) {
            std::fprintf(stderr, "assetgen: %s:%d: error: %s\n", manifest.string().c_str(), e.line(),
                         e.message().c_str());
        } else {
            std::fprintf(stderr, "assetgen: %s: error: %s\n", manifest.string().c_str(), e.message().c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: error: %s\n", e.what());
    }
    // Both handlers print their message and then fall through to here.
    return 1;
}
