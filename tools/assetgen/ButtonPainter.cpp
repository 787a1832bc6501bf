#include "tools/assetgen/ButtonPainter.h"

#include <utility>

#include "tools/assetgen/Params.h"

namespace assetgen {

namespace {
constexpr double kPressedShade = -0.2;
constexpr double kDisabledAlpha = 0.55;
}  // namespace

ButtonPainter::ButtonPainter(const Params& params) : PlatePainter(params) {
    if (!params.has("highlight")) highlight_ = Colour(1, 1, 1, 0.35);
    const std::string state = params.choice("state", {"normal", "pressed", "disabled"});
    if (state == "pressed") {
        std::swap(fill_, fill2_);
        fill_ = fill_.shaded(kPressedShade);
        fill2_ = fill2_.shaded(kPressedShade);
        highlight_ = Colour();
    } else if (state == "disabled") {
        fill_ = fill_.greyed(kDisabledAlpha);
        fill2_ = fill2_.greyed(kDisabledAlpha);
        stroke_ = stroke_.greyed(kDisabledAlpha);
        highlight_ = Colour();
    }
}

}  // namespace assetgen
