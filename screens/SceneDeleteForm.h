#pragma once
// The screen that deletes report templates: one tile per template (its
// preview and name), tapped to select or deselect; the delete button's
// badge counts the selection, and the button asks (Yes / No) before the
// templates are deleted in the report store. Cancel (on touch-down) and a
// finished deletion go to the report menu (PendingScreens::xlsxMenu; while
// that screen is not available the form rebuilds itself instead).
//
// Tiles come one per frame after a 0.1 s delay, so the screen and its
// spinner show at once; rows are the contents' width by 240 s, tiles 240 s
// wide with 8 s before each, a new row when the next would not fit. A tile
// whose preview cannot be decoded shows its name only and cannot be
// selected (tag 0). Previews are cached in the texture cache under the
// template name + ".png". A turn, a changed surface or a return from the
// background rebuilds the screen with the same selection.

#include <unordered_set>
#include <vector>

#include "engine/Scene.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "report/TemplateInfo.h"
#include "screens/RotationWatch.h"
#include "screens/TemplateTileRows.h"
#include "widgets/MessageBoxDelegate.h"

namespace engine {
namespace ui {
class Button;
class Layout;
class ListView;
} // namespace ui
} // namespace engine

namespace btframework {

class SceneDeleteForm : public engine::Scene, public MessageBoxDelegate {
public:
    static constexpr int TAG_DELETE = -101;
    static constexpr int TAG_CANCEL = -102;
    static constexpr float START_DELAY = TemplateTileRows::START_DELAY;
    static constexpr float TILE = TemplateTileRows::TILE;
    static constexpr float TILE_GAP = TemplateTileRows::TILE_GAP;

    static SceneDeleteForm* create();
    static SceneDeleteForm* create(std::unordered_set<int>& selection);

    ~SceneDeleteForm() override;
    bool init() override;
    virtual bool init(std::unordered_set<int>& selection);
    bool MessageBoxClosing(const MessageBox* box, MessageBoxResult result) override;

    void drawHeader(engine::Size& size, engine::Vec2& centre, float s);
    void drawContents(engine::Size& size, engine::Vec2& centre, float s);
    void drawFooter(engine::Size& size, engine::Vec2& centre, float s);
    void drawContents_ModeSelection(engine::Size& size, engine::Vec2& centre, float s);
    void updateBadge();
    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // Watches rotation and the return to the foreground; either builds the
    // form anew with its selection.
    void handlingRotate();

    const std::unordered_set<int>& getSelection() const { return selection; }
    engine::ui::ListView* getListView() const { return listView; }
    engine::ui::Button* getDeleteButton() const { return deleteButton; }
    // The tiles built so far, in order.
    const std::vector<engine::ui::Button*>& getTiles() const { return tiles_; }
    // Where tile i of a row starts (x offset), for a contents width.
    static std::vector<float> tileOffsets(float rowWidth, float s, int count);

private:
    // The next template's tile, with its selection frame.
    void addTile(const TemplateInfo& info);
    void restart();
    void rebuild();
    void leave();

    engine::ui::Button* deleteButton = nullptr;
    std::unordered_set<int> selection;
    engine::ui::ListView* listView = nullptr;
    TemplateTileRows rows_;
    RotationWatch rotation_;
    std::vector<engine::ui::Button*> tiles_;
};

} // namespace btframework
