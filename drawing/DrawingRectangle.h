#pragma once
// A rectangle of four corners (lower-left, upper-left, upper-right,
// lower-right). Size (0, 0) is the default 100 s square from (s, s); a size
// (w, h) gives the corners (1, 1) to (w + 1, h + 1), a box of (w + 2, h + 2).

#include "drawing/DrawingShape.h"

namespace drawing {

class DrawingRectangle : public DrawingShape {
public:
    static constexpr const char* TYPE = "shape.rectangle";
    static DrawingRectangle* create(const DrawingShapeParamater& param, DrawingView* canvas, const engine::Size& size);
    virtual bool init(const DrawingShapeParamater& param, DrawingView* canvas, const engine::Size& size);
    using DrawingItem::init;
    std::string getType() const override { return TYPE; }

protected:
    size_t oppositeIndex() const override { return 2; }
    std::vector<std::pair<engine::Vec2, engine::Vec2>> outline() const override;
};

} // namespace drawing
