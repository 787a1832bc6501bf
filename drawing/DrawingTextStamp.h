#pragma once
// A short word set in "fonts/TanukiMagic.ttf" at 128 s with a white outline;
// the user resizes its box with four corner handles and the font follows the
// box (the smaller of the two ratios to the label's base size rules). On
// release the box snaps to the label, measured from the fixed (opposite)
// corner. Anchor at the centre. An empty text has no base size: its label
// keeps the font size it was given (no division by zero).

#include <string>

#include "drawing/DrawingItem.h"
#include "drawing/DrawingParam.h"

namespace drawing {

class DrawingView;

class DrawingTextStamp : public DrawingItem {
public:
    static constexpr const char* FONT = "fonts/TanukiMagic.ttf";
    static constexpr const char* LABEL = "stamp";
    static constexpr float BASE_FONT_SIZE = 128.0f;

    static DrawingTextStamp* create(DrawingTextParam param, DrawingView* canvas);
    virtual bool init(const std::string& text, float fontSize, const engine::Color4B& color, DrawingView* canvas);
    virtual bool init(DrawingTextParam param, DrawingView* canvas);
    using DrawingItem::init;
    ~DrawingTextStamp() override;

    void setSelected(bool selected) override;
    DrawingTextParam getParam() const { return {text_, fontSize_, fontColor_}; }
    const engine::Size& getBaseSize() const { return baseSize_; }
    const engine::Vec2* getPoints() const { return points_; }
    // Box from the corners; the label follows (name: the dragged handle, or empty).
    void redrawShape(const std::string& name);
    // Handle drag and release as the touch listeners drive them.
    void dragHandle(const std::string& name, const engine::Vec2& point);
    void releaseHandle(const std::string& name);

private:
    void createPoints();
    void disposePoints();
    int handleIndex(const std::string& name) const;

    std::string text_;
    float fontSize_ = 0;
    engine::Color3B fontColor_;
    DrawingView* view_ = nullptr;
    engine::Vec2 points_[4];
    engine::Size baseSize_;
};

} // namespace drawing
