#pragma once
// kind "icon": a picture drawn from the commands of its block, one per line, in
// design units with y growing downwards. Angles are in degrees, clockwise from
// the right (3 o'clock).
//
//   move X Y | line X Y | curve X1 Y1 X2 Y2 X Y | close
//   arc CX CY R A0 A1        clockwise arc (arcn: anticlockwise)
//   rect X Y W H [radius=R]  | circle CX CY R | poly X1 Y1 X2 Y2 X3 Y3 ...
//   fill COLOUR [to=COLOUR] [keep]           fills the path (to= makes a top-to-bottom
//                                            gradient over the path) and clears it unless keep
//   erase                                    makes the path's inside transparent again (holes)
//   stroke COLOUR WIDTH [cap=butt|round|square] [join=miter|round|bevel] [keep]
//   text X Y SIZE COLOUR "TEXT" font=PATH[,FALLBACK] [align=center|left|right]
//                            [valign=middle|baseline]  (middle centres the drawn glyphs on Y)
//   push | pop | translate DX DY | rotate DEG [CX CY] | scale SX [SY]
//
// Settings on the icon line: w h, and cells=1 spin=0 for a strip in which cell k
// is the drawing turned by spin * k degrees about the cell's centre; opacity=1
// fades the whole drawing (for disabled looks); tint=COLOUR repaints all that is
// drawn in one colour, keeping its coverage (one shape, several colours). A
// block may insert a named
// shape's commands with 'use NAME' (see ManifestParser). The commands'
// numbers are held to sane bounds as they are read (see DrawingReach).

#include <memory>
#include <optional>
#include <vector>

#include "tools/assetgen/AssetEntry.h"
#include "tools/assetgen/Colour.h"
#include "tools/assetgen/FontLibrary.h"
#include "tools/assetgen/Recipe.h"
#include "tools/assetgen/TextPainter.h"

namespace assetgen {

class IconPainter : public Recipe {
public:
    IconPainter(const AssetEntry& entry, FontLibrary& fonts);
    ~IconPainter() override;
    void paint(cairo_t* cr, int cell) const override;

private:
    struct Op;
    std::vector<Op> ops_;
    double spin_;
    double opacity_;
    std::optional<Colour> tint_;
};

} // namespace assetgen
