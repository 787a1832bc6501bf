/*
 * Opens a scalable font with FreeType, wraps it for cairo and answers glyph questions in fractions
 * of the em, which callers multiply by a font size. load() is the way in and returns null on
 * failure. Glyph indices and metrics are worked out on first use and kept per face.
 */
#include "engine/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <cairo-ft.h>

namespace engine {

namespace {

// One FreeType library for the process; faces are closed by cairo when it
// lets go of the font face that uses them.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        // A failed start is kept as null, and load() then returns null on each call.
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// Cairo tells user data keys apart by address, so the content is unused but the variable must
// outlive the faces.
cairo_user_data_key_t faceKey;

void doneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

} // namespace

FontFace* FontFace::load(const std::string& path) {
    if (path.empty() || !library()) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library(), path.c_str(), 0, &face) != 0 || !face) return nullptr;
    // Bitmap-only fonts are refused: their outlines cannot be scaled, and a zero em size would
    // make the divisions below fail.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
    // Once the user data is attached, cairo closes the FreeType face through doneFace. If either
    // step fails that hook is not in place, so the face must be closed by hand, after the cairo
    // face.
    if (cairo_font_face_status(cf) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(cf, &faceKey, face, doneFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cf);
        FT_Done_Face(face);
        return nullptr;
    }
    auto* f = new FontFace();
    f->path_ = path;
    f->face_ = face;
    f->cairoFace_ = cf;
    f->unitsPerEm_ = float(face->units_per_EM);
    // With 2000 units per em, an ascender of 1800 becomes 0.9. The descender is normally negative,
    // being below the baseline.
    f->ascender_ = face->ascender / f->unitsPerEm_;
    f->descender_ = face->descender / f->unitsPerEm_;
    f->lineHeight_ = face->height / f->unitsPerEm_;
    // For fonts that give no line height: 0.9 - (-0.2) = 1.1.
    if (f->lineHeight_ <= 0) f->lineHeight_ = f->ascender_ - f->descender_;
    return f;
}

FontFace::~FontFace() {
    // The FreeType face goes with the last reference to the cairo face.
    if (cairoFace_) cairo_font_face_destroy(cairoFace_);
}

unsigned FontFace::glyphIndex(char32_t codePoint) const {
    auto it = glyphs_.find(codePoint);
    if (it != glyphs_.end()) return it->second;
    // Index 0 means the font has no glyph for the character; that answer is remembered too.
    unsigned index = FT_Get_Char_Index(face_, codePoint);
    glyphs_.emplace(codePoint, index);
    return index;
}

const FontFace::Metrics& FontFace::metrics(unsigned glyph) const {
    auto it = metrics_.find(glyph);
    if (it != metrics_.end()) return it->second;
    Metrics m;
    // If the glyph cannot be loaded, the default Metrics are stored and not retried.
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
        const FT_GlyphSlot slot = face_->glyph;
        // Font units become em fractions: 1000 of 2000 is 0.5, so at size 20 the advance is 10.
        m.advance = slot->metrics.horiAdvance / unitsPerEm_;
        // The control box holds every point of the outline's curves.
        FT_BBox box{slot->metrics.horiBearingX, slot->metrics.horiBearingY - slot->metrics.height,
                    slot->metrics.horiBearingX + slot->metrics.width, slot->metrics.horiBearingY};
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Get_CBox(&slot->outline, &box);
        m.x0 = box.xMin / unitsPerEm_;
        m.y0 = box.yMin / unitsPerEm_;
        m.x1 = box.xMax / unitsPerEm_;
        m.y1 = box.yMax / unitsPerEm_;
    }
    return metrics_.emplace(glyph, m).first->second;
}

float FontFace::advance(unsigned glyph, float size) const { return metrics(glyph).advance * size; }

bool FontFace::inkBox(unsigned glyph, float size, Rect& box) const {
    const Metrics& m = metrics(glyph);
    // Glyphs without ink, such as a space, return false and leave box untouched.
    if (m.x1 <= m.x0 || m.y1 <= m.y0) return false;
    box = Rect(m.x0 * size, m.y0 * size, (m.x1 - m.x0) * size, (m.y1 - m.y0) * size);
    return true;
}

} // namespace engine
