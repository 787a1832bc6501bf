#pragma once
// Font files loaded once per path, the fallback chain used glyph by glyph,
// and the font files that system-font names stand for.
//
// A label looks up each character in its own font first, then in
// "fonts/fallback.ttf", then "fonts/fallback-cjk.ttf", then in any extra
// fallback added here.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/FontFace.h"

namespace engine {

class FontCache {
public:
    static FontCache& getInstance();

    // Loads through the search paths; null when missing or not a font.
    FontFace* getFont(const std::string& file);
    // The label's font followed by the fallbacks that could be loaded.
    std::vector<FontFace*> getFontChain(const std::string& file);

    void addFallbackFont(const std::string& file);
    // The font file a system-font name stands for (default
    // "fonts/mplus-1c-regular.ttf" for any unmapped name).
    void setSystemFontFile(const std::string& name, const std::string& file);
    void setDefaultSystemFontFile(const std::string& file) { defaultSystemFont_ = file; }
    std::string systemFontFile(const std::string& name) const;

    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

private:
    FontCache();

    std::map<std::string, std::unique_ptr<FontFace>> faces_;
    std::map<std::string, bool> missing_;
    std::vector<std::string> fallbacks_;
    std::map<std::string, std::string> systemFonts_;
    std::string defaultSystemFont_ = "fonts/mplus-1c-regular.ttf";
};

} // namespace engine
