/*
 * Turns a text and a set of look settings into positioned glyphs, then paints them with cairo.
 * Setters store into look_ and, when the change affects measuring, call relayout(), which rebuilds
 * layout_, cut_, lineInk_ and the content size at once. Drawing never measures anew: draw() and
 * getDrawExtent() read those results and both place lines through penOrigin(), so the reported box
 * matches the painted pixels. appendDrawState() describes the same inputs for comparing frames.
 * Without fonts, nothing is laid out or drawn.
 */
#include "engine/Label.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/CreateWith.h"
#include "engine/FontCache.h"
#include "engine/render/DrawSignature.h"
#include "engine/render/RenderContext.h"

namespace engine {

namespace {

// Unhinted outlines and linear advances: what is measured is what is drawn,
// at any scale.
const cairo_font_options_t* fontOptions() {
    // Built on the first call and kept for the life of the program, so every label draws with the
    // same options object.
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        return o;
    }();
    return options;
}

// Slack for float rounding in fitsBox(): in a box 100 wide, a text measuring 100.005 still fits,
// one of 100.02 does not.
constexpr float FIT_TOLERANCE = 0.01f;

} // namespace

Label* Label::create() { return createAutoreleased<Label>(); }

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return createWith<Label>(
        [&](Label& l) { return l.initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment); });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return createWithTTF(text, FontCache::getInstance().systemFontFile(fontName), fontSize, dimensions, hAlignment,
                         vAlignment);
}

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

bool Label::init() {
    if (!Node::init()) return false;
    // The result of loading the font is dropped here, so init() succeeds even when the font cannot
    // be loaded. fonts_ then stays empty, and relayout() and draw() return early until a later
    // setTTFFont() succeeds.
    setSystemFontName("");
    return true;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                        TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!Node::init()) return false;
    FontFace* primary = FontCache::getInstance().getFont(fontFile);
    // Checked before any field is set, so a failed load leaves the look untouched. The fields
    // below are written directly rather than through the setters, which would lay the text out
    // once for each of them.
    if (!primary) return false;
    look_.fontFile = fontFile;
    fonts_ = FontCache::getInstance().getFontChain(fontFile);
    look_.fontSize = fontSize > 0 ? fontSize : 1;
    look_.dimensions = dimensions;
    look_.hAlignment = hAlignment;
    look_.vAlignment = vAlignment;
    look_.text = text;
    chars_ = TextLayout::decodeUtf8(text);
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == look_.text) return;
    look_.text = text;
    chars_ = TextLayout::decodeUtf8(text);
    relayout();
}

bool Label::setTTFFont(const std::string& fontFile) {
    // The new file is tried before the old font is given up, so a failure leaves the name, the
    // font chain and the layout as they were.
    if (!FontCache::getInstance().getFont(fontFile)) return false;
    look_.fontFile = fontFile;
    fonts_ = FontCache::getInstance().getFontChain(fontFile);
    relayout();
    return true;
}

void Label::setSystemFontName(const std::string& name) { setTTFFont(FontCache::getInstance().systemFontFile(name)); }

void Label::setFontSize(float size) {
    look_.fontSize = size > 0 ? size : 1;
    relayout();
}

void Label::setDimensions(float width, float height) {
    // A negative size becomes 0, which leaves that axis free: the content size then follows the
    // text.
    look_.dimensions = Size(std::max(0.0f, width), std::max(0.0f, height));
    relayout();
}

// No relayout: alignment moves neither line breaks nor the content size. penOrigin() reads it at
// each use, and lineInk_ is relative to the pen, so both stay valid.
void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    look_.hAlignment = h;
    look_.vAlignment = v;
}

void Label::setHorizontalAlignment(TextHAlignment h) { look_.hAlignment = h; }
void Label::setVerticalAlignment(TextVAlignment v) { look_.vAlignment = v; }

void Label::enableWrap(bool enable) {
    look_.wrap = enable;
    relayout();
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    look_.breakWithoutSpace = breakWithoutSpace;
    relayout();
}

void Label::setOverflow(Overflow overflow) {
    look_.overflow = overflow;
    relayout();
}

void Label::setMinimumFontSize(float size) {
    if (size == look_.minimumFontSize) return;
    look_.minimumFontSize = std::max(0.0f, size);
    relayout();
}

void Label::setEllipsis(bool cut) {
    if (cut == look_.ellipsis) return;
    look_.ellipsis = cut;
    relayout();
}

void Label::setMaxLines(int lines) {
    if (lines == look_.maxLines) return;
    look_.maxLines = std::max(0, lines);
    relayout();
}

