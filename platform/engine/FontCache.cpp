/*
 * Loads fonts by resolved path and strings them into fallback chains. The cache owns the faces and
 * removes none, so returned pointers stay valid as long as it lives. There is no locking here, so
 * calls from several threads need their own.
 */
#include "engine/FontCache.h"

#include <algorithm>

#include "engine/FileUtils.h"

namespace engine {

namespace {
const char* const FALLBACK_FONT = "fonts/fallback.ttf";
// Japanese signs the first two lack (the ideographic zero "〇", say).
const char* const CJK_FALLBACK_FONT = "fonts/fallback-cjk.ttf";
} // namespace

FontCache& FontCache::getInstance() {
    static FontCache cache;
    return cache;
}

FontCache::FontCache() { fallbacks_ = {FALLBACK_FONT, CJK_FALLBACK_FONT}; }

FontFace* FontCache::getFont(const std::string& file) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    if (full.empty()) return nullptr;
    auto it = faces_.find(full);
    if (it != faces_.end()) return it->second.get();
    // A file that failed to load is not tried again, even if it is replaced later. A name that
    // resolves to nothing is not recorded here and is looked up afresh.
    if (missing_.count(full)) return nullptr;
    FontFace* face = FontFace::load(full);
    if (!face) {
        missing_[full] = true;
        return nullptr;
    }
    faces_[full].reset(face);
    return face;
}

std::vector<FontFace*> FontCache::getFontChain(const std::string& file) {
    std::vector<FontFace*> chain;
    if (FontFace* primary = getFont(file)) chain.push_back(primary);
    for (const std::string& fallback : fallbacks_) {
        FontFace* face = getFont(fallback);
        // Names that resolve to the same path share one face, so asking for the fallback font
        // itself lists it once. The chain is empty when nothing loads.
        if (face && std::find(chain.begin(), chain.end(), face) == chain.end()) chain.push_back(face);
    }
    return chain;
}

void FontCache::addFallbackFont(const std::string& file) {
    if (std::find(fallbacks_.begin(), fallbacks_.end(), file) == fallbacks_.end()) fallbacks_.push_back(file);
}

void FontCache::setSystemFontFile(const std::string& name, const std::string& file) { systemFonts_[name] = file; }

std::string FontCache::systemFontFile(const std::string& name) const {
    auto it = systemFonts_.find(name);
    return it == systemFonts_.end() ? defaultSystemFont_ : it->second;
}

} // namespace engine
