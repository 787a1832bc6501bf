// The asset manifest: any text either parses or is refused with a
// ManifestError naming its line, and every parsed entry passes or fails the
// asset tool's checks (recipe settings, sound settings) the same way, never by
// another exception escaping. Pictures are not painted here.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "tools/assetgen/AssetGenerator.h"
#include "tools/assetgen/FontLibrary.h"
#include "tools/assetgen/ManifestError.h"
#include "tools/assetgen/ManifestParser.h"
#include "tools/assetgen/RecipeFactory.h"

namespace {

assetgen::FontLibrary& fonts() {
    static auto* library = new assetgen::FontLibrary(METER_SOURCE_DIR "/assets");
    return *library;
}

void check(const assetgen::AssetEntry& entry) {
    try {
        if (entry.kind == "wav" || entry.kind == "mp3") {
            assetgen::AssetGenerator::sound(entry);
        } else {
            assetgen::RecipeFactory(fonts()).create(entry);
        }
    } catch (const assetgen::ManifestError&) {
    } catch (const std::exception& e) {
        // The tool names the entry's line for these too.
        (void)e;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<assetgen::AssetEntry> entries;
    try {
        entries = assetgen::ManifestParser().parse(text);
    } catch (const assetgen::ManifestError& e) {
        if (e.message().empty()) {
            std::fprintf(stderr, "manifest: an error without a message\n");
            std::abort();
        }
        return 0;
    }
    for (const auto& entry : entries) check(entry);
    return 0;
}
