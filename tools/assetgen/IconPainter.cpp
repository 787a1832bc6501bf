/*
 * Turns the command block of an icon into a list of checked drawing steps and replays that list on
 * a cairo context. The constructor does the reading and checking, so a mistake is reported with
 * the line of its command, and paint relies on the argument counts settled there. While reading,
 * each geometry command is also followed in a DrawingReach, in block order, because pushes and
 * transforms change where later points land. Between steps the current path and transform live in
 * the cairo context, so the order of ops_ is part of the drawing.
 */
#include "tools/assetgen/IconPainter.h"

#include <cairo.h>

#include <map>

#include "tools/assetgen/DrawingReach.h"
#include "tools/assetgen/LabelPainter.h"
#include "tools/assetgen/ManifestError.h"
#include "tools/assetgen/Shapes.h"

namespace assetgen {

// A value needs a branch in paint. Those in the geometry() table also pass through track, which
// needs a case for any that carry coordinates or change the transform.
enum class OpType {
    Move,
    Line,
    Curve,
    Arc,
    ArcNegative,
    Close,
    Rect,
    Circle,
    Poly,
    Fill,
    Stroke,
    Text,
    Erase,
    Push,
    Pop,
    Translate,
    Rotate,
    Scale
};

// One command, ready to replay. v holds the numbers in manifest order and its meaning depends on
// type: a rect has its corner radius appended as v[4], a stroke has only its line width in v[0], a
// text has x, y and size. The fields after v matter only to fill, stroke and text.
struct IconPainter::Op {
    OpType type;
    std::vector<double> v;
    Colour colour;
    std::optional<Colour> to;
    bool keep = false;
    cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
    cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
    std::shared_ptr<TextPainter> text;
    std::string align;
    bool middle = true;
};

namespace {

// How many plain numbers a geometry command takes, both ends included.
struct Shape {
    OpType type;
    std::size_t minArgs;
    std::size_t maxArgs;
};

// Commands whose plain words are all numbers. Fill, stroke and text mix in colours and words, so
// the constructor reads them in branches of their own. The 512 numbers of a poly are 256 corners.
const std::map<std::string, Shape>& geometry() {
    static const std::map<std::string, Shape> table = {
        {"move", {OpType::Move, 2, 2}},
        {"line", {OpType::Line, 2, 2}},
        {"curve", {OpType::Curve, 6, 6}},
        {"arc", {OpType::Arc, 5, 5}},
        {"arcn", {OpType::ArcNegative, 5, 5}},
        {"close", {OpType::Close, 0, 0}},
        {"rect", {OpType::Rect, 4, 4}},
        {"circle", {OpType::Circle, 3, 3}},
        {"poly", {OpType::Poly, 6, 512}},
        {"push", {OpType::Push, 0, 0}},
        {"pop", {OpType::Pop, 0, 0}},
        {"erase", {OpType::Erase, 0, 0}},
        {"translate", {OpType::Translate, 2, 2}},
        {"rotate", {OpType::Rotate, 1, 3}},
        {"scale", {OpType::Scale, 1, 2}},
    };
    return table;
}

// The index must exist: callers compare the argument count first, so that a missing number gets a
// manifest message and not the out_of_range of at().
double numberArg(const Command& c, std::size_t i) {
    auto value = Params::parseNumber(c.args.at(i));
    if (!value) c.params.fail("'" + c.args[i] + "' is not a number");
    return *value;
}

// Checks the index itself, because fill and stroke ask for their colour before they count their
// words.
Colour colourArg(const Command& c, std::size_t i) {
    if (i >= c.args.size()) c.params.fail("a colour is missing");
    auto colour = Colour::parse(c.args[i]);
    if (!colour) c.params.fail("'" + c.args[i] + "' is not a colour");
    return *colour;
}

// Checks a geometry command's numbers against the reach, and follows its transform.
void track(DrawingReach& reach, OpType type, const std::vector<double>& v, const Params& at) {
    switch (type) {
    case OpType::Move:
    case OpType::Line:
    case OpType::Curve:
    case OpType::Poly:
        // The control points of a curve are held to the bounds too: a Bezier curve stays within
        // the hull of its points, so this bounds the whole curve.
        for (std::size_t i = 0; i + 1 < v.size(); i += 2) reach.point(at, v[i], v[i + 1]);
        break;
    case OpType::Arc:
    case OpType::ArcNegative:
        DrawingReach::angle(at, v[3]);
        DrawingReach::angle(at, v[4]);
        // An arc is bounded like the full circle it is cut from.
        [[fallthrough]];
    case OpType::Circle:
        reach.point(at, v[0], v[1]);
        reach.radius(at, v[2]);
        break;
    case OpType::Rect:
        // Width and height may be negative and the transform may be turned, so all four corners
        // are tested. A rect 10 20 30 40 gives (10,20), (10,60), (40,20) and (40,60).
        for (double dx : {0.0, v[2]}) {
            for (double dy : {0.0, v[3]}) reach.point(at, v[0] + dx, v[1] + dy);
        }
        break;
    case OpType::Push: reach.push(); break;
    case OpType::Pop: reach.pop(); break;
    case OpType::Translate: reach.translate(at, v[0], v[1]); break;
    case OpType::Rotate:
        // The same three steps in the same order as in paint. If they differed, the points of
        // later commands would be checked in places other than where they are drawn.
        if (v.size() == 3) {
            reach.point(at, v[1], v[2]);
            reach.translate(at, v[1], v[2]);
        }
        reach.rotate(at, v[0]);
        if (v.size() == 3) reach.translate(at, -v[1], -v[2]);
        break;
    case OpType::Scale: reach.scale(at, v[0], v.size() > 1 ? v[1] : v[0]); break;
    default: break;
    }
}

// The words after the fixed arguments may only be "keep".
bool keepFlag(const Command& c, std::size_t from) {
    // Stays false when there are no further words; a repeated "keep" is accepted.
    bool keep = false;
    for (std::size_t i = from; i < c.args.size(); ++i) {
        if (c.args[i] != "keep") c.params.fail("unexpected word '" + c.args[i] + "'");
        keep = true;
    }
    return keep;
}

} // namespace

// Defaulted here and not in the header, because destroying the vector needs the complete Op.
IconPainter::~IconPainter() = default;

// Reads the settings of the icon line, then makes one Op for each command. Mistakes in a command
// go through c.params, which carries that command's own line, while those of the icon as a whole
// go through params.
IconPainter::IconPainter(const AssetEntry& entry, FontLibrary& fonts) {
    const Params& params = entry.params;
    readSize(params);
    readCells(params, 1);
    spin_ = params.number("spin", 0, -360, 360);
    opacity_ = params.number("opacity", 1, 0, 1);
    tint_ = params.optionalColour("tint");
    if (entry.body.empty()) params.fail("an icon needs a block of drawing commands: end the line with '{'");

    int depth = 0;
    DrawingReach reach;
    for (const Command& c : entry.body) {
        Op op{};
        auto shape = geometry().find(c.name);
        if (shape != geometry().end()) {
            op.type = shape->second.type;
            if (c.args.size() < shape->second.minArgs || c.args.size() > shape->second.maxArgs) {
                c.params.fail(shape->second.minArgs == shape->second.maxArgs
                                  ? "takes " + std::to_string(shape->second.minArgs) + " numbers"
                                  : "takes " + std::to_string(shape->second.minArgs) + " to " +
                                        std::to_string(shape->second.maxArgs) + " numbers");
            }
            // The table knows only a range, so 7 numbers would pass its 6 to 512 and leave an x
            // without its y.
            if (op.type == OpType::Poly && c.args.size() % 2 != 0) c.params.fail("takes pairs of numbers");
            // Two numbers lie within the table's range of 1 to 3 but would give a centre with only
            // one coordinate.
            if (op.type == OpType::Rotate && c.args.size() == 2)
                c.params.fail("takes an angle, or an angle and a centre");
            for (std::size_t i = 0; i < c.args.size(); ++i) op.v.push_back(numberArg(c, i));
            if (op.type == OpType::Scale) {
                for (double f : op.v) {
                    // A zero factor gives a matrix that cannot be inverted, which puts the cairo
                    // context into an error state. Negative factors pass and mirror the drawing.
                    if (f == 0) c.params.fail("a scale of 0 would flatten the drawing");
                }
            }
            if (op.type == OpType::Push) ++depth;
            // A pop too many would undo the cairo_save that paint makes around the whole block.
            if (op.type == OpType::Pop && --depth < 0) c.params.fail("pop without push");
            track(reach, op.type, op.v, c.params);
            // The radius is a setting and not a plain word, so it joins v only after the count
            // check and track, as the v[4] that paint reads.
            if (op.type == OpType::Rect) op.v.push_back(c.params.number("radius", 0, 0, 1024));
        } else if (c.name == "fill") {
            op.type = OpType::Fill;
            op.colour = colourArg(c, 0);
            op.to = c.params.optionalColour("to");
            op.keep = keepFlag(c, 1);
        } else if (c.name == "stroke") {
            op.type = OpType::Stroke;
            op.colour = colourArg(c, 0);
            if (c.args.size() < 2) c.params.fail("takes a colour and a line width");
            op.v.push_back(numberArg(c, 1));
            if (op.v[0] <= 0) c.params.fail("the line width must be above 0");
            reach.lineWidth(c.params, op.v[0]);
            const std::string cap = c.params.choice("cap", {"butt", "round", "square"});
            op.cap = cap == "round"    ? CAIRO_LINE_CAP_ROUND
                     : cap == "square" ? CAIRO_LINE_CAP_SQUARE
                                       : CAIRO_LINE_CAP_BUTT;
            const std::string join = c.params.choice("join", {"miter", "round", "bevel"});
            op.join = join == "round"   ? CAIRO_LINE_JOIN_ROUND
                      : join == "bevel" ? CAIRO_LINE_JOIN_BEVEL
                                        : CAIRO_LINE_JOIN_MITER;
            op.keep = keepFlag(c, 2);
        } else if (c.name == "text") {
            op.type = OpType::Text;
            if (c.args.size() != 5) c.params.fail("write: text X Y SIZE COLOUR \"TEXT\" font=PATH");
            // Words 0 to 2 are x, y and size, word 3 is the colour and word 4 the text itself.
            op.v = {numberArg(c, 0), numberArg(c, 1), numberArg(c, 2)};
            if (op.v[2] <= 0) c.params.fail("the font size must be above 0");
            reach.point(c.params, op.v[0], op.v[1]);
            reach.fontSize(c.params, op.v[2]);
            op.colour = colourArg(c, 3);
            op.align = c.params.choice("align", {"center", "left", "right"});
            op.middle = c.params.choice("valign", {"middle", "baseline"}) == "middle";
            try {
                op.text = std::make_shared<TextPainter>(fonts, LabelPainter::fontList(c.params.requireText("font")),
                                                        op.v[2], c.args[4]);
            } catch (const std::runtime_error& e) {
                // A ManifestError, such as one from a missing font setting, already names its line
                // and passes unchanged. Other runtime errors, such as a font that cannot be
                // loaded, know no line and get this command's.
                if (dynamic_cast<const ManifestError*>(&e)) throw;
                c.params.fail(e.what());
            }
        } else {
            c.params.fail(
                "unknown drawing command (known: move line curve arc arcn close rect circle poly fill stroke erase text push pop translate rotate scale use)");
        }
        c.params.finish();
        ops_.push_back(std::move(op));
    }
    // A push left open would make the last cairo_restore in paint undo that push and not paint's
    // own save.
    if (depth != 0) params.fail("a push in the block has no pop");
}

// Replays the steps for one cell. The context gets back its transform and, as far as this drawing
// touched it, an empty path.
void IconPainter::paint(cairo_t* cr, int cell) const {
    // Fading or tinting needs the finished drawing as one picture. Fading each step by itself
    // would let lower shapes show through where they overlap.
    const bool grouped = opacity_ < 1 || tint_;
    if (grouped) cairo_push_group(cr);
    cairo_save(cr);
    // Turns about the centre of the cell: with spin=30, cell 3 is turned by 90 degrees, and cell 0
    // is the drawing as written.
    if (spin_ != 0 && cell > 0) {
        cairo_translate(cr, width() / 2, height() / 2);
        cairo_rotate(cr, Shapes::radians(spin_ * cell));
        cairo_translate(cr, -width() / 2, -height() / 2);
    }
    // cairo_save does not cover the path, so one left by the caller would otherwise become part of
    // the first fill.
    cairo_new_path(cr);
    for (const Op& op : ops_) {
        const std::vector<double>& v = op.v;
        switch (op.type) {
        case OpType::Move: cairo_move_to(cr, v[0], v[1]); break;
        case OpType::Line: cairo_line_to(cr, v[0], v[1]); break;
        case OpType::Curve: cairo_curve_to(cr, v[0], v[1], v[2], v[3], v[4], v[5]); break;
        // Unlike a circle, an arc is joined to the current point by a line, so it can continue an
        // outline. An end angle below the start is raised by full turns: 0 to -90 runs clockwise
        // to 270.
        case OpType::Arc: cairo_arc(cr, v[0], v[1], v[2], Shapes::radians(v[3]), Shapes::radians(v[4])); break;
        case OpType::ArcNegative:
            cairo_arc_negative(cr, v[0], v[1], v[2], Shapes::radians(v[3]), Shapes::radians(v[4]));
            break;
        case OpType::Close: cairo_close_path(cr); break;
        case OpType::Rect: Shapes::roundedRect(cr, v[0], v[1], v[2], v[3], v[4]); break;
        case OpType::Circle:
            // Starts a separate outline; without it cairo would draw a line from the current point
            // to the circle's start.
            cairo_new_sub_path(cr);
            cairo_arc(cr, v[0], v[1], v[2], 0, 2 * Shapes::PI);
            cairo_close_path(cr);
            break;
        case OpType::Poly: {
            std::vector<std::pair<double, double>> points;
            for (std::size_t i = 0; i + 1 < v.size(); i += 2) points.emplace_back(v[i], v[i + 1]);
            Shapes::polygon(cr, points);
            break;
        }
        case OpType::Fill: {
            cairo_pattern_t* gradient = nullptr;
            if (op.to) {
                double x0, y0, x1, y1;
                // Must be measured before the fill, which clears the path. A path from y=4 to y=20
                // gets the first colour at 4 and the second at 20. The extents are in the current
                // units, so the gradient turns and scales with the drawing.
                cairo_path_extents(cr, &x0, &y0, &x1, &y1);
                gradient = cairo_pattern_create_linear(0, y0, 0, y1);
                cairo_pattern_add_color_stop_rgba(gradient, 0, op.colour.r, op.colour.g, op.colour.b, op.colour.a);
                cairo_pattern_add_color_stop_rgba(gradient, 1, op.to->r, op.to->g, op.to->b, op.to->a);
                cairo_set_source(cr, gradient);
            } else {
                op.colour.apply(cr);
            }
            op.keep ? cairo_fill_preserve(cr) : cairo_fill(cr);
            // The context holds its own reference to the source, so this gives up only the one
            // from creating the gradient.
            if (gradient) cairo_pattern_destroy(gradient);
            break;
        }
        case OpType::Stroke:
            op.colour.apply(cr);
            // The width is in the units in force at the stroke, so an earlier scale widens or
            // thins the line as well.
            cairo_set_line_width(cr, v[0]);
            cairo_set_line_cap(cr, op.cap);
            cairo_set_line_join(cr, op.join);
            op.keep ? cairo_stroke_preserve(cr) : cairo_stroke(cr);
            break;
        case OpType::Text: {
            const TextPainter::Extents e = op.text->measure();
            double x = v[0] - e.advance / 2;
            if (op.align == "left") x = v[0];
            if (op.align == "right") x = v[0] - e.advance;
            // The ink offsets count from the baseline, downwards. With y=20, ink from -10 to 2
            // puts the baseline at 24, so the glyphs span 14 to 26 with 20 in the middle.
            const double baseline = op.middle ? v[1] - (e.inkTop + e.inkBottom) / 2 : v[1];
            op.colour.apply(cr);
            op.text->draw(cr, x, baseline);
            // A text command ends any path begun before it, so the next fill starts afresh.
            cairo_new_path(cr);
            break;
        }
        case OpType::Erase:
            // The save keeps the clear operator from reaching later steps. The fill still uses up
            // the path, as restoring does not bring a path back. What is cleared is the group if
            // one is open, else whatever the context already holds.
            cairo_save(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_fill(cr);
            cairo_restore(cr);
            break;
        // The path is not part of what is saved: an outline built under a transform survives the
        // pop and can be filled or stroked after it.
        case OpType::Push: cairo_save(cr); break;
        case OpType::Pop: cairo_restore(cr); break;
        case OpType::Translate: cairo_translate(cr, v[0], v[1]); break;
        case OpType::Rotate:
            if (v.size() == 3) cairo_translate(cr, v[1], v[2]);
            cairo_rotate(cr, Shapes::radians(v[0]));
            if (v.size() == 3) cairo_translate(cr, -v[1], -v[2]);
            break;
        case OpType::Scale: cairo_scale(cr, v[0], v.size() > 1 ? v[1] : v[0]); break;
        }
    }
    // Drops an outline that was never filled or stroked, which the restore would leave to the
    // caller.
    cairo_new_path(cr);
    cairo_restore(cr);
    if (grouped) {
        cairo_pattern_t* drawing = cairo_pop_group(cr);
        if (tint_) {
            // The drawing's coverage, painted in the tint colour.
            tint_->withAlpha(tint_->a * opacity_).apply(cr);
            // The mask uses only the alpha of the drawing, so its own colours vanish. The opacity
            // is already multiplied into the tint's alpha: 0.5 and 0.5 give 0.25.
            cairo_mask(cr, drawing);
        } else {
            // Without a tint the group exists only because the opacity is below 1.
            cairo_set_source(cr, drawing);
            cairo_paint_with_alpha(cr, opacity_);
        }
        cairo_pattern_destroy(drawing);
    }
}

} // namespace assetgen
