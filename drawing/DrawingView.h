#pragma once
// The editing canvas of one view: a scroll view whose container holds the
// view's picture (sprite "canvas", z 0, lower-left at the origin, so item
// coordinates are picture coordinates) and every item; the container keeps
// a picture of the items not being edited (DrawingCanvasContainer). It pans both ways and
// zooms from the fit zoom to 3.0; offsets are clamped (bounce off) to
// max (0, 0) and min (min(viewW - zoomedW, 0), viewH - zoomedH).
//
// Items carry their kind as their tag (DrawingParam.h). Boxes are kept in
// number order, the other items in the order added. Each item gets an
// EventListenerGesture: touch-down selects (unless in add/remove mode), a
// tap selects / adds / removes by the selection mode, a long tap on the
// selection pulses it and a drag then moves the whole selection inside the
// picture (MovingCollection).
//
// Selection mode: the control panel's last sub-menu tag, 0xATnn with the
// action A (2 add, 3 remove, 4 delete) and the kind T.
//
// Freehand pictures are written as "freehandImage_<view>-<n>.png" in the
// writable folder, n drawn from one counter for the whole process that skips
// names already taken, so no two strokes ever share a file (not after a view
// was deleted and the views renumbered either).
//
// Operations in three sources: this canvas (DrawingView.cpp), alignment and
// stacking (DrawingViewArrange.cpp), and the editor-file conversion and
// rendering (DrawingViewEditorFile.cpp).

#include <functional>
#include <string>
#include <vector>

#include "drawing/DrawingJson.h"
#include "drawing/DrawingParam.h"
#include "drawing/MovingCollection.h"
#include "engine/ui/ScrollView.h"

namespace engine {
class Sprite;
class Touch;
class Event;
} // namespace engine

namespace drawing {

class DrawingCanvasContainer;
class DrawingItem;
class DrawingMeasValue;
class DrawingShape;
class DrawingEditorFileItem;
class DrawingFileItemShape;
class DrawingFileItemValueCsvNo;

class DrawingView : public engine::ui::ScrollView {
public:
    static constexpr float MAX_ZOOM = 3.0f;
    static constexpr const char* PICTURE = "canvas";
    static constexpr const char* EVENT_UPD_ITEM = "EVENT_EDITOR_UPD_ITEM";
    static constexpr const char* EVENT_CANCEL_TEXT = "EVENT_EDITOR_CANCEL_TEXT";

    using SelectionCallback = std::function<void(engine::Ref* sender, int tag)>;
    using SavedCallback = std::function<void(const std::string& path)>;

    static DrawingView* create(const engine::Rect& frame, const std::string& picturePath);
    DrawingView();
    ~DrawingView() override;
    virtual bool init(const engine::Rect& frame, const std::string& picturePath);
    using ScrollView::init;

    engine::Vec2 minContainerOffset() override;
    engine::Vec2 maxContainerOffset() override;

    void setViewsNum(const int& number) { viewNumber_ = number; }
    int getViewsNum() const { return viewNumber_; }
    // The shown canvas is active; one put away also frees its kept picture.
    void setActive(bool active);
    bool isActive() const { return active_; }
    int getMeasCount() const { return static_cast<int>(boxes_.size()); }
    engine::Size getZoomedSize() const;
    engine::Size getCanvasSize() const;
    const MovingCollection& getSelection() const { return selection_; }
    const std::vector<DrawingMeasValue*>& getBoxes() const { return boxes_; }
    const std::vector<DrawingItem*>& getItems() const { return items_; }
    const std::string& getPicturePath() const { return picturePath_; }
    unsigned getSelectionMode() const { return selectionMode_; }

    // --- Adding (points in world coordinates; z < 0 puts the item on top) ---
    DrawingMeasValue* addMeas(const engine::Vec2& point, DrawingMeasParam param, int z);
    DrawingItem* addText(const engine::Vec2& point, DrawingTextParam param, int z);
    DrawingItem* addStamp(const engine::Vec2& point, const std::string& path, int z);
    DrawingItem* addTextStamp(const engine::Vec2& point, DrawingTextParam param, int z);
    DrawingItem* addSharp(const engine::Vec2& point, DrawingShape* shape, int z);
    // Opens the freehand editor; on OK its drawing is placed at the point,
    // as large on the screen as it was drawn (scaled to the canvas's zoom).
    void addFreehand(const engine::Vec2& point, int z);
    // Opens the text editor on the selected text area (the one just added).
    void openTextEditor();
    DrawingItem* createFreehand(const engine::Vec2& point, engine::Sprite* sprite, int z);

