/*
 * Converts text to the escaped form and back. Both directions rely on escapeAt to recognise a
 * complete seven-character escape at a position, so encode protects exactly those literals that
 * decode would otherwise change. encode works on bytes and passes those from 0x80 up through,
 * leaving UTF-8 sequences whole; decode joins surrogate pairs before it writes UTF-8.
 */
#include "xlsx/TextEscape.h"

#include <cstdio>

namespace xlsx {

namespace {

int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// The code unit of an escape "_xHHHH_" starting at i, or -1.
int escapeAt(std::string_view text, std::size_t i) {
    // The length test comes first, as it keeps the indexes up to i + 6 inside the text. The x must
    // be lower case, while the digits may be of either case.
    if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return -1;
    int value = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        int d = hexDigit(text[k]);
        if (d < 0) return -1;
        value = value * 16 + d;
    }
    return value;
}

// Example: 0x20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string TextEscape::encode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto ch = static_cast<unsigned char>(text[i]);
        // Of a literal escape only the leading underscore is replaced: "_x0041_" becomes
        // "_x005F_x0041_", which decodes to the original text.
        if ((ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') || ch == 0x7F || escapeAt(text, i) >= 0) {
            // Seven characters and the terminating zero.
            char escape[8];
            std::snprintf(escape, sizeof escape, "_x%04X_", ch);
            out += escape;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

std::string TextEscape::decode(std::string_view text) {
    if (text.find("_x") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        int code = escapeAt(text, i);
        if (code < 0) {
            out += text[i];
            continue;
        }
        // Moves to the closing underscore; the loop's own ++i then steps past it. The next escape,
        // if there is one, therefore starts at i + 1.
        i += 6;
        // A surrogate pair is two escapes in a row.
        if (code >= 0xD800 && code <= 0xDBFF) {
            int low = escapeAt(text, i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Example: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                appendUtf8(out, 0x10000 + ((static_cast<unsigned>(code) - 0xD800) << 10) +
                                    (static_cast<unsigned>(low) - 0xDC00));
                i += 7;
                continue;
            }
        }
        // A lone surrogate stands for no character.
        appendUtf8(out, code >= 0xD800 && code <= 0xDFFF ? 0xFFFDu : static_cast<unsigned>(code));
    }
    return out;
}

} // namespace xlsx
