#pragma once
// A text drawn with a TrueType/OpenType font file (FreeType metrics, cairo
// drawing). Anchor (0.5, 0.5).
//
// Size and layout:
// - Natural size (dimensions (0, 0)): as wide as the longest line and as
//   tall as the lines; lines break only at "\n".
// - A fixed width (dimensions (w, 0)): lines wrap at w when wrapping is on
//   (the default); the height is that of the lines.
// - Fixed dimensions (w, h): the content size is (w, h) and the text block is
//   aligned in it horizontally (left / centre / right) and vertically (top /
//   centre / bottom). Overflow NONE draws what sticks out, CLAMP cuts it off,
//   SHRINK lowers the font size (in whole points, not below 1) until the text
//   fits the box and, when it wraps, until its longest word fits a line and
//   it takes no more than the maximum lines (setMaxLines). A minimum font
//   size (setMinimumFontSize) stops it there, fitting or not: the last step
//   lands on the minimum itself; isFitting() tells whether the text fits.
//   With the ellipsis on, a text that does not fit there is drawn cut after
//   its last whole character that leaves room for "…" (getString() still
//   gives the whole text).
// - The line height comes from the font's metrics; an outline of size s
//   widens and heightens the natural size by 2s.
// - getContentSize() is up to date right after setString and every setter.
// Glyphs come from the label's font, else "fonts/fallback.ttf", else
// "fonts/fallback-cjk.ttf", else any extra fallback font
// (FontCache::addFallbackFont), character by character.
// A font file that cannot be loaded gives null from createWithTTF.
//
// Colour: setTextColor (with alpha) times the node's displayed colour and
// opacity. Outline (enableOutline) is drawn around the glyphs; the shadow
// (enableShadow) is the text again in the shadow colour, moved by the offset
// (y up), under the text.

#include <string>
#include <tuple>
#include <vector>

#include "engine/Node.h"
#include "engine/TextAlignment.h"
#include "engine/TextLayout.h"

namespace engine {

class DrawSignature;

class Label : public Node {
public:
    enum class Overflow { NONE, CLAMP, SHRINK };

    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::zero(), TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // A system font name stands for a font file (FontCache::setSystemFontFile;
    // default "fonts/mplus-1c-regular.ttf").
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::zero(),
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* create();

    Label();
    bool init() override;
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     TextHAlignment hAlignment, TextVAlignment vAlignment);

    // Re-measures; the same text again changes nothing.
    virtual void setString(const std::string& text);
    const std::string& getString() const { return look_.text; }
    int getStringLength() const { return int(chars_.size()); }
    int getStringNumLines() const { return int(layout_.lines().size()); }

    // Changes the font; a file that cannot be loaded keeps the old one (false).
    bool setTTFFont(const std::string& fontFile);
    const std::string& getFontFile() const { return look_.fontFile; }
    void setSystemFontName(const std::string& name);
    void setFontSize(float size);
    float getFontSize() const { return look_.fontSize; }
    void setSystemFontSize(float size) { setFontSize(size); }
    float getSystemFontSize() const { return look_.fontSize; }
    // The size used for drawing (smaller than getFontSize() after shrinking).
    float getRenderingFontSize() const { return layout_.fontSize(); }

