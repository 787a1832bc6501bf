#include "engine/Label.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/CreateWith.h"
#include "engine/DrawSignature.h"
#include "engine/FontCache.h"
#include "engine/RenderContext.h"

namespace engine {

namespace {

// Unhinted outlines and linear advances: what is measured is what is drawn,
// at any scale.
const cairo_font_options_t* fontOptions() {
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        return o;
    }();
    return options;
}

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
    setSystemFontName("");
    return true;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                        TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!Node::init()) return false;
    FontFace* primary = FontCache::getInstance().getFont(fontFile);
    if (!primary) return false;
    fontFile_ = fontFile;
    fonts_ = FontCache::getInstance().getFontChain(fontFile);
    fontSize_ = fontSize > 0 ? fontSize : 1;
    dimensions_ = dimensions;
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    text_ = text;
    chars_ = TextLayout::decodeUtf8(text);
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    chars_ = TextLayout::decodeUtf8(text);
    relayout();
}

bool Label::setTTFFont(const std::string& fontFile) {
    if (!FontCache::getInstance().getFont(fontFile)) return false;
    fontFile_ = fontFile;
    fonts_ = FontCache::getInstance().getFontChain(fontFile);
    relayout();
    return true;
}

void Label::setSystemFontName(const std::string& name) { setTTFFont(FontCache::getInstance().systemFontFile(name)); }

void Label::setFontSize(float size) {
    fontSize_ = size > 0 ? size : 1;
    relayout();
}

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(std::max(0.0f, width), std::max(0.0f, height));
    relayout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlignment_ = h;
    vAlignment_ = v;
}

void Label::setHorizontalAlignment(TextHAlignment h) { hAlignment_ = h; }
void Label::setVerticalAlignment(TextVAlignment v) { vAlignment_ = v; }

void Label::enableWrap(bool enable) {
    wrap_ = enable;
    relayout();
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    breakWithoutSpace_ = breakWithoutSpace;
    relayout();
}

void Label::setOverflow(Overflow overflow) {
    overflow_ = overflow;
    relayout();
}

void Label::enableOutline(const Color4B& color, int size) {
    outlineColor_ = color;
    if (size > 0) {
        outlineSize_ = float(size);
        relayout();
    }
}

void Label::enableShadow(const Color4B& color, const Size& offset, int) {
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
}

void Label::disableEffect() {
    shadow_ = false;
    if (outlineSize_ > 0) {
        outlineSize_ = 0;
        relayout();
    }
}

bool Label::fitsBox(const TextLayout& layout) const {
    // A wrapped text fits only when no word had to be broken inside.
    if (layout.brokeInsideWord()) return false;
    const float pad = 2 * outlineSize_;
    if (dimensions_.width > 0 && layout.width() + pad > dimensions_.width + FIT_TOLERANCE) return false;
    if (dimensions_.height > 0 && layout.height() + pad > dimensions_.height + FIT_TOLERANCE) return false;
    return true;
}

void Label::setLineHeightEm(float em) {
    if (em == lineHeightEm_) return;
    lineHeightEm_ = em;
    relayout();
}

void Label::relayout() {
    if (fonts_.empty()) return;
    const float pad = 2 * outlineSize_;
    const float maxWidth = dimensions_.width > 0 ? std::max(0.0f, dimensions_.width - pad) : 0.0f;
    float size = fontSize_;
    auto layoutAt = [&](float at) {
        layout_.layout(chars_, fonts_, at, maxWidth, wrap_, breakWithoutSpace_);
        if (lineHeightEm_ > 0) layout_.setLineHeight(lineHeightEm_ * at);
    };
    layoutAt(size);
    if (overflow_ == Overflow::SHRINK && (dimensions_.width > 0 || dimensions_.height > 0)) {
        while (!fitsBox(layout_) && size > 1) {
            size = std::max(1.0f, std::ceil(size) - 1);
            layoutAt(size);
        }
    }
    const float empty = chars_.empty() ? 0.0f : pad;
    Size content(dimensions_.width > 0 ? dimensions_.width : layout_.width() + empty,
                 dimensions_.height > 0 ? dimensions_.height : layout_.height() + empty);
    setContentSize(content);
}

