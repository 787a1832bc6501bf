/*
 * Lays out one line of text as runs of neighbouring characters that share a font face. The
 * constructor does the decoding and the font choice, so bad text fails there and not while
 * drawing. Measuring and drawing then walk the same runs in the same order and set up the font
 * through the same helper, which keeps the measured advance in step with what is drawn.
 */
#include "tools/assetgen/TextPainter.h"

#include <cairo.h>

#include <algorithm>
#include <stdexcept>

namespace assetgen {

namespace {

// Decodes one UTF-8 sequence at text[i], moving i past it.
char32_t nextCodePoint(const std::string& text, std::size_t& i) {
    // The cast matters: a plain char may be signed, and the mask and range tests below need values
    // from 0 to 255.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t cp = 0;
    // The lead byte tells the length and holds the top bits. For C3 A9 it gives 3 and one extra
    // byte, and the loop makes (3 << 6) | 0x29 = 0xE9.
    if (lead < 0x80) {
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        extra = 3;
    } else {
        throw std::runtime_error("the text is not valid UTF-8");
    }
    // i + extra is the index of the sequence's last byte, so a text cut off in mid-character is
    // refused before the loop reads past its end.
    if (i + extra >= text.size() && extra > 0) throw std::runtime_error("the text is not valid UTF-8");
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) throw std::runtime_error("the text is not valid UTF-8");
        cp = (cp << 6) | (c & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// The caller owns the result and must destroy it.
cairo_font_options_t* plainOptions() {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // Unhinted metrics keep advances fractional instead of rounding them to whole pixels.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    return options;
}

} // namespace

TextPainter::TextPainter(FontLibrary& fonts, std::vector<std::string> fontPaths, double size, const std::string& text)
    : size_(size) {
    if (fontPaths.empty()) throw std::runtime_error("no font is given");
    primary_ = fonts.face(fontPaths[0]);
    // Asks for every font up front, so a missing fallback is reported even if the text never needs
    // it.
    for (const std::string& path : fontPaths) fonts.face(path);
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const char32_t cp = nextCodePoint(text, i);
        // Stays 0 when no font covers the character, which leaves it to the first font.
        std::size_t chosen = 0;
        for (std::size_t f = 0; f < fontPaths.size(); ++f) {
            if (fonts.covers(fontPaths[f], cp)) {
                chosen = f;
                break;
            }
        }
        cairo_font_face_t* face = fonts.face(fontPaths[chosen]);
        // A new run starts only when the face changes: two characters from the first font, one
        // from a fallback and one from the first again make three runs.
        if (runs_.empty() || runs_.back().face != face) runs_.push_back({face, ""});
        runs_.back().text += text.substr(start, i - start);
    }
}

void TextPainter::select(cairo_t* cr, cairo_font_face_t* face) const {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size_);
    // Cairo copies the options, so they can be destroyed right after being set.
    cairo_font_options_t* options = plainOptions();
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

TextPainter::Extents TextPainter::measure() const {
    // Text can only be measured through a context; nothing is drawn, so one pixel is enough.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    Extents result{0, 0, 0, 0, 0};
    bool anyInk = false;
    // Ascent and descent come from the first font even when the text is empty or uses fallbacks,
    // so lines with the same fonts and size get the same height.
    select(cr, primary_);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    result.ascent = font.ascent;
    result.descent = font.descent;
    for (const Run& run : runs_) {
        select(cr, run.face);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, run.text.c_str(), &extents);
        result.advance += extents.x_advance;
        // A run of spaces moves the pen but has no ink, so it must not affect the ink bounds.
        if (extents.height > 0) {
            const double top = extents.y_bearing, bottom = extents.y_bearing + extents.height;
            // The first inked run sets the bounds outright. Compared with the initial 0, a lone
            // dash from -6 to -4 would wrongly get a bottom of 0.
            result.inkTop = anyInk ? std::min(result.inkTop, top) : top;
            result.inkBottom = anyInk ? std::max(result.inkBottom, bottom) : bottom;
            anyInk = true;
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return result;
}

void TextPainter::draw(cairo_t* cr, double x, double baseline) const {
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, x, baseline);
    // Showing text leaves the current point at the end of its advance, where the next run starts.
    for (const Run& run : runs_) {
        select(cr, run.face);
        cairo_show_text(cr, run.text.c_str());
    }
    cairo_restore(cr);
}

} // namespace assetgen