void Label::enableOutline(const Color4B& color, int size) {
    look_.outlineColor = color;
    // A size of 0 or less, such as the default -1, changes only the colour and keeps the current
    // outline width. A positive size takes room around the text, so the layout must follow.
    if (size > 0) {
        look_.outlineSize = float(size);
        relayout();
    }
}

// The shadow takes no room in the layout or the content size; only getDrawExtent() accounts for
// it.
void Label::enableShadow(const Color4B& color, const Size& offset, int) {
    look_.shadow = true;
    look_.shadowColor = color;
    look_.shadowOffset = offset;
}

void Label::disableEffect() {
    look_.shadow = false;
    if (look_.outlineSize > 0) {
        look_.outlineSize = 0;
        relayout();
    }
}

bool Label::fitsBox(const TextLayout& layout) const {
    // A wrapped text fits only when no word had to be broken inside.
    if (layout.brokeInsideWord()) return false;
    if (look_.maxLines > 0 && layout.lines().size() > std::size_t(look_.maxLines)) return false;
    // The outline sticks out on both sides. With an outline of 2 and a box 100 wide, a text 97
    // wide needs 101 and does not fit. A dimension or line limit of 0 is not checked.
    const float pad = 2 * look_.outlineSize;
    if (look_.dimensions.width > 0 && layout.width() + pad > look_.dimensions.width + FIT_TOLERANCE) return false;
    if (look_.dimensions.height > 0 && layout.height() + pad > look_.dimensions.height + FIT_TOLERANCE) return false;
    return true;
}

void Label::setLineHeightEm(float em) {
    if (em == look_.lineHeightEm) return;
    look_.lineHeightEm = em;
    relayout();
}

void Label::setShrinkBeforeWrap(float share) {
    if (share == look_.shrinkBeforeWrap) return;
    look_.shrinkBeforeWrap = share;
    relayout();
}

void Label::relayout() {
    // Leaves the previous layout and content size in place when there is no font to measure with.
    if (fonts_.empty()) return;
    const float pad = 2 * look_.outlineSize;
    // Lines may fill only what the outline leaves: a width of 100 with an outline of 2 gives 96.
    const float maxWidth = look_.dimensions.width > 0 ? std::max(0.0f, look_.dimensions.width - pad) : 0.0f;
    float size = look_.fontSize;
    // Each call overwrites layout_, so the last one made decides what is drawn. The line height is
    // set again every time because it scales with the size being tried.
    auto layoutAt = [&](float at, bool wrap, const std::u32string& chars) {
        layout_.layout(chars, fonts_, at, maxWidth, wrap, look_.breakWithoutSpace);
        if (look_.lineHeightEm > 0) layout_.setLineHeight(look_.lineHeightEm * at);
    };
    layoutAt(size, look_.wrap, chars_);
    cut_ = false;
    if (look_.overflow == Overflow::SHRINK && (look_.dimensions.width > 0 || look_.dimensions.height > 0)) {
        // Its own lines, shrunk down to the share, when wrapping breaks them.
        const std::size_t ownLines = std::size_t(std::count(chars_.begin(), chars_.end(), U'\n')) + 1;
        // Tries the text unwrapped first, at falling sizes: size 20 with a share of 0.5 tries 20,
        // 19 and so on down to 10. A fractional limit is not tried itself, so 10.5 ends at 11. If
        // none fits, the wrapped layout at full size is restored for the loop below. On success
        // size keeps its old value, which is harmless since the later steps run only while the
        // text does not fit.
        if (look_.wrap && look_.shrinkBeforeWrap > 0 && (!fitsBox(layout_) || layout_.lines().size() > ownLines)) {
            const float least = std::max(look_.shrinkBeforeWrap * look_.fontSize, look_.minimumFontSize);
            for (float at = size; at >= least; at = std::ceil(at) - 1) {
                layoutAt(at, false, chars_);
                if (fitsBox(layout_)) break;
            }
            if (!fitsBox(layout_)) layoutAt(size, true, chars_);
        }
        const float floor = std::max(1.0f, look_.minimumFontSize);
        // Each step goes to the next lower whole size, but never under the floor: 12.5, 12, 11,
        // 10, then 9.5 for a minimum of 9.5. The size falls every time, so the loop ends.
        while (!fitsBox(layout_) && size > floor) {
            size = std::max(floor, std::ceil(size) - 1);
            layoutAt(size, look_.wrap, chars_);
        }
        // Still too long at the floor: cut after the last whole character
        // that leaves room for the ellipsis.
        if (look_.ellipsis && !fitsBox(layout_)) {
            std::u32string shown = chars_;
            // Stays set even though the shortened layout may fit, so isFitting() still reports
            // that the whole text does not. Only the copy is shortened; chars_ keeps every
            // character. If nothing fits, the ellipsis alone remains.
            cut_ = true;
            while (!shown.empty()) {
                shown.pop_back();
                layoutAt(size, look_.wrap, shown + U'\u2026');
                if (fitsBox(layout_)) break;
            }
        }
    }
    // Each line's ink from its pen (x right, y up from the baseline); a
    // line without any ink has an empty box.
    lineInk_.clear();
    for (const auto& line : layout_.lines()) {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool any = false;
        for (const auto& g : line.glyphs) {
            Rect ink;
            if (!g.font->inkBox(g.index, layout_.fontSize(), ink)) continue;
            // The first inked glyph sets the box instead of joining the zeros, or a line whose ink
            // starts at 3 would get a box starting at 0.
            x0 = any ? std::min(x0, g.x + ink.getMinX()) : g.x + ink.getMinX();
            y0 = any ? std::min(y0, ink.getMinY()) : ink.getMinY();
            x1 = any ? std::max(x1, g.x + ink.getMaxX()) : g.x + ink.getMaxX();
            y1 = any ? std::max(y1, ink.getMaxY()) : ink.getMaxY();
            any = true;
        }
        // One entry is added for every line, inked or not, because getDrawExtent() uses the index
        // as the line number for penOrigin().
        lineInk_.push_back(any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect());
    }
    // An empty text gets no room for an outline, since there is nothing to draw it around.
    const float empty = chars_.empty() ? 0.0f : pad;
    Size content(look_.dimensions.width > 0 ? look_.dimensions.width : layout_.width() + empty,
                 look_.dimensions.height > 0 ? look_.dimensions.height : layout_.height() + empty);
    setContentSize(content);
}

