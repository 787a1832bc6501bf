/*
 * Gives the asset generator's tests two ways to look at a picture: painting a one-recipe manifest
 * straight to a Canvas, and reading the bytes of a finished PNG. The PNG side has two separate
 * paths: decodePng lets libpng turn the bytes into pixels, while pngChunks walks the chunk list by
 * hand so that pictureSize can also read chunks outside the PNG standard. A whole-file reader and
 * a folder tied to an object's lifetime serve tests that work on disk. Apart from the font library
 * that renderManifest keeps, the helpers share no state.
 */
#pragma once
// Helpers for the asset generator tests: render one manifest line, decode PNG bytes.

#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tools/assetgen/AssetGenerator.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/FontLibrary.h"
#include "tools/assetgen/ManifestParser.h"
#include "tools/assetgen/RecipeFactory.h"

namespace assetgen_test {

inline const char* const MEDIUM_FONT = "/usr/share/fonts/opentype/mplus/Mplus1-Medium.otf";
inline const char* const FALLBACK_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Parses a manifest of one recipe and paints it at the scale.
inline assetgen::Canvas renderManifest(const std::string& text, double scale = 1.0) {
    // One library lives for the whole process, so later calls reuse the same object instead of
    // building a new one per manifest.
    static assetgen::FontLibrary fonts;
    const auto entries = assetgen::ManifestParser().parse(text);
    // This is no ManifestError, so a test that expects the generator to refuse a recipe cannot
    // pass because its manifest held none or two.
    if (entries.size() != 1) throw std::logic_error("expected one recipe");
    auto recipe = assetgen::RecipeFactory(fonts).create(entries[0]);
    return assetgen::AssetGenerator::render(*recipe, scale);
}

struct DecodedPng {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // straight alpha
    assetgen::Canvas::Pixel at(int x, int y) const {
        // Rows follow each other without padding, four bytes a pixel: at width 10, pixel (3, 2)
        // starts at (2 * 10 + 3) * 4 = 92. The caller must stay inside the picture, as x and y are
        // not checked.
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

inline DecodedPng decodePng(const std::vector<std::uint8_t>& bytes) {
    png_image image{};
    // libpng's simplified API needs a zeroed struct with its version set before the first read
    // call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) throw std::runtime_error(image.message);
    // Set between the two read calls: the header is known by now, and the format decides both the
    // conversion to 8-bit RGBA and the value of PNG_IMAGE_SIZE below.
    image.format = PNG_FORMAT_RGBA;
    DecodedPng out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which is the layout that at() counts on.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) throw std::runtime_error(image.message);
    return out;
}

// The chunks of a PNG in file order (type and data); empty when it is not one.
struct PngChunk {
    std::string type;
    std::vector<std::uint8_t> data;
};
inline std::vector<PngChunk> pngChunks(const std::vector<std::uint8_t>& bytes) {
    std::vector<PngChunk> chunks;
    // Chunks start after the 8-byte signature.
    std::size_t at = 8;
    // Twelve bytes is the smallest chunk: length, type and checksum of 4 bytes each, with no data.
    while (bytes.size() >= 8 && at + 12 <= bytes.size()) {
        const std::size_t length = (std::size_t(bytes[at]) << 24) | (std::size_t(bytes[at + 1]) << 16) |
                                   (std::size_t(bytes[at + 2]) << 8) | bytes[at + 3];
        // A chunk that claims to run past the end stops the walk; the chunks before it are still
        // returned.
        if (at + 12 + length > bytes.size()) break;
        chunks.push_back({std::string(bytes.begin() + at + 4, bytes.begin() + at + 8),
                          std::vector<std::uint8_t>(bytes.begin() + at + 8, bytes.begin() + at + 8 + length)});
        // The length counts the data alone. A 13-byte IHDR at 8 puts the next chunk at 8 + 12 + 13
        // = 33. The checksum is stepped over, not compared.
        at += 12 + length;
    }
    return chunks;
}

// The size a PNG stands for: its full-size chunk's, else its placement
// or pieces chunk's whole picture, else its header's.
inline std::pair<long, long> pictureSize(const std::vector<std::uint8_t>& bytes) {
    auto big = [](const std::vector<std::uint8_t>& d, int at) {
        return (long{d[at]} << 24) | (long{d[at + 1]} << 16) | (long{d[at + 2]} << 8) | d[at + 3];
    };
    std::pair<long, long> header{0, 0}, whole{0, 0};
    for (const PngChunk& c : pngChunks(bytes)) {
        if (c.type == "IHDR" && c.data.size() == 13) header = {big(c.data, 0), big(c.data, 4)};
        if (c.type == "plAC" && c.data.size() == 16) whole = {big(c.data, 0), big(c.data, 4)};
        if (c.type == "plPC" && c.data.size() >= 8) whole = {big(c.data, 0), big(c.data, 4)};
        // Returning at once lets this chunk win wherever it stands, while the others are only
        // remembered until the walk ends.
        if (c.type == "plDS" && c.data.size() == 8) return {big(c.data, 0), big(c.data, 4)};
    }
    return whole.first > 0 ? whole : header;
}

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Stream buffer iterators skip no whitespace, so binary data arrives unchanged. A file that
    // cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh empty folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    // The process id keeps test programs running side by side apart; within one process the name
    // must do that, since a second folder of the same name would empty the first.
    explicit TempFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / ("assetgen-test-" + name + "-" + std::to_string(::getpid()))) {
        // An earlier process with the same id may have ended without running the destructor, so
        // leftovers go first.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace assetgen_test
