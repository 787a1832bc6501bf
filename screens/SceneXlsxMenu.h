#pragma once
// The report tab: the stored report templates as picture tiles, after a
// first row with the import button (the template import dialog) and the
// delete button (the template delete screen; hidden without templates).
// Tapping a tile creates a report from the template and opens it on the
// report sheet screen (PendingScreens::spreadSheetFromTemplate), which comes
// back here with the report menu's code; the zoom button on a tile shows its
// preview full size.
//
// Tiles come one per frame after a 0.1 s delay under a busy overlay, laid
// out by TemplateTileRows. A turn (checked every 0.5 s), a changed surface
// or a return from the background rebuilds the screen. While the import
// dialog is open the foreground listener is absent (the system file chooser
// sends the app to the background and back) and the host's rotation is
// locked to the orientation the device has now; both are restored when the
// dialog reports its result.

#include <vector>

#include "engine/Scene.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "report/ReportTemplateImporterDelegate.h"
#include "report/TemplateInfo.h"
#include "screens/RotationWatch.h"
#include "screens/TemplateTileRows.h"

namespace engine {
namespace ui {
class Button;
class ListView;
} // namespace ui
} // namespace engine

namespace btframework {

class SceneXlsxMenu : public engine::Scene, public ReportTemplateImporterDelegate {
public:
    static constexpr int TAG_IMPORT = 0;
    static constexpr int TAG_DELETE = -101;
    static constexpr int TAG_ZOOM = -100;
    static constexpr float START_DELAY = TemplateTileRows::START_DELAY;
    static constexpr float FLIP_TIME = 0.2f;

    static SceneXlsxMenu* create();

    bool init() override;
    bool ReportTemplateImporterClosing(ReportTemplateImporter* importer, ReportTemplateImporterResult result) override;

    void drawHeader(engine::Size& size, engine::Vec2& centre, float s);
    void drawContents(engine::Size& size, engine::Vec2& centre, float s);
    void drawFooter(engine::Size& size, engine::Vec2& centre, float s);
    void drawContents_ModeSelection(engine::Size& size, engine::Vec2& centre, float s);
    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // Watches rotation and the return to the foreground; either builds the
    // menu anew. The foreground listener alone pauses while the import
    // dialog is open.
    void handlingRotate();
    void handlingForeground();
    void unhandlingForeground();

    engine::ui::ListView* getListView() const { return listView; }
    engine::ui::Button* getImportButton() const { return importButton_; }
    engine::ui::Button* getDeleteButton() const { return deleteButton; }
    // The tiles built so far, in order.
    const std::vector<engine::ui::Button*>& getTiles() const { return tiles_; }

private:
    // The next template's tile, with its zoom button when it has a preview.
    void addTile(const TemplateInfo& info);
    void restart();
    engine::ui::Button* menuButton(const char* normal, const char* pressed, const char* labelKey, int tag);

    engine::ui::ListView* listView = nullptr;
    engine::ui::Button* importButton_ = nullptr;
    engine::ui::Button* deleteButton = nullptr;
    std::vector<engine::ui::Button*> tiles_;
    TemplateTileRows rows_;
    float scale = 1;
    RotationWatch rotation_;
};

} // namespace btframework
