#include "tools/assetgen/FontLibrary.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>

namespace assetgen {

namespace {

// One FreeType library for the process. It is never closed: cairo may keep font
// faces in its caches after their library object is gone, and each face closes
// its FreeType face when cairo lets it go.
FT_Library freeType() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType cannot start");
        return lib;
    }();
    return library;
}

const cairo_user_data_key_t FACE_KEY{};

void closeFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

} // namespace

FontLibrary::FontLibrary(std::filesystem::path baseFolder) : base_(std::move(baseFolder)) {}

FontLibrary::~FontLibrary() {
    for (auto& [path, font] : fonts_) cairo_font_face_destroy(font.cairo);
}

FontLibrary::Font& FontLibrary::load(const std::string& path) {
    auto it = fonts_.find(path);
    if (it != fonts_.end()) return it->second;
    std::filesystem::path file(path);
    if (file.is_relative() && !base_.empty()) file = base_ / file;
    FT_Face ft = nullptr;
    if (FT_New_Face(freeType(), file.string().c_str(), 0, &ft) != 0) {
        throw std::runtime_error("cannot open the font file " + file.string());
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, 0);
    if (cairo_font_face_set_user_data(face, &FACE_KEY, ft, closeFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        FT_Done_Face(ft);
        throw std::runtime_error("cannot use the font file " + file.string());
    }
    return fonts_.emplace(path, Font{ft, face}).first->second;
}

cairo_font_face_t* FontLibrary::face(const std::string& path) { return load(path).cairo; }

bool FontLibrary::covers(const std::string& path, char32_t codePoint) {
    return FT_Get_Char_Index(load(path).ft, codePoint) != 0;
}

} // namespace assetgen
