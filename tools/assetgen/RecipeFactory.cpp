/*
 * Turns a manifest entry into a painter chosen by the entry's kind. Painters read their settings
 * in their constructors, so a bad value surfaces here, before anything is painted. Icons and
 * labels also receive the shared font library, which is held by reference and must outlive the
 * factory.
 */
#include "tools/assetgen/RecipeFactory.h"

#include <algorithm>

#include "tools/assetgen/BarPainter.h"
#include "tools/assetgen/ButtonPainter.h"
#include "tools/assetgen/IconPainter.h"
#include "tools/assetgen/LabelPainter.h"
#include "tools/assetgen/LedPainter.h"
#include "tools/assetgen/ManifestError.h"
#include "tools/assetgen/PlatePainter.h"
#include "tools/assetgen/SegmentPainter.h"
#include "tools/assetgen/SpinnerPainter.h"

namespace assetgen {

RecipeFactory::RecipeFactory(FontLibrary& fonts) : fonts_(fonts) {}

const std::vector<std::string>& RecipeFactory::pictureKinds() {
    // Must name the same kinds as the chain in create(): a kind listed only here passes
    // isPictureKind() and then throws, while one handled only there is reported as no picture
    // kind.
    static const std::vector<std::string> kinds = {"plate",  "button", "led",     "digit", "segment",
                                                   "digits", "bar",    "spinner", "icon",  "label"};
    return kinds;
}

bool RecipeFactory::isPictureKind(const std::string& kind) {
    const auto& kinds = pictureKinds();
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

std::unique_ptr<Recipe> RecipeFactory::create(const AssetEntry& entry) const {
    const Params& p = entry.params;
    const std::string& k = entry.kind;
    // Checked before any painter is made, because the other painters get only the settings and
    // would not notice a block.
    if (!entry.body.empty() && k != "icon") p.fail("only an icon takes a block of drawing commands");
    std::unique_ptr<Recipe> recipe;
    if (k == "plate")
        recipe = std::make_unique<PlatePainter>(p);
    else if (k == "button")
        recipe = std::make_unique<ButtonPainter>(p);
    else if (k == "led")
        recipe = std::make_unique<LedPainter>(p);
    else if (k == "digit")
        recipe = std::make_unique<SegmentPainter>(p, SegmentPainter::Mode::Digit);
    else if (k == "segment")
        recipe = std::make_unique<SegmentPainter>(p, SegmentPainter::Mode::Segment);
    else if (k == "digits")
        recipe = std::make_unique<SegmentPainter>(p, SegmentPainter::Mode::Digits);
    else if (k == "bar")
        recipe = std::make_unique<BarPainter>(p);
    else if (k == "spinner")
        recipe = std::make_unique<SpinnerPainter>(p);
    else if (k == "icon")
        recipe = std::make_unique<IconPainter>(entry, fonts_);
    else if (k == "label")
        recipe = std::make_unique<LabelPainter>(p, fonts_);
    else {
        std::string known;
        for (const std::string& kind : pictureKinds()) known += kind + " ";
        throw ManifestError(entry.line, "unknown recipe kind '" + k + "' (pictures: " + known + "; sounds: wav mp3)");
    }
    // Has to follow the construction above, since that is when the settings are read from p.
    p.finish();
    return recipe;
}

} // namespace assetgen