    // --- Selection and editing ---------------------------------------------
    void clearSelect();
    void setSelectionMode(unsigned tag);
    void selectAllItems(int type);
    void deleteSelectedItem();
    void setItemColor(unsigned type, const engine::Color3B& color);
    void setItemFontSize(unsigned type, float size);
    void setItemWidth(unsigned type, float width);
    void reposition(DrawingItem* item);
    // The container paints the items not being edited once and copies them
    // while nothing changes (DrawingCanvasContainer); whoever changes what
    // such an item draws, other than its place, size, look or stacking,
    // calls this.
    void invalidateKept();
    DrawingCanvasContainer* getCanvasContainer() const;
    // Shows the content again with its picture (after a save that was
    // begun, which hides both, could not go on).
    void restorePicture();

    void onItemTapBegan(engine::Touch* touch, engine::Event* event);
    void onItemTapped(engine::Touch* touch, engine::Event* event);
    void onItemLongTapBegan(engine::Touch* touch, engine::Event* event);
    void onItemLongTapMoved(engine::Touch* touch, engine::Event* event);

    SelectionCallback selectionCallback;

    // --- Alignment and stacking (at least 2, 3 for spreading, 1 for stacking) ---
    void doAlignmentLeft();
    void doAlignmentCenter();
    void doAlignmentRight();
    void doAlignmentLeftRight();
    void doAlignmentTop();
    void doAlignmentMiddle();
    void doAlignmentBottom();
    void doAlignmentTopBottom();
    void doArrangeTop();
    void doArrangeForward();
    void doArrangeBack();
    void doArrangeBottom();
    void refreshZOrder(bool reorder);

    // --- Editor file -----------------------------------------------------------
    DrawingEditorFileItem* saveToEditorFile(bool withoutLinks);
    void setEditorFileItem(DrawingEditorFileItem* view, std::vector<DrawingFileItemValueCsvNo*> links);
    // Renders a stored view (picture, then boxes with their values from the
    // data CSV when withValues, texts, stamps, text stamps, shapes, freehand)
    // at scale into "editedImage<fileNumber>.jpg|.png" of the writable folder;
    // done gets the full path once written. False when the picture cannot be
    // loaded or the target cannot be made or saved.
    static bool saveEditedImage(DrawingEditorFileItem* view, float scale, bool withValues, bool asJpeg,
                                const std::string& csvPath, int fileNumber, int rowBase, SavedCallback done,
                                bool numberVisible, bool frameVisible, bool valueVisible);
    // A shape rebuilt from its stored record (null for an unknown type).
    static DrawingShape* createStoredShape(const DrawingFileItemShape& stored, DrawingView* canvas);
    // The next free freehand picture name for a view.
    static std::string nextFreehandName(int viewNumber, int& number);

private:
    // The drawing of the freehand editor (screen units) as a picture in the
    // canvas's units: the same sprite at zoom 1, else a new one scaled by
    // the inverse of the canvas's scale on the screen; null when it fails.
    engine::Sprite* asDrawnOnCanvas(engine::Sprite* drawn) const;
    void place(DrawingItem* item, int tag, const engine::Vec2& point, int z, bool keepInside);
    void attachGesture(DrawingItem* item);
    void selectOnly(DrawingItem* item);
    DrawingItem* hitItem(engine::Touch* touch, engine::Event* event) const;
    void dropCancelledText();
    template <typename Fn>
    void alignBy(size_t least, Fn move);
    void arrange(const std::function<void(std::vector<DrawingItem*>&, const std::vector<DrawingItem*>&)>& change);

    std::string picturePath_;
    // The picture as loaded from the editor file: written back unchanged.
    KeptPicture keptOriginal_;
    int freehandCounter_ = 0;
    int viewNumber_ = 0;
    bool active_ = false;
    std::vector<DrawingMeasValue*> boxes_;
    std::vector<DrawingItem*> items_;
    unsigned selectionMode_ = 0;
    MovingCollection selection_;
};

} // namespace drawing
