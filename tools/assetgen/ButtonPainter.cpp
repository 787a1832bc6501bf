/*
 * Lets PlatePainter read the plate's settings, then changes the fill, stroke and highlight colours
 * to suit the button's state.
 */
#include "tools/assetgen/ButtonPainter.h"

#include <utility>

#include "tools/assetgen/Params.h"

namespace assetgen {

namespace {
constexpr double PRESSED_SHADE = -0.2;
constexpr double DISABLED_ALPHA = 0.55;
} // namespace

ButtonPainter::ButtonPainter(const Params& params) : PlatePainter(params) {
    if (!params.has("highlight")) highlight_ = Colour(1, 1, 1, 0.35);
    const std::string state = params.choice("state", {"normal", "pressed", "disabled"});
    if (state == "pressed") {
        std::swap(fill_, fill2_);
        // Each colour channel drops to 80 percent, so 0.5 becomes 0.4; alpha stays.
        fill_ = fill_.shaded(PRESSED_SHADE);
        fill2_ = fill2_.shaded(PRESSED_SHADE);
        // A default Colour has alpha 0, which removes even a highlight set in the manifest.
        highlight_ = Colour();
    } else if (state == "disabled") {
        fill_ = fill_.greyed(DISABLED_ALPHA);
        fill2_ = fill2_.greyed(DISABLED_ALPHA);
        stroke_ = stroke_.greyed(DISABLED_ALPHA);
        highlight_ = Colour();
    }
}

} // namespace assetgen
