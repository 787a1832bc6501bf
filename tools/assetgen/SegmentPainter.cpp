/*
 * Paints seven- and sixteen-segment characters. The constructor does all checking and layout: it
 * fixes the character box, then works out the lit segment names for each cell, and the number of
 * those lists becomes the cell count. paint() only reads that state, filling the unlit segments
 * first, then the lit ones, and last the decimal point.
 */
#include "tools/assetgen/SegmentPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "tools/assetgen/Params.h"
#include "tools/assetgen/Shapes.h"

namespace assetgen {

SegmentPainter::SegmentPainter(const Params& params, Mode mode) : mode_(mode) {
    readSize(params);
    // The range lets 8 to 15 through; forCount() returns null for those, and the next check
    // rejects them.
    const int count = params.integer("segments", 7, 7, 16);
    font_ = SegmentFont::forCount(count);
    if (!font_) params.fail("'segments' must be 7 or 16");
    on_ = params.colour("on", Colour(0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0));
    off_ = params.colour("off", Colour());
    const double thick = params.number("thick", width() * (count == 7 ? 0.13 : 0.09), 0.5, width());
    const double gap = params.number("gap", thick / 8, 0, thick);
    const double margin = params.number("margin", thick / 2, 0, std::min(width(), height()) / 3);
    slant_ = params.number("slant", 0, 0, 20);
    point_ = params.choice("point", {"none", "on", "off"});

    const double lean = std::tan(Shapes::radians(slant_));
    const double pointRoom = point_ == "none" ? 0.0 : thick * 1.8;
    const double boxH = height() - 2 * margin;
    // A slanted character is wider by its height times the lean, so the upright box gives up that
    // width: 100 units high at 10 degrees costs about 17.6.
    const double boxW = width() - 2 * margin - pointRoom - boxH * lean;
    // The shear pivots on the middle row, pushing the bottom left by half the lean; starting the
    // box that much further right keeps the bottom corner at the margin.
    box_ = {margin + boxH / 2 * lean, margin, boxW, boxH, thick, gap};
    if (boxW <= 0 || boxH <= 0) params.fail("margin, slant and point leave no room for the character");
    if (thick > font_->maxThickness(box_)) params.fail("'thick' is too large for a character of this size");

    auto litOf = [&](char c) {
        auto segments = font_->segmentsOf(c);
        if (!segments) params.fail(std::string("the display cannot show '") + c + "'");
        if (point_ == "on") segments->push_back("dp");
        return *segments;
    };
    if (mode == Mode::Digit) {
        const std::string c = params.requireText("char");
        if (c.size() != 1) params.fail("'char' must be one character");
        lit_.push_back(litOf(c[0]));
    } else if (mode == Mode::Digits) {
        const std::string chars = params.requireText("chars");
        for (char c : chars) lit_.push_back(litOf(c));
        if (lit_.size() > 256) params.fail("'chars' holds more than 256 characters");
    } else {
        const std::string seg = params.requireText("seg");
        if (seg == "dp") {
            if (point_ == "none") params.fail("seg=dp needs point=on or point=off");
        } else if (std::find(font_->names().begin(), font_->names().end(), seg) == font_->names().end()) {
            params.fail("'" + seg + "' is not a segment of the " + std::to_string(count) + "-segment display");
        }
        lit_.push_back({seg});
        // The box was laid out with the original point setting, so its room stays reserved and
        // single segments line up with whole characters. From here on point_ only decides whether
        // paint() draws the dot.
        point_ = seg == "dp" ? "on" : "none";
    }
    setCells(static_cast<int>(lit_.size()));
}

void SegmentPainter::addPoint(cairo_t* cr) const {
    const double r = box_.thick * 0.6;
    const double lean = std::tan(Shapes::radians(slant_));
    // Before leaning, the dot spans 0.3 to 1.5 thicknesses right of the box, inside the 1.8
    // reserved by the constructor.
    const double cy = box_.y + box_.h - r;
    // The point sits after the character's lower right corner, leaning with it.
    const double cx = box_.x + box_.w + box_.thick * 0.9 - (cy - (box_.y + box_.h / 2)) * lean;
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * Shapes::PI);
}

void SegmentPainter::paint(cairo_t* cr, int cell) const {
    // at() throws for a cell outside the strip.
    const std::vector<std::string>& lit = lit_.at(cell);
    auto isLit = [&](const std::string& name) { return std::find(lit.begin(), lit.end(), name) != lit.end(); };

    // Lean: x moves right by (middle - y) * tan(slant). Paths keep the transform
    // they were built under, so each pass is built sheared and filled after.
    const double lean = std::tan(Shapes::radians(slant_));
    const double middle = box_.y + box_.h / 2;
    cairo_matrix_t shear;
    // Gives x' = x - lean * y + middle * lean with y unchanged, so the middle row stays where it
    // is.
    cairo_matrix_init(&shear, 1, 0, -lean, 1, middle * lean, 0);
    for (const bool litPass : {false, true}) {
        const Colour& colour = litPass ? on_ : off_;
        if (!colour.isVisible()) continue;
        cairo_save(cr);
        cairo_transform(cr, &shear);
        cairo_new_path(cr);
        if (mode_ == Mode::Segment) {
            // A lone segment has no ghost of the others, and the dot is left to the block below.
            if (litPass && lit[0] != "dp") font_->addSegment(cr, lit[0], box_);
        } else {
            for (const std::string& name : font_->names()) {
                if (isLit(name) == litPass) font_->addSegment(cr, name, box_);
            }
        }
        cairo_restore(cr);
        colour.apply(cr);
        cairo_fill(cr);
    }

    // The point is round, so it is drawn without the shear at its leaned place.
    if (point_ != "none") {
        const bool pointLit = isLit("dp");
        const Colour& colour = pointLit ? on_ : off_;
        if (colour.isVisible() && (mode_ != Mode::Segment || pointLit)) {
            cairo_new_path(cr);
            addPoint(cr);
            colour.apply(cr);
            cairo_fill(cr);
        }
    }
}

} // namespace assetgen
