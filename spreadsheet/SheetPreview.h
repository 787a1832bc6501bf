#pragma once
// The preview picture of a template sheet: the sheet built in preview mode,
// scaled and cropped into a box of the screen's visible size / 1.5, drawn
// into a transparent picture.
//
// Box B = visible / 1.5 turned to the sheet's orientation (a sheet narrower
// than tall gets the tall box). A sheet larger than B in either direction is
// scaled by the larger of B.w / S.w and B.h / S.h, so it fills the box in one
// direction and reaches past it in the other; then the picture is cut to B's
// height (tall box, the top of the sheet stays) or to B's width (wide box,
// centred). Worked example, visible 1200 x 675 (B 800 x 450):
//   sheet 2000 x 1500: factor max(0.4, 0.3) = 0.4, picture 800 x 600;
//   sheet 300 x 1200:  B 450 x 800, factor 1.5, 450 x 1800 cut to 450 x 800;
//   a sheet smaller than B keeps factor 1 and its own size.

#include <string>

#include "engine/Types.h"
#include "rapidjson/document.h"
#include "report/ReportManager.h"

namespace engine {
class RenderTexture;
} // namespace engine

namespace spreadsheet {

class SheetPreview {
public:
    static constexpr float BOX_DIVISOR = 1.5f;

    struct Frame {
        engine::Size box;      // B
        float factor = 1.0f;   // the sheet's scale
        engine::Size picture;  // P, before truncation to whole pixels
        engine::Vec2 position; // where the sheet's centre goes in the picture
    };
    static Frame frame(const engine::Size& sheet, const engine::Size& visible);

    // Builds the sheet from one layout sheet object in preview mode and draws
    // it into a new render texture (auto-released); null when the sheet
    // cannot be built or the picture would be empty.
    static engine::RenderTexture* draw(const rapidjson::Value& sheet, const engine::Size& visible);

    // The report store's preview task (main thread): draws the sheet object
    // given as JSON text at the engine's visible size, saves it as fileName
    // in the writable folder and calls done with the saved file's full path
    // once the engine completed the save, or with "" at once when there is
    // no picture.
    static void render(const std::string& sheetJson, const std::string& fileName,
                       const btframework::ReportManager::PreviewDone& done);

    // Makes render() the report store's preview renderer.
    static void install();
};

} // namespace spreadsheet
