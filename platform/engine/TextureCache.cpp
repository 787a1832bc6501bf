/*
 * Looks textures up by resolved path or by the caller's own key, and makes a missing one from a
 * picture decoded ahead, from the file, or from an image the caller passes. Creation goes through
 * one function, which hands the only reference to the map, stamps the key with a rising request
 * count and then trims unused textures by that count. The prefetch calls resolve names the same
 * way and pass over what is already loaded, so the worker is asked only for missing pictures.
 */
#include "engine/TextureCache.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Image.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

// The exact key is tried first, so a key that names no file is found without a search of the
// paths.
std::string TextureCache::resolveKey(const std::string& key) const {
    if (textures_.find(key)) return key;
    return FileUtils::getInstance()->fullPathForFilename(key);
}

Texture2D* TextureCache::make(const Image* image, Texture2D::Pixels* pixels, const std::string& key) {
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !(pixels ? texture->initWithPixels(std::move(*pixels)) : texture->initWithImage(image))) {
        safeRelease(texture);
        return nullptr;
    }
    textures_.insert(key, texture);
    texture->release(); // the cache holds it
    // Stamped before the trim, which sorts by these counts.
    asked_[key] = ++requests_;
    // Nobody but the cache holds the new texture yet, so it counts as unused; passing its key
    // keeps it alive until the caller can retain it.
    trimUnused(key);
    return texture;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return nullptr;
    if (Texture2D* cached = textures_.find(full)) {
        // A hit renews the stamp too, so a texture in regular use is among the last to be trimmed.
        asked_[full] = ++requests_;
        return cached;
    }
    Texture2D::Pixels ahead;
    if (prefetcher_.take(full, ahead)) return make(nullptr, &ahead, full);
    Image image;
    if (!image.initWithImageFile(full)) return nullptr;
    return make(&image, nullptr, full);
}

void TextureCache::prefetch(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
        if (!full.empty() && !textures_.find(full)) prefetcher_.request(full);
    }
}

void TextureCache::prefetchOpening(const std::vector<std::string>& paths) {
    // Requested last first: each goes to the front, so they keep their order.
    for (auto at = paths.rbegin(); at != paths.rend(); ++at) {
        const std::string full = FileUtils::getInstance()->fullPathForFilename(*at);
        if (!full.empty() && !textures_.find(full)) prefetcher_.requestOpening(full);
    }
}

void TextureCache::adoptPrefetched(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
        if (full.empty() || textures_.find(full)) continue;
        Texture2D::Pixels ahead;
        // An adopted texture is held by the cache alone, so a later one made in this loop may trim
        // it if the unused bytes run over.
        if (prefetcher_.takeIfReady(full, ahead)) make(nullptr, &ahead, full);
    }
}

bool TextureCache::prefetching(const std::vector<std::string>& paths) const {
    for (const std::string& path : paths) {
        const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
        if (!full.empty() && !textures_.find(full) && prefetcher_.pending(full)) return true;
    }
    return false;
}

bool TextureCache::decodingAhead(const std::vector<std::string>& paths) const {
    for (const std::string& path : paths) {
        const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
        if (!full.empty() && !textures_.find(full) && prefetcher_.decoding(full)) return true;
    }
    return false;
}

void TextureCache::cancelPrefetch() { prefetcher_.clear(); }

Texture2D* TextureCache::addImage(const Image* image, const std::string& key) {
    if (Texture2D* cached = textures_.find(key)) {
        asked_[key] = ++requests_;
        return cached;
    }
    // A null image is accepted: the call then only looks the key up.
    return image ? make(image, nullptr, key) : nullptr;
}

// Leaves the request count alone, so a texture reached only this way keeps its old place in the
// trimming order.
Texture2D* TextureCache::getTextureForKey(const std::string& key) const { return textures_.find(resolveKey(key)); }

void TextureCache::removeTextureForKey(const std::string& key) { textures_.erase(resolveKey(key)); }

void TextureCache::removeTexture(Texture2D* texture) { textures_.eraseObject(texture); }

void TextureCache::removeUnusedTextures() { textures_.eraseUnused(); }

namespace {

std::size_t pixelBytes(const Texture2D* texture) {
    return std::size_t(texture->getPixelsWide()) * std::size_t(texture->getPixelsHigh()) * 4;
}

} // namespace

std::size_t TextureCache::unusedBytes() const {
    std::size_t bytes = 0;
    textures_.forEachUnused([&](const std::string&, const Texture2D* t) { bytes += pixelBytes(t); });
    return bytes;
}

void TextureCache::trimUnused(const std::string& kept) {
    std::vector<std::pair<std::uint64_t, std::string>> unused; // last asked, key
    std::size_t bytes = 0;
    textures_.forEachUnused([&](const std::string& key, const Texture2D* t) {
        bytes += pixelBytes(t);
        // The kept texture's bytes still count towards the total though it cannot be dropped, so
        // the total may stay over the limit.
        if (key != kept) unused.emplace_back(asked_[key], key);
    });
    if (bytes <= UNUSED_BYTES) return;
    std::sort(unused.begin(), unused.end());
    for (const auto& entry : unused) {
        // With three unused textures of 10 MiB each, 30 MiB is over the 24 MiB limit; dropping the
        // oldest leaves 20 MiB and the loop stops.
        if (bytes <= UNUSED_BYTES) break;
        // The size is read before the erase, which may destroy the texture.
        bytes -= pixelBytes(textures_.find(entry.second));
        textures_.erase(entry.second);
        asked_.erase(entry.second);
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    prefetcher_.clear();
}

} // namespace engine
