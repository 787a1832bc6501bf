/*
 * Draws one line of text, with an optional plate and shadow, from a layout fixed at construction.
 * The constructor measures the text once and either checks it against the given size or derives
 * the size from it. paint then places the text from those stored extents, working from back to
 * front.
 */
#include "tools/assetgen/LabelPainter.h"

#include <cairo.h>

#include <cmath>
#include <sstream>

#include "tools/assetgen/Params.h"
#include "tools/assetgen/Shapes.h"

namespace assetgen {

// Empty parts are dropped, so "a.otf,,b.ttf" gives two paths, but blanks around a comma stay in
// the path. Text of commas alone gives an empty list.
std::vector<std::string> LabelPainter::fontList(const std::string& text) {
    std::vector<std::string> paths;
    std::istringstream in(text);
    for (std::string path; std::getline(in, path, ',');) {
        if (!path.empty()) paths.push_back(path);
    }
    return paths;
}

LabelPainter::LabelPainter(const Params& params, FontLibrary& fonts) {
    const std::string text = params.requireText("text");
    const std::vector<std::string> fontPaths = fontList(params.requireText("font"));
    const double size = params.number("size", 16, 1, 1024);
    colour_ = params.colour("colour", Colour(0, 0, 0));
    pad_ = params.number("pad", 2, 0, 1024);
    align_ = params.choice("align", {"center", "left", "right"});
    bg_ = params.colour("bg", Colour());
    radius_ = params.number("radius", 0, 0, 1024);
    stroke_ = params.colour("stroke", Colour());
    strokeWidth_ = params.number("width", 1, 0, 256);
    shadow_ = params.colour("shadow", Colour());
    shadowDx_ = params.number("shadow_dx", 1, -64, 64);
    shadowDy_ = params.number("shadow_dy", 1, -64, 64);
    try {
        text_ = std::make_unique<TextPainter>(fonts, fontPaths, size, text);
    } catch (const std::runtime_error& e) {
        // Errors from the fonts know no manifest line; fail adds the label's.
        params.fail(e.what());
    }
    extents_ = text_->measure();
    if (params.has("w") || params.has("h")) {
        readSize(params);
        // Left and right keep pad on one side only, so w=100 with pad=2 leaves 98 units, while
        // centred text may use all 100.
        if (extents_.advance > width() - (align_ == "center" ? 0 : pad_)) {
            params.fail("the text is " + std::to_string(static_cast<int>(std::ceil(extents_.advance))) +
                        " units wide and does not fit w=" + std::to_string(static_cast<int>(width())));
        }
    } else {
        // Rounded up so that the text is not cut: an advance of 40.3 with pad=2 gives a width of
        // 45.
        setSize(std::ceil(extents_.advance + 2 * pad_), std::ceil(extents_.ascent + extents_.descent + 2 * pad_));
    }
}

void LabelPainter::paint(cairo_t* cr, int) const {
    if (bg_.isVisible() || stroke_.isVisible()) {
        // A line is centred on its path, so the plate is drawn in by half the border. A border of
        // 4 then covers 0 to 4 and is not cut at the edge.
        const double half = stroke_.isVisible() ? strokeWidth_ / 2 : 0.0;
        cairo_new_path(cr);
        Shapes::roundedRect(cr, half, half, width() - 2 * half, height() - 2 * half, radius_);
        bg_.apply(cr);
        cairo_fill_preserve(cr);
        if (stroke_.isVisible() && strokeWidth_ > 0) {
            stroke_.apply(cr);
            cairo_set_line_width(cr, strokeWidth_);
            cairo_stroke(cr);
        }
        cairo_new_path(cr);
    }
    double x = (width() - extents_.advance) / 2;
    if (align_ == "left") x = pad_;
    if (align_ == "right") x = width() - pad_ - extents_.advance;
    // Centres the font's ascent and descent, not the ink: height 20, ascent 12 and descent 4 put
    // the baseline at 14, with the line from 2 to 18.
    const double baseline = height() / 2 + (extents_.ascent - extents_.descent) / 2;
    if (shadow_.isVisible()) {
        shadow_.apply(cr);
        text_->draw(cr, x + shadowDx_, baseline + shadowDy_);
    }
    colour_.apply(cr);
    text_->draw(cr, x, baseline);
}

} // namespace assetgen
