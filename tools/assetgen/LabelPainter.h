#pragma once
// kind "label": a line of text baked into a picture.
//
//   text="..."        the text (UTF-8)
//   font=PATH[,PATH]  font file, then fallback fonts for characters it lacks
//   size=16           font size in design units
//   colour=#000000    text colour
//   w h               picture size; without them the text's own size plus pad
//   pad=2             room around the text when the size is its own
//   align=center|left|right  (left and right keep pad from the edge)
//   bg=none           a plate behind the text, radius=0, stroke=none, width=1
//   shadow=none       colour of a drop shadow, shadow_dx=1 shadow_dy=1

#include <memory>

#include "tools/assetgen/Colour.h"
#include "tools/assetgen/FontLibrary.h"
#include "tools/assetgen/Recipe.h"
#include "tools/assetgen/TextPainter.h"

namespace assetgen {

class LabelPainter : public Recipe {
public:
    LabelPainter(const Params& params, FontLibrary& fonts);
    void paint(cairo_t* cr, int cell) const override;

    // Splits "a.otf,b.ttf" into its font paths.
    static std::vector<std::string> fontList(const std::string& text);

private:
    std::unique_ptr<TextPainter> text_;
    TextPainter::Extents extents_{};
    Colour colour_;
    double pad_;
    std::string align_;
    Colour bg_;
    double radius_;
    Colour stroke_;
    double strokeWidth_;
    Colour shadow_;
    double shadowDx_;
    double shadowDy_;
};

} // namespace assetgen
