#pragma once
// Rows of template tiles in a vertical list, shared by the report menu and
// the template delete screen. Rows are the contents' width by 240 s; each
// tile is 240 x 240 design units scaled by s with 8 s before it, and a new
// row starts when the next tile would not fit (width left below 248 s).
// A tile shows the template's name at its top and, when the template's
// preview decodes, a 224 : 186 part of it, stretched to 224 x 186 and
// centred at (120, 139): from the picture's top-left corner on the report
// menu, from its bottom-left corner on the delete form. Previews stay in the
// texture cache under the template's SEQ and name, so that a template
// uploaded again under its name shows its own new preview.
//
// The tiles come a frame at a time (loadTiles): the busy overlay "waiting"
// at once, the stored templates read START_DELAY later, then one tile a
// frame; the overlay goes in the frame after the last tile.

#include <functional>
#include <string>
#include <vector>

#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "report/TemplateInfo.h"

namespace engine {
class Node;
class Texture2D;
namespace ui {
class Button;
class Layout;
class ListView;
} // namespace ui
} // namespace engine

namespace btframework {

class TemplateTileRows {
public:
    using Touch = std::function<void(engine::Ref*, engine::ui::Widget::TouchEventType)>;
    static constexpr float TILE = 240;
    static constexpr float TILE_GAP = 8;
    static constexpr float PREVIEW_WIDTH = 224;
    static constexpr float PREVIEW_HEIGHT = 186;
    static constexpr float START_DELAY = 0.1f;
    using ReadTemplates = std::function<void(const std::vector<TemplateInfo>&)>;
    using MakeTile = std::function<void(const TemplateInfo&)>;

    // Starts over in list (rows of rowWidth x 240 s); previewFromTop chooses
    // the part of a tall or wide preview that a tile shows.
    void reset(engine::ui::ListView* list, float rowWidth, float s, bool previewFromTop);
    // Appends a row now, so that the next tile goes into it (a row the
    // caller fills first, such as the report menu's import and delete buttons).
    engine::ui::Layout* startRow();
    // Ends the current row: the next tile starts a new one.
    void endRow() {
        currentRow_ = nullptr;
        xOffset_ = 0;
    }
    // Builds the next tile for info, places it and moves on; the tile's tag
    // is left 0. decorate, when set, adds the caller's own children first
    // (beneath the name and the preview). texture is set to the preview
    // (null when none decodes).
    engine::ui::Button* addTile(const TemplateInfo& info, const Touch& touch, engine::Texture2D** texture,
                                const std::function<void(engine::ui::Button*)>& decorate = {});

    // Starts building on screen, scheduled under key: read (when set) sees
    // the templates in the frame they are read, tile is called for each in
    // the frames that follow.
    void loadTiles(engine::Node* screen, const char* key, ReadTemplates read, MakeTile tile);

    // The preview of a template, from the cache or decoded from its bytes.
    static engine::Texture2D* previewTexture(const TemplateInfo& info);
    static std::string textureKey(const TemplateInfo& info) {
        return std::to_string(info.seq) + "." + info.name + ".png";
    }
    // Where each of count tiles starts (x offset in its row).
    static std::vector<float> tileOffsets(float rowWidth, float s, int count);
    // The contents of a template screen: the title of the key at its top
    // left (22 s, black) and below it the vertical list the rows go into.
    static engine::ui::ListView* addTitledList(engine::Node* contents, const char* titleKey, const engine::Size& size,
                                               float s);

private:
    // One frame of loadTiles.
    void loadStep(float dt);

    engine::ui::ListView* listView = nullptr;
    engine::ui::Layout* currentRow_ = nullptr;
    engine::Size rowSize_;
    float scale = 1;
    int xOffset_ = 0;
    bool previewFromTop_ = true;
    // loadTiles' state: the screen and key it runs on, the delay left, the
    // templates read and the next one's position from 1 (-1 before the read).
    engine::Node* loadScreen_ = nullptr;
    std::string loadKey_;
    ReadTemplates read_;
    MakeTile makeTile_;
    float startDelay_ = START_DELAY;
    std::vector<TemplateInfo> templates_;
    int nextTemplate_ = -1;
};

} // namespace btframework
