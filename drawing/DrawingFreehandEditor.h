#pragma once
// The full-screen editor in which the user draws strokes with a finger: a
// brush width chosen in fixed steps, an eraser mode, OK and Cancel. Strokes
// are rasterised incrementally: each frame draws only the segments gathered
// since the last one into the area's render target and keeps the last point,
// so the cost of a frame does not grow with the drawing. OK hands the drawing
// back through createSprite(), cropped to what was drawn (clipped to the
// area); the editor writes no files.
//
// The brush width and colour are shared by every editor of the process, so
// the next one opens with the last choice; the eraser starts off.
//
//   auto* editor = DrawingFreehandEditor::create();
//   editor->callback = [](engine::Ref* e, DrawingFreehandEditorResult r) { ...; return true; };
//   scene->addChild(editor);

#include <functional>
#include <vector>

#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "widgets/ModalLayer.h"

namespace engine {
class RenderTexture;
class Sprite;
namespace ui {
class Button;
} // namespace ui
} // namespace engine

namespace drawing {

enum DrawingFreehandEditorResult : int { DrawingFreehandEditorResultOK = 1, DrawingFreehandEditorResultCancel = 2 };

class DrawingFreehandEditor : public btframework::ModalLayer {
public:
    static constexpr const char* WIDTH_LABEL = "shape_linesize";
    static constexpr const char* COLOUR_BUTTON = "color_button";
    static constexpr const char* ERASER_BUTTON = "eraser_button";
    static constexpr const char* DOT = "color";
    static constexpr int TAG_WIDTH_DOWN = 0xa301;
    static constexpr int TAG_WIDTH_UP = 0xa302;
    static const std::vector<float> WIDTHS;

    // The process-wide brush.
    static float brushWidth;
    static engine::Color3B brushColor;

    static DrawingFreehandEditor* create();
    using ModalLayer::init;
    bool init() override;
    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // The drawing cropped to the strokes, or null when nothing was drawn.
    engine::Sprite* createSprite();
    void refreshBrushColorLabel(engine::ui::Button* button);
    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void toggleEraser();
    // One width step down or up; false at the end of the steps.
    bool stepWidth(bool up);

    std::function<bool(engine::Ref*, DrawingFreehandEditorResult)> callback;

    bool isEraser() const { return eraser; }
    const engine::Rect& getArea() const { return area_; }
    engine::RenderTexture* getRenderTarget() const { return renderTarget; }
    // minX, maxX, minY, maxY in area coordinates; empty while max < min.
    const float* getStrokeBounds() const { return strokeBounds; }

private:
    void addWidthLabel();

    engine::Node* panel_ = nullptr;
    engine::Rect area_; // the drawing area on screen
    engine::RenderTexture* renderTarget = nullptr;
    std::vector<engine::Vec2> points;
    bool eraser = false;
    float strokeBounds[4] = {0, 0, 0, 0};
};

} // namespace drawing
