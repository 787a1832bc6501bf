#pragma once
// One font file loaded with FreeType, with a cairo font face for drawing.
// Metrics are kept in font units and scaled linearly to any size (no
// hinting), so measuring a text at a size gives the same result as drawing it.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/Types.h"

typedef struct FT_FaceRec_* FT_Face;
typedef struct _cairo_font_face cairo_font_face_t;

namespace engine {

class FontFace {
public:
    // Null when the file cannot be loaded as a font.
    static FontFace* load(const std::string& path);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Glyph of a code point; 0 when the font lacks it.
    unsigned glyphIndex(char32_t codePoint) const;
    // Horizontal advance of a glyph at a font size (pixels per em).
    float advance(unsigned glyph, float size) const;
    // The box of a glyph's outline at a font size, from its pen position
    // (x right, y up from the baseline); false for a glyph that paints
    // nothing (a space).
    bool inkBox(unsigned glyph, float size, Rect& box) const;
    float ascender(float size) const { return ascender_ * size; }
    float descender(float size) const { return descender_ * size; } // negative
    float lineHeight(float size) const { return lineHeight_ * size; }

    cairo_font_face_t* cairoFace() const { return cairoFace_; }
    const std::string& path() const { return path_; }

private:
    FontFace() = default;

    std::string path_;
    FT_Face face_ = nullptr;
    cairo_font_face_t* cairoFace_ = nullptr;
    // Per em (font units / units per em).
    float ascender_ = 0.8f;
    float descender_ = -0.2f;
    float lineHeight_ = 1.0f;
    float unitsPerEm_ = 1000;
    mutable std::unordered_map<char32_t, unsigned> glyphs_;
    // Per em: the advance and the outline's box (x0, y0, x1, y1).
    struct Metrics {
        float advance = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    const Metrics& metrics(unsigned glyph) const;
    mutable std::unordered_map<unsigned, Metrics> metrics_;
};

} // namespace engine
