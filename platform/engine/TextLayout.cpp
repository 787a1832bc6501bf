#include "engine/TextLayout.h"

#include <algorithm>

namespace engine {

namespace {

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

// Characters between which a line may break without a space.
bool isCJK(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

bool isLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c < 0x2000); }

// Japanese line-break rules: what may not begin a line (small kana, the
// prolonged-sound mark, iteration marks, closing brackets, punctuation) and
// what may not end one (opening brackets).
constexpr char32_t NO_LINE_START[] =
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿｧｨｩｪｫｯｬｭｮ"
    U"ーｰ゛゜ゝゞヽヾ々〻"
    U"、。，．・：；？！ｰ｡｢｣､･‐゠–〜～"
    U"）」』】〕〉》｝］〙〗〟’”»"
    U")]}.,:;!?%";
constexpr char32_t NO_LINE_END[] = U"（「『【〔〈《｛［〘〖〝‘“«([{";

bool within(const char32_t* set, char32_t c) {
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

// Katakana (with the prolonged-sound mark and small forms, not the middle
// dot) that make up one word, such as "ファンクション".
bool isKatakanaLetter(char32_t c) {
    return (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F);
}

// May a wrapped line end after `before` and the next begin with `after`?
// After a space; between CJK characters or at a CJK character's side, unless
// the rules above forbid it; after a hyphen or slash that joins two words
// ("Date/|Time", "Auto-|range"), but not before a number ("-|12"). Inside a
// katakana word only when `insideWords` (a word wider than the line).
bool canBreakBetween(char32_t beforeBefore, char32_t before, char32_t after, bool insideWords) {
    if (isSpace(after)) return false; // spaces hang at the end of the line
    if (within(NO_LINE_START, after) || within(NO_LINE_END, before)) return false;
    if (isSpace(before)) return true;
    if (!insideWords && isKatakanaLetter(before) && isKatakanaLetter(after)) return false;
    if (isCJK(before) || isCJK(after)) return true;
    return (before == U'-' || before == U'/') && isLetter(beforeBefore) && isLetter(after);
}

struct Pending {
    TextLayout::Glyph glyph;
    std::size_t at; // in the text
    char32_t ch;
    float advance;
    float offset; // of the glyph within its advance
};

bool isFullWidthAscii(char32_t c) { return c >= 0xFF01 && c <= 0xFF5E; }

} // namespace

std::u32string TextLayout::decodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

void TextLayout::setLineHeight(float height) {
    baseline_ += (height - lineHeight_) / 2;
    lineHeight_ = height;
}

void TextLayout::layout(const std::u32string& text, const std::vector<FontFace*>& fonts, float size, float maxWidth,
                        bool wrap, bool breakAnywhere) {
    lines_.clear();
    width_ = 0;
    brokeInsideWord_ = false;
    size_ = size;
    if (fonts.empty()) {
        lineHeight_ = size;
        baseline_ = size * 0.8f;
        return;
    }
    FontFace* primary = fonts.front();
    lineHeight_ = primary->lineHeight(size);
    const float glyphBox = primary->ascender(size) - primary->descender(size);
    baseline_ = (lineHeight_ - glyphBox) / 2 + primary->ascender(size);
    if (text.empty()) return;

    const bool limit = wrap && maxWidth > 0;
    // Tolerance so that a text measured at exactly the limit is not broken.
    const float limitWidth = maxWidth + 0.001f;

    std::vector<Pending> line;
    auto finishLine = [&](std::size_t count) {
        Line out;
        std::size_t end = count;
        // A wrapped line does not count the spaces it ends with.
        while (limit && end > 0 && isSpace(line[end - 1].ch)) --end;
        if (end > 0) {
            out.begin = line[0].at;
            out.end = line[end - 1].at + 1;
        }
        float x = 0;
        for (std::size_t k = 0; k < end; ++k) {
            Glyph g = line[k].glyph;
            g.x = x + line[k].offset;
            x += line[k].advance;
            out.glyphs.push_back(g);
        }
        out.width = x;
        width_ = std::max(width_, x);
        lines_.push_back(std::move(out));
        line.erase(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(count));
        // The next line of a wrapped paragraph starts at its first non-space.
        if (limit) {
            std::size_t lead = 0;
            while (lead < line.size() && isSpace(line[lead].ch)) ++lead;
            line.erase(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(lead));
        }
    };
    auto lineWidth = [&](std::size_t count) {
        float w = 0;
        for (std::size_t k = 0; k < count; ++k) w += line[k].advance;
        return w;
    };

    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            finishLine(line.size());
            continue;
        }
        char32_t c = text[i];
        if (c == U'\r') continue;
        char32_t shown = (c == U'\t') ? U' ' : c;
        FontFace* font = primary;
        unsigned index = 0;
        for (FontFace* f : fonts) {
            if (unsigned g = f->glyphIndex(shown)) {
                font = f;
                index = g;
                break;
            }
        }
        float advance = font->advance(index, size);
        float offset = 0;
        if (index == 0 && isFullWidthAscii(shown)) {
            // No font has the full-width form: draw the ASCII character
            // centred in a full-width (one em) cell.
            for (FontFace* f : fonts) {
                if (unsigned g = f->glyphIndex(shown - 0xFEE0)) {
                    font = f;
                    index = g;
                    break;
                }
            }
            if (index != 0) {
                const float narrow = font->advance(index, size);
                advance = std::max(narrow, size);
                offset = (advance - narrow) / 2;
            }
        }
        Pending p{Glyph{font, index, 0}, i, shown, advance, offset};
        if (limit && !isSpace(shown) && !line.empty() && lineWidth(line.size()) + p.advance > limitWidth) {
            // Break at the last opportunity on the line. A word wider than
            // the line breaks inside: where a Japanese word may, else before
            // this character.
            std::size_t breakAt = line.size();
            if (!breakAnywhere) {
                auto lastBreak = [&](bool insideWords) {
                    std::size_t k = line.size();
                    while (k > 0) {
                        const char32_t after = k < line.size() ? line[k].ch : shown;
                        const char32_t beforeBefore = k >= 2 ? line[k - 2].ch : U' ';
                        if (canBreakBetween(beforeBefore, line[k - 1].ch, after, insideWords)) break;
                        --k;
                    }
                    return k;
                };
                std::size_t k = lastBreak(false);
                if (k == 0) {
                    brokeInsideWord_ = true;
                    k = lastBreak(true);
                }
                if (k > 0) breakAt = k;
            }
            finishLine(breakAt);
        }
        line.push_back(p);
    }
}

} // namespace engine
