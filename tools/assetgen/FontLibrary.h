#pragma once
// Font files loaded through FreeType for cairo, each once. Relative paths are
// taken from the base folder (the manifest's folder).

#include <filesystem>
#include <map>
#include <string>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct FT_FaceRec_* FT_Face;

namespace assetgen {

class FontLibrary {
public:
    explicit FontLibrary(std::filesystem::path baseFolder = {});
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Loads the font on first use; throws std::runtime_error when it cannot.
    cairo_font_face_t* face(const std::string& path);
    // Whether the font has a glyph for the code point (loads it like face()).
    bool covers(const std::string& path, char32_t codePoint);

private:
    struct Font {
        FT_Face ft;
        cairo_font_face_t* cairo;
    };
    Font& load(const std::string& path);

    std::filesystem::path base_;
    std::map<std::string, Font> fonts_;
};

} // namespace assetgen
