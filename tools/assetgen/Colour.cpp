/*
 * Parses manifest colours and derives shaded or greyed ones from them. Derived colours are new
 * values and the source stays as it was; apply() makes a colour the cairo source for the drawing
 * that follows.
 */
#include "tools/assetgen/Colour.h"

#include <cairo.h>

#include <algorithm>

namespace assetgen {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<Colour> Colour::parse(const std::string& text) {
    if (text == "none") return Colour(0, 0, 0, 0);
    if (text.size() < 2 || text[0] != '#') return std::nullopt;
    const std::string digits = text.substr(1);
    // Checked up front, so channel() below never adds the -1 of a bad digit.
    for (char c : digits) {
        if (hexValue(c) < 0) return std::nullopt;
    }
    auto channel = [&](std::size_t index, std::size_t width) {
        int v = 0;
        for (std::size_t i = 0; i < width; ++i) v = v * 16 + hexValue(digits[index * width + i]);
        // Repeats a single digit, as in CSS: 8 becomes 136, which is 0x88, and f reaches the full
        // 255.
        if (width == 1) v *= 17;
        return v / 255.0;
    };
    switch (digits.size()) {
    case 3: return Colour(channel(0, 1), channel(1, 1), channel(2, 1));
    case 4: return Colour(channel(0, 1), channel(1, 1), channel(2, 1), channel(3, 1));
    case 6: return Colour(channel(0, 2), channel(1, 2), channel(2, 2));
    case 8: return Colour(channel(0, 2), channel(1, 2), channel(2, 2), channel(3, 2));
    default: return std::nullopt;
    }
}

Colour Colour::shaded(double amount) const {
    amount = std::clamp(amount, -1.0, 1.0);
    const double target = amount < 0 ? 0.0 : 1.0;
    const double t = amount < 0 ? -amount : amount;
    // Moves each channel the share t of the way to the target: 0.2 shaded by 0.5 gives 0.2 + 0.8 *
    // 0.5 = 0.6.
    return Colour(r + (target - r) * t, g + (target - g) * t, b + (target - b) * t, a);
}

Colour Colour::greyed(double alphaFactor) const {
    // The weights add up to 1, so white stays 1, while pure red becomes 0.299.
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    return Colour(y, y, y, a * alphaFactor);
}

void Colour::apply(cairo_t* cr) const { cairo_set_source_rgba(cr, r, g, b, a); }

} // namespace assetgen
