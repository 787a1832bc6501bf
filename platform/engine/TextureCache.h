#pragma once
// Textures shared by key: a picture file is loaded once and kept until it is
// removed or no longer used by anyone but the cache.

#include <string>

#include "engine/RefMap.h"
#include "engine/Texture2D.h"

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
    void removeAllTextures();
    std::size_t getTextureCount() const { return textures_.size(); }

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

private:
    TextureCache() = default;
    ~TextureCache() = default;
    // The key as given, else the full path of a file name.
    std::string resolveKey(const std::string& key) const;
    Texture2D* make(const Image& image, const std::string& key);

    RefMap<Texture2D> textures_;
};

} // namespace engine
