#pragma once
// The zoomable view of a report's sheets. It owns the template layout and the
// report contents (one JSON object per sheet each) while the report is open:
//
//   1. init shows "\nNow loading..." and starts a detached loader thread that
//      waits LOAD_DELAY_MS, reads the layout and the contents from the report
//      store, waits HAND_BACK_DELAY_MS and posts both texts to the main
//      thread; a hand-back that finds the view gone does nothing;
//   2. the hand-back parses both (a parse error leaves the loading text for
//      good and calls the failed callback), builds the sheet at the stored cursor's sheet index (or the next
//      one that builds), fills it from the contents, places the cursor and
//      calls the loaded callback;
//   3. the sheet sits in the scroll view "view", centred with its shadow in a
//      container fitted so that at the minimum zoom (the fit scale, at most 1)
//      it fills the view in one direction; zoomIn / zoomOut go in five steps
//      from the fit scale to MAX_ZOOM, and after every zoom the cells and the
//      cursor are redrawn each frame until the cursor stands still;
//   4. syncCellContents writes the contents of all sheets (the shown sheet
//      from its cells, the others from the last stored contents) with the
//      number of filled cells into the report's row;
//   5. the cursor is stored whenever the sheet changes and when the view goes.
// Sizes are in screen units; the view scales itself by the UI scale.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "rapidjson/document.h"

namespace engine {
class Label;
} // namespace engine

namespace spreadsheet {

class Sheet;

class SpreadSheetView : public engine::ui::Layout, public engine::ui::ScrollViewDelegate {
public:
    using Callback = std::function<void()>;
    static constexpr float MAX_ZOOM = 3.0f;
    static constexpr int ZOOM_STEPS = 5;
    static constexpr float KEYBOARD_ZOOM = 1.15f; // a zoom of exactly 1 becomes this when scrolling to the cell
    static constexpr int LOAD_DELAY_MS = 500;
    static constexpr int HAND_BACK_DELAY_MS = 200;
    static constexpr const char* LOADING_TEXT = "\nNow loading...";
    static constexpr const char* VIEW = "view";

    static SpreadSheetView* create(const engine::Size& size, int templateSeq, int reportSeq, Callback loaded);
    ~SpreadSheetView() override;
    virtual bool init(const engine::Size& size, int templateSeq, int reportSeq, Callback loaded);

    // Called instead of the loaded callback when the layout or the contents
    // do not parse or no sheet can be built; the loading text stays.
    void setLoadFailedCallback(Callback failed) { failedCallback_ = std::move(failed); }
    void createSheet(int index);
    void zoomIn();
    void zoomOut();
    void setViewSize(const engine::Size& size);
    void scrollToActiveCell(Callback listener);
    void focusToActiveCell(bool force);
    void syncCellContents();

    void scrollViewDidScroll(engine::ui::ScrollView* view) override;
    void scrollViewDidZoom(engine::ui::ScrollView* view) override;

    Sheet* getSheet() const { return sheet_; }
    int getSheetIndex() const { return sheetIndex_; }
    engine::ui::ScrollView* getScrollView() const;
    engine::Label* getLoadingLabel() const { return loadingLabel_; }
    float getMinZoom() const { return minZoom_; }

    // The next zoom one step in (+1) or out (-1) from z, on the grid of
    // ZOOM_STEPS steps from m to M (the nearest step first, halves away from 0).
    static float zoomStep(float z, float m, float M, int direction);
    // The fit scale of a sheet in a view and the container's size.
    struct Fit {
        float scale = 1.0f;
        engine::Size container;
    };
    static Fit fit(const engine::Size& sheet, const engine::Size& view);

    // The loader's hand-back (main thread): the layout and contents texts.
    void onLoaded(const std::string& layoutText, const std::string& contentsText);

private:
    // The target offset that centres the active cell at the given zoom.
    bool centredOffset(float scale, engine::Vec2* offset) const;
    void storeCursor();

    rapidjson::Document layoutDoc_;
    rapidjson::Document contentsDoc_; // null until contents are loaded or written
    Sheet* sheet_ = nullptr;
    int sheetIndex_ = -1;
    Callback loadedCallback_;
    Callback failedCallback_;
    Callback scrollListener_;
    engine::Label* loadingLabel_ = nullptr;
    int templateSeq_ = 0;
    int reportSeq_ = 0;
    float minZoom_ = 1.0f;
    float maxZoom_ = MAX_ZOOM;
    std::shared_ptr<std::atomic<bool>> alive_;
};

} // namespace spreadsheet
