/*
 * Draws a spinner one animation cell at a time, as a fading arc or as a ring of dots. The
 * constructor turns the recipe's parameters into fields once, and painting only reads them. The
 * position of the mark follows from the cell index alone, so no cell depends on one painted before
 * it.
 */
#include "tools/assetgen/SpinnerPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "tools/assetgen/Params.h"
#include "tools/assetgen/Shapes.h"

namespace assetgen {

namespace {
constexpr int TAIL_PIECES = 24;
} // namespace

SpinnerPainter::SpinnerPainter(const Params& params) {
    readSize(params);
    readCells(params, 12);
    colour_ = params.colour("colour", Colour(1, 1, 1));
    dotsStyle_ = params.choice("style", {"arc", "dots"}) == "dots";
    // Needs the size read above. The upper limit of a third of the shorter side leaves room for
    // the ring: at 24 pixels the widest line is 8, and the radius is still 12 - 4 - 0.5 = 7.5.
    lineWidth_ = params.number("width", std::min(width(), height()) / 8, 0.1, std::min(width(), height()) / 3);
    sweep_ = params.number("sweep", 270, 10, 360);
    track_ = params.colour("track", Colour());
    dots_ = params.integer("dots", 12, 3, 64);
}

void SpinnerPainter::paintArc(cairo_t* cr, double turn) const {
    const double cx = width() / 2, cy = height() / 2;
    // Half the line width and half a pixel are taken off so that the stroke's outer edge stays
    // inside the cell.
    const double r = std::min(width(), height()) / 2 - lineWidth_ / 2 - 0.5;
    cairo_set_line_width(cr, lineWidth_);
    if (track_.isVisible()) {
        track_.apply(cr);
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r, 0, 2 * Shapes::PI);
        cairo_stroke(cr);
    }
    // The head of the arc points up at turn 0 and leads clockwise; the tail fades.
    const double head = Shapes::radians(-90 + turn);
    // The fade is made of short pieces of constant alpha; a sweep of 270 gives 24 pieces of 11.25
    // degrees.
    const double piece = Shapes::radians(sweep_) / TAIL_PIECES;
    // Caps that stick out would overlap the neighbouring translucent pieces and show as stronger
    // patches.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (int i = 0; i < TAIL_PIECES; ++i) {
        const double strength = static_cast<double>(i + 1) / TAIL_PIECES;
        // Runs from the faint tail to the head: the last piece ends exactly at head, and the first
        // begins one full sweep behind it.
        const double end = head - piece * (TAIL_PIECES - 1 - i);
        colour_.withAlpha(colour_.a * strength).apply(cr);
        cairo_new_path(cr);
        // The tiny overlap hides the seam to the next piece; the last piece has none, so it
        // doesn't pass the head.
        cairo_arc(cr, cx, cy, r, end - piece, end + (i + 1 < TAIL_PIECES ? 0.002 : 0.0));
        cairo_stroke(cr);
    }
    // A round head.
    colour_.apply(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx + r * std::cos(head), cy + r * std::sin(head), lineWidth_ / 2, 0, 2 * Shapes::PI);
    cairo_fill(cr);
}

void SpinnerPainter::paintDots(cairo_t* cr, int cell) const {
    const double cx = width() / 2, cy = height() / 2;
    const double r = std::min(width(), height()) / 2 - lineWidth_ / 2 - 0.5;
    // The bright dot goes round once over the strip.
    const int bright = static_cast<int>(std::floor(static_cast<double>(cell) * dots_ / cells())) % dots_;
    for (int i = 0; i < dots_; ++i) {
        // Counts how many dots i trails the bright one; adding dots_ keeps the remainder from
        // going negative.
        const int behind = (bright - i + dots_) % dots_;
        // Of 12 dots, the one 3 behind gets 1 - 0.4 = 0.6, and from 6 behind on the strength stays
        // at 0.2.
        const double strength = std::max(0.2, 1.0 - static_cast<double>(behind) / dots_ * 1.6);
        const double angle = Shapes::radians(-90 + 360.0 * i / dots_);
        colour_.withAlpha(colour_.a * strength).apply(cr);
        cairo_new_path(cr);
        cairo_arc(cr, cx + r * std::cos(angle), cy + r * std::sin(angle), lineWidth_ / 2, 0, 2 * Shapes::PI);
        cairo_fill(cr);
    }
}

void SpinnerPainter::paint(cairo_t* cr, int cell) const {
    if (dotsStyle_) {
        paintDots(cr, cell);
    } else {
        paintArc(cr, 360.0 * cell / cells());
    }
}

} // namespace assetgen
