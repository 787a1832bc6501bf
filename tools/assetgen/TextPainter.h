#pragma once
// Draws one line of UTF-8 text at a size, taking each character from the first
// of its fonts that has a glyph for it (the later fonts are fallbacks).
// Hinting is off, so the text keeps its shape at every scale.

#include <string>
#include <vector>

#include "tools/assetgen/FontLibrary.h"

typedef struct _cairo cairo_t;

namespace assetgen {

class TextPainter {
public:
    struct Extents {
        double advance;   // width of the pen's travel
        double ascent;    // of the first font, above the baseline
        double descent;   // below it
        double inkTop;    // the drawn glyphs' top, negative above the baseline
        double inkBottom; // their bottom
    };

    // Throws std::runtime_error for a missing font or text that is not UTF-8.
    TextPainter(FontLibrary& fonts, std::vector<std::string> fontPaths, double size, const std::string& text);

    Extents measure() const;
    // Draws with cr's current source, the baseline's left end at (x, baseline).
    void draw(cairo_t* cr, double x, double baseline) const;

private:
    struct Run {
        cairo_font_face_t* face;
        std::string text;
    };
    void select(cairo_t* cr, cairo_font_face_t* face) const;

    double size_;
    std::vector<Run> runs_;
    cairo_font_face_t* primary_;
};

} // namespace assetgen
