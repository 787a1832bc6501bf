#pragma once
// The first tab of the menu bar: the 30 newest data sets (measurements,
// drawings and reports; no templates), one row each, newest first.
//
// - A row opens its data set in its screen with return code -1 (a ".mrv2"
//   file is handed to other apps instead and the screen stays).
// - A row's plate opens the open-data screen on that model's list; the
//   header's arrow and "all data" buttons (both tag -100) open its model
//   selection. Both slide in from the right.
// - The rows are built at the next frame (from the main-thread queue); the
//   queued builder holds the screen until it has run.
// - A turn of the device or a changed surface builds a fresh screen, which
//   fetches the list again.

#include "core/ReturnCode.h"
#include "engine/RefVector.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "screens/RotationWatch.h"

namespace engine {
class LayerColor;
namespace ui {
class ListView;
} // namespace ui
} // namespace engine

namespace btframework {

class BTData;

class SceneRecentData : public engine::Scene {
public:
    static constexpr int RECENT_COUNT = 30;
    static constexpr int CODE = RETURN_RECENT_DATA;
    static constexpr int TAG_ALL_DATA = -100;
    static constexpr int TAG_PLATE = -10;

    static SceneRecentData* create();

    ~SceneRecentData() override;
    bool init() override;

    void drawHeader(engine::Size& size, engine::Vec2& centre, float s);
    void drawContents(engine::Size& size, engine::Vec2& centre, float s);
    void drawFooter(engine::Size& size, engine::Vec2& centre, float s);

    void handlingRotate();
    void unhandlingRotate();

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void openData(BTData* data);

    const engine::RefVector<BTData>& getRecentList() const { return recentList_; }
    // Null until the rows are built, and when nothing is stored.
    engine::ui::ListView* getListView() const { return listView; }

private:
    void buildRows(engine::LayerColor* contents, float s);
    void rebuild();

    engine::RefVector<BTData> recentList_;
    RotationWatch rotation_;
    engine::ui::ListView* listView = nullptr;
};

} // namespace btframework
