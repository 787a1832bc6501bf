#pragma once
// The read-only display of one view of a finished drawing: the edited
// picture (sprite "BASE", tag -100) with the view's boxes as its children,
// so they scale with it. Box i (from 0) has number i + 1 and tag
// viewNumber x 200 + i. A tap (touch-down) on a box makes it the active box
// and posts "EVENT_SAVE_DATA"; each filled value moves the active box to the
// next one (after the last, the first) and, once set up, zooms to it.
//
// Current file form (scale s > 0): the picture's content size is its loaded
// size / s and the boxes stand at their stored (x, y) / s. Earlier form (no
// usable scale): d = 500 / (UI scale x larger side), content size x d, the
// picture at scale 0.85, boxes at stored (x, y) x d, each at scale 0.85.

#include <string>
#include <vector>

#include "engine/Types.h"
#include "engine/ui/ScrollView.h"

namespace engine {
class Touch;
class Event;
} // namespace engine

namespace drawing {

class DrawingFileItem;
class DrawingMeasValue;

class DrawingDisplayView : public engine::ui::ScrollView {
public:
    static constexpr int TAG_STEP = 200;
    static constexpr int PICTURE_TAG = -100;
    static constexpr const char* PICTURE = "BASE";
    static constexpr const char* EVENT_SAVE_DATA = "EVENT_SAVE_DATA";
    static constexpr float MAX_ZOOM = 3.0f;
    static constexpr float FOCUS_ZOOM = 1.15f;
    static constexpr float EARLIER_FORM_SCALE = 0.85f;
    static constexpr float EARLIER_FORM_SIDE = 500.0f;
    static constexpr engine::Color3B NO_BOX_COLOR{230, 0, 18};

    static DrawingDisplayView* create(const engine::Rect& frame, DrawingFileItem& item, const std::string& picturePath,
                                      const int& viewNumber);
    ~DrawingDisplayView() override;
    virtual bool init(const engine::Rect& frame, DrawingFileItem& item, const std::string& picturePath,
                      const int& viewNumber);
    using ScrollView::init;

    engine::Vec2 minContainerOffset() override;
    engine::Vec2 maxContainerOffset() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    // Fills the active box and moves on; the filled box's index, 0 without one.
    int setNewMeasValue(const std::string& text);
    void zoomFocus();
    void setMeasVisible(bool number, bool frame, bool value);
    void setActiveMeasByTag(const int& tag);
    int getActiveMeasTag();
    engine::Color3B getActiveFGColor() const;
    void setActiveFGColor(const engine::Color3B& color);
    int getMeasSize() const { return static_cast<int>(boxes_.size()); }
    void setInit(bool initialising) { initialising_ = initialising; }
    // Exports the view with its values as a JPEG to the gallery; false when
    // the editor file or its view cannot be read or the picture not rendered.
    bool saveToFile(const std::string& editorFilePath, const int& viewIndex, const int& rowBase);
    void onItemTapped(engine::Touch* touch, engine::Event* event);

    int getViewNumber() const { return viewNumber_; }
    DrawingMeasValue* getActiveMeas() const { return active_; }
    const std::vector<DrawingMeasValue*>& getBoxes() const { return boxes_; }
    // The data CSV beside an editor file: base + ".csv" for base + "_editor.json",
    // else the path with its extension replaced.
    static std::string csvPathFor(const std::string& editorFilePath);

private:
    void drawDisplay(const engine::Rect& frame, DrawingFileItem& item, const std::string& picturePath);
    engine::Vec2 clampOffset(const engine::Vec2& offset);
    // The kept picture of the boxes is painted anew on the next frame.
    void boxesChanged();

    bool numberVisible_ = true;
    bool frameVisible_ = true;
    bool valueVisible_ = true;
    bool initialising_ = true;
    int viewNumber_ = 0;
    std::vector<engine::Touch*> held_;
    std::vector<DrawingMeasValue*> boxes_;
    DrawingMeasValue* active_ = nullptr;
};

} // namespace drawing
