#pragma once
// An RGBA colour with straight (not premultiplied) channels in 0..1.

#include <optional>
#include <string>

typedef struct _cairo cairo_t;

namespace assetgen {

class Colour {
public:
    constexpr Colour() = default;
    constexpr Colour(double r, double g, double b, double a = 1.0) : r(r), g(g), b(b), a(a) {}

    // Accepts "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" and "none"; nullopt otherwise.
    static std::optional<Colour> parse(const std::string& text);

    // Mixes towards black (amount < 0) or white (amount > 0) by |amount| (0..1).
    Colour shaded(double amount) const;
    // Grey of the same luminance, its alpha multiplied by alphaFactor.
    Colour greyed(double alphaFactor) const;
    Colour withAlpha(double alpha) const { return Colour(r, g, b, alpha); }
    bool isVisible() const { return a > 0.0; }

    void apply(cairo_t* cr) const;

    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 0.0;
};

} // namespace assetgen
