#pragma once
// An ellipse inscribed in the rectangle of p1 and p3, drawn as 360 chords.
// Size (0, 0) is the default 100 s circle; a size (w, h) gives the corners
// (0, 0) to (w, h). An ellipse of zero width or height is drawn as the
// segment between its corners (no division by its smaller side).

#include "drawing/DrawingShape.h"

namespace drawing {

class DrawingCircle : public DrawingShape {
public:
    static constexpr const char* TYPE = "shape.circle";
    static constexpr int CHORDS = 360;
    static DrawingCircle* create(const DrawingShapeParamater& param, DrawingView* canvas, const engine::Size& size);
    virtual bool init(const DrawingShapeParamater& param, DrawingView* canvas, const engine::Size& size);
    using DrawingItem::init;
    std::string getType() const override { return TYPE; }

protected:
    size_t oppositeIndex() const override { return 2; }
    std::vector<std::pair<engine::Vec2, engine::Vec2>> outline() const override;
};

} // namespace drawing