Vec2 Label::penOrigin(std::size_t line) const {
    const Size size = getContentSize();
    const float outline = look_.outlineSize;
    // May exceed the content height, in which case top turns negative and the text sticks out
    // above. For a height of 100, a layout 40 high and an outline of 2, the block is 44 and CENTER
    // gives a top of 28.
    const float blockHeight = layout_.height() + 2 * outline;
    float top = 0; // y down from the top of the content rectangle
    if (look_.vAlignment == TextVAlignment::CENTER)
        top = (size.height - blockHeight) / 2;
    else if (look_.vAlignment == TextVAlignment::BOTTOM)
        top = size.height - blockHeight;
    const float lineWidth = layout_.lines()[line].width + 2 * outline;
    float x = outline;
    if (look_.hAlignment == TextHAlignment::CENTER)
        x += (size.width - lineWidth) / 2;
    else if (look_.hAlignment == TextHAlignment::RIGHT)
        x += size.width - lineWidth;
    return Vec2(x, top + outline + float(line) * layout_.lineHeight() + layout_.baseline());
}

bool Label::getDrawExtent(Rect& ownRect) const {
    // The outline boxes of the glyphs where draw() places them (node space,
    // y up), grown by the outline's half width, and again moved by the shadow.
    const float height = getContentSize().height;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (std::size_t i = 0; i < lineInk_.size(); ++i) {
        const Rect& ink = lineInk_[i];
        if (ink.size.width <= 0) continue;
        const Vec2 pen = penOrigin(i);
        const float gx0 = pen.x + ink.getMinX(), gx1 = pen.x + ink.getMaxX();
        // Turns the pen's y, counted down from the top, into node space: with a height of 100, a
        // pen at 30 and ink from -5 to 15 give 65 to 85.
        const float gy0 = height - pen.y + ink.getMinY(), gy1 = height - pen.y + ink.getMaxY();
        x0 = any ? std::min(x0, gx0) : gx0;
        y0 = any ? std::min(y0, gy0) : gy0;
        x1 = any ? std::max(x1, gx1) : gx1;
        y1 = any ? std::max(y1, gy1) : gy1;
        any = true;
    }
    if (!any) {
        ownRect = Rect();
        return true;
    }
    x0 -= look_.outlineSize;
    y0 -= look_.outlineSize;
    x1 += look_.outlineSize;
    y1 += look_.outlineSize;
    if (look_.shadow) {
        // Joins the box with its shifted copy: from 10 to 50 with an offset of 2 becomes 10 to 52,
        // as the text itself stays where it is.
        x0 = std::min(x0, x0 + look_.shadowOffset.width);
        x1 = std::max(x1, x1 + look_.shadowOffset.width);
        y0 = std::min(y0, y0 + look_.shadowOffset.height);
        y1 = std::max(y1, y1 + look_.shadowOffset.height);
    }
    // Comes after the shadow because draw() clips that too. The outer max keeps the size from
    // going negative when the ink lies wholly outside: 120 to 150 in a width of 100 becomes an
    // empty box at 120.
    if (look_.overflow == Overflow::CLAMP) {
        const Size size = getContentSize();
        x0 = std::max(x0, 0.0f);
        y0 = std::max(y0, 0.0f);
        x1 = std::max(x0, std::min(x1, size.width));
        y1 = std::max(y0, std::min(y1, size.height));
    }
    ownRect = Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

Node::DrawState Label::appendDrawState(DrawSignature& sig) const {
    // The same condition under which draw() paints nothing. Whatever else draw() comes to depend
    // on must be in Look or added below, or KeptSubtree could copy an outdated picture.
    if (layout_.lines().empty() || fonts_.empty()) return DrawState::NOTHING;
    sig.addFields(look_);
    for (const FontFace* font : fonts_) sig.add(font);
    sig.add(layout_.fontSize());
    sig.add(getContentSize());
    sig.add(getDisplayedColor());
    sig.add(getDisplayedOpacity());
    return DrawState::DESCRIBED;
}

void Label::draw(RenderContext& ctx) {
    const auto& lines = layout_.lines();
    if (lines.empty() || fonts_.empty()) return;
    const Size size = getContentSize();
    const float outline = look_.outlineSize;

    // Glyphs grouped by font, in text space (y down from the top).
    std::map<FontFace*, std::vector<cairo_glyph_t>> runs;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Vec2 pen = penOrigin(i);
        for (const auto& g : lines[i].glyphs)
            runs[g.font].push_back(cairo_glyph_t{g.index, double(pen.x + g.x), double(pen.y)});
    }

    const Color3B tint = getDisplayedColor();
    const double opacity = getDisplayedOpacity() / 255.0;
    ctx.useTransform(getDrawTransform());
    cairo_t* cr = ctx.getCairo();
    cairo_save(cr);
    if (look_.overflow == Overflow::CLAMP) {
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_clip(cr);
    }
    // From here y runs down from the top edge, as penOrigin() counts it; the flip also keeps the
    // glyphs upright in a node space whose y runs up.
    cairo_translate(cr, 0, size.height);
    cairo_scale(cr, 1, -1);
    cairo_set_font_options(cr, fontOptions());
    cairo_set_font_size(cr, layout_.fontSize());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // A stroke is centred on the glyph's edge, so twice the outline size leaves the full size
    // outside it.
    cairo_set_line_width(cr, 2 * outline);

    auto source = [&](const Color4B& c, const Color3B& by) {
        // 65025 is 255 times 255, bringing the product of two colour bytes into 0 to 1: 255 tinted
        // by 128 gives about 0.5.
        cairo_set_source_rgba(cr, c.r * by.r / 65025.0, c.g * by.g / 65025.0, c.b * by.b / 65025.0,
                              c.a / 255.0 * opacity);
    };
    // One pass over every font: outlined (stroke) and/or filled glyphs.
    auto pass = [&](bool stroke, bool fill) {
        for (auto& [font, glyphs] : runs) {
            cairo_set_font_face(cr, font->cairoFace());
            if (stroke) {
                cairo_new_path(cr);
                cairo_glyph_path(cr, glyphs.data(), int(glyphs.size()));
                // Filling must preserve the path, since the stroke that follows uses it.
                if (fill) cairo_fill_preserve(cr);
                cairo_stroke(cr);
            } else {
                cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
            }
        }
    };
    if (look_.shadow) {
        cairo_save(cr);
        // The offset counts y up while the flipped space counts it down, hence the minus: an
        // offset of (2, -2) lands 2 right and 2 lower.
        cairo_translate(cr, look_.shadowOffset.width, -look_.shadowOffset.height);
        source(look_.shadowColor, tint);
        pass(outline > 0, true);
        cairo_restore(cr);
    }
    // The outline keeps its own colour whatever the tint (a grey or green text
    // on a white outline stays readable); only the opacity fades it.
    if (outline > 0) {
        source(look_.outlineColor, Color3B(255, 255, 255));
        pass(true, false);
    }
    // The fill comes last so that it covers the inner half of the outline stroke, which would
    // otherwise thin the letters.
    source(look_.textColor, tint);
    pass(false, true);
    cairo_restore(cr);
}

} // namespace engine