bool Label::getDrawExtent(Rect& ownRect) const {
    const Size size = getContentSize();
    const float blockWidth = layout_.width() + 2 * outlineSize_, blockHeight = layout_.height() + 2 * outlineSize_;
    const float width = std::max(size.width, blockWidth), height = std::max(size.height, blockHeight);
    const float margin = layout_.lineHeight() + layout_.fontSize() + outlineSize_ +
                         std::max(std::fabs(shadowOffset_.width), std::fabs(shadowOffset_.height));
    // Aligned text may stick out on either side of the content rectangle.
    ownRect = Rect(-(width - size.width) - margin, -(height - size.height) - margin,
                   2 * width - size.width + 2 * margin, 2 * height - size.height + 2 * margin);
    return true;
}

bool Label::appendDrawState(DrawSignature& sig) const {
    if (layout_.lines().empty() || fonts_.empty()) return false;
    sig.add(text_);
    sig.add(getContentSize());
    sig.add(fontFile_);
    for (const FontFace* font : fonts_) sig.add(font);
    sig.add(fontSize_);
    sig.add(layout_.fontSize());
    sig.add(dimensions_);
    sig.add(hAlignment_);
    sig.add(vAlignment_);
    sig.add(wrap_);
    sig.add(breakWithoutSpace_);
    sig.add(lineHeightEm_);
    sig.add(overflow_);
    sig.add(textColor_);
    sig.add(outlineSize_);
    sig.add(outlineColor_);
    sig.add(shadow_);
    sig.add(shadowColor_);
    sig.add(shadowOffset_);
    sig.add(getDisplayedColor());
    sig.add(getDisplayedOpacity());
    return true;
}

void Label::draw(RenderContext& ctx) {
    const auto& lines = layout_.lines();
    if (lines.empty() || fonts_.empty()) return;
    const Size size = getContentSize();
    const float outline = outlineSize_;
    const float blockHeight = layout_.height() + 2 * outline;
    float top = 0; // y down from the top of the content rectangle
    if (vAlignment_ == TextVAlignment::CENTER)
        top = (size.height - blockHeight) / 2;
    else if (vAlignment_ == TextVAlignment::BOTTOM)
        top = size.height - blockHeight;

    // Glyphs grouped by font, in text space (y down from the top).
    std::map<FontFace*, std::vector<cairo_glyph_t>> runs;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        const float lineWidth = line.width + 2 * outline;
        float x = outline;
        if (hAlignment_ == TextHAlignment::CENTER)
            x += (size.width - lineWidth) / 2;
        else if (hAlignment_ == TextHAlignment::RIGHT)
            x += size.width - lineWidth;
        const float y = top + outline + float(i) * layout_.lineHeight() + layout_.baseline();
        for (const auto& g : line.glyphs) runs[g.font].push_back(cairo_glyph_t{g.index, double(x + g.x), double(y)});
    }

    const Color3B tint = getDisplayedColor();
    const double opacity = getDisplayedOpacity() / 255.0;
    ctx.useTransform(getDrawTransform());
    cairo_t* cr = ctx.getCairo();
    cairo_save(cr);
    if (overflow_ == Overflow::CLAMP) {
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_clip(cr);
    }
    cairo_translate(cr, 0, size.height);
    cairo_scale(cr, 1, -1);
    cairo_set_font_options(cr, fontOptions());
    cairo_set_font_size(cr, layout_.fontSize());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 2 * outline);

    auto source = [&](const Color4B& c, const Color3B& by) {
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
                if (fill) cairo_fill_preserve(cr);
                cairo_stroke(cr);
            } else {
                cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
            }
        }
    };
    if (shadow_) {
        cairo_save(cr);
        cairo_translate(cr, shadowOffset_.width, -shadowOffset_.height);
        source(shadowColor_, tint);
        pass(outline > 0, true);
        cairo_restore(cr);
    }
    // The outline keeps its own colour whatever the tint (a grey or green text
    // on a white outline stays readable); only the opacity fades it.
    if (outline > 0) {
        source(outlineColor_, Color3B(255, 255, 255));
        pass(true, false);
    }
    source(textColor_, tint);
    pass(false, true);
    cairo_restore(cr);
}

} // namespace engine
