#pragma once
// Textures shared by key: a picture file is loaded once and held until it is
// removed or no longer used by anyone but the cache. Picture files that are
// likely to be shown soon can be decoded ahead on a worker thread
// (prefetch(), within PREFETCH_BYTES); addImage(path) then takes the ready
// picture instead of decoding the file, and decodes it itself when the
// picture is not ready yet, failed or its file changed since.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/RefMap.h"
#include "engine/Texture2D.h"
#include "engine/render/PicturePrefetcher.h"

namespace engine {

class Image;

class TextureCache {
public:
    static TextureCache& getInstance();

    // Loads a picture through the search paths, keyed by its full path;
    // null when the file is missing or not a picture.
    Texture2D* addImage(const std::string& path);
    // Makes a texture of a decoded picture under a key of the caller's
    // choosing; an existing texture of that key is returned as it is.
    Texture2D* addImage(const Image* image, const std::string& key);
    // By key, or by a file name that was loaded through addImage(path).
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    // Drops every texture that only the cache still holds.
    void removeUnusedTextures();
    // Also drops what was decoded ahead.
    void removeAllTextures();
    // Queues picture files (names as for addImage(path)) to be decoded ahead,
    // in the order given; those already loaded or queued are left as they are.
    void prefetch(const std::vector<std::string>& paths);
    // As prefetch(), for the pictures of a screen being opened: queued ahead
    // of the rest and decoded whatever their size, one at a time past
    // PREFETCH_BYTES (PicturePrefetcher::requestOpening).
    void prefetchOpening(const std::vector<std::string>& paths);
    // Makes the textures of those of the picture files (names as for
    // prefetch()) decoded ahead by now, so that their room goes to the next.
    void adoptPrefetched(const std::vector<std::string>& paths);
    // Whether any of the picture files (names as for prefetch()) is still
    // queued or being decoded ahead.
    bool prefetching(const std::vector<std::string>& paths) const;
    // Whether any of them is being decoded ahead now (not merely queued).
    bool decodingAhead(const std::vector<std::string>& paths) const;
    // Drops every picture queued or decoded ahead (background, reset).
    void cancelPrefetch();
    PicturePrefetcher& getPrefetcher() { return prefetcher_; }
    static constexpr std::size_t PREFETCH_BYTES = std::size_t(32) * 1024 * 1024;
    // Textures only the cache holds (a face no longer shown) are kept up to
    // this many pixel bytes; past it, each new texture lets go of those asked
    // for least recently (a face shown again is decoded anew).
    static constexpr std::size_t UNUSED_BYTES = std::size_t(24) * 1024 * 1024;
    std::size_t getTextureCount() const { return textures_.size(); }
    // The pixel bytes of the textures only the cache holds.
    std::size_t unusedBytes() const;

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

private:
    TextureCache() = default;
    ~TextureCache() = default;
    // The key as given, else the full path of a file name.
    std::string resolveKey(const std::string& key) const;
    // From the decoded image, or from pixels made ahead when given.
    Texture2D* make(const Image* image, Texture2D::Pixels* pixels, const std::string& key);

    // Lets go of unused textures asked for least recently while they hold
    // more than UNUSED_BYTES, but for the one of `kept` (just made: its
    // caller has yet to take it).
    void trimUnused(const std::string& kept);

    RefMap<Texture2D> textures_;
    // When each key was last asked for (a count of requests).
    std::map<std::string, std::uint64_t> asked_;
    std::uint64_t requests_ = 0;
    PicturePrefetcher prefetcher_{PREFETCH_BYTES};
};

} // namespace engine