    void setDimensions(float width, float height);
    Size getDimensions() const { return look_.dimensions; }
    void setWidth(float width) { setDimensions(width, look_.dimensions.height); }
    void setHeight(float height) { setDimensions(look_.dimensions.width, height); }
    void setMaxLineWidth(float width) { setDimensions(width, look_.dimensions.height); }

    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return look_.hAlignment; }
    TextVAlignment getVerticalAlignment() const { return look_.vAlignment; }

    void enableWrap(bool enable);
    bool isWrapEnabled() const { return look_.wrap; }
    // Breaks lines at any character, not only at spaces and CJK characters.
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    void setOverflow(Overflow overflow);
    Overflow getOverflow() const { return look_.overflow; }
    // The size SHRINK goes no lower than (0, the default: 1 point).
    void setMinimumFontSize(float size);
    float getMinimumFontSize() const { return look_.minimumFontSize; }
    // Cuts a text too long for its box at the minimum size with "…".
    void setEllipsis(bool cut);
    bool isEllipsis() const { return look_.ellipsis; }
    // The lines a shrinking wrapped text may take (0, the default: any).
    void setMaxLines(int lines);
    int getMaxLines() const { return look_.maxLines; }
    // Whether the whole text at its rendering size lies within its box: not
    // cut, no word broken inside, no more lines than the maximum, not wider
    // or taller.
    bool isFitting() const { return !cut_ && fitsBox(layout_); }

    void setTextColor(const Color4B& color) { look_.textColor = color; }
    const Color4B& getTextColor() const { return look_.textColor; }
    void enableOutline(const Color4B& color, int size = -1);
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    void disableEffect();
    bool isOutlineEnabled() const { return look_.outlineSize > 0; }
    float getOutlineSize() const { return look_.outlineSize; }
    bool isShadowEnabled() const { return look_.shadow; }

    float getLineHeight() const { return layout_.lineHeight(); }
    // The width of its widest line as laid out (cut, when cut).
    float getTextWidth() const { return layout_.width(); }
    // Lines `em` times the rendering font size apart (0, the default: the
    // font's own line box); shrinking keeps the proportion.
    void setLineHeightEm(float em);
    // With wrap and shrink-to-fit: a text that fits on its own lines (broken
    // only where it breaks itself) at `share` of its font size or more is
    // shrunk onto them rather than broken between its words (0, the
    // default: wrapped at its size first, then shrunk).
    void setShrinkBeforeWrap(float share);

    void draw(RenderContext& ctx) override;
    DrawState appendDrawState(DrawSignature& sig) const override;
    // The box the glyphs' outlines, their outline and their shadow can paint
    // (inside the content rectangle when clamped); empty without any ink.
    bool getDrawExtent(Rect& ownRect) const override;

private:
    void relayout();
    // Where draw() puts the pen of a line: x from the left, y (the baseline)
    // down from the top of the content rectangle.
    Vec2 penOrigin(std::size_t line) const;
    bool fitsBox(const TextLayout& layout) const;

    // Everything set on the label that fixes its pixels besides the
    // transform and the displayed colour and opacity (the fonts follow from
    // the file, the layout from all of it): draw() paints from it and the
    // signature adds every member of it (fields() names them all, or it does
    // not compile), so the two cannot drift apart.
    struct Look {
        std::string text;
        std::string fontFile;
        float fontSize = 12;
        Size dimensions;
        TextHAlignment hAlignment = TextHAlignment::LEFT;
        TextVAlignment vAlignment = TextVAlignment::TOP;
        bool wrap = true;
        bool breakWithoutSpace = false;
        float lineHeightEm = 0;
        float shrinkBeforeWrap = 0;
        Overflow overflow = Overflow::NONE;
        float minimumFontSize = 0;
        int maxLines = 0;
        bool ellipsis = false;
        Color4B textColor{255, 255, 255, 255};
        float outlineSize = 0;
        Color4B outlineColor{0, 0, 0, 255};
        bool shadow = false;
        Color4B shadowColor{0, 0, 0, 255};
        Size shadowOffset;
        auto fields() const {
            return std::tie(text, fontFile, fontSize, dimensions, hAlignment, vAlignment, wrap, breakWithoutSpace,
                            lineHeightEm, shrinkBeforeWrap, overflow, minimumFontSize, maxLines, ellipsis, textColor,
                            outlineSize, outlineColor, shadow, shadowColor, shadowOffset);
        }
    };

    Look look_;
    std::u32string chars_;         // of the text
    std::vector<FontFace*> fonts_; // of the font file, then the fallbacks
    bool cut_ = false;             // drawn cut with the ellipsis
    TextLayout layout_;
    std::vector<Rect> lineInk_; // per line, from its pen: x right, y up from the baseline
};

} // namespace engine
