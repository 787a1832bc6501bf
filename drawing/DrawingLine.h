#pragma once
// A straight line from p1 to p2; (-1, -1) twice means the default, a
// diagonal falling from (0, 100 s) to (100 s, 0).

#include "drawing/DrawingShape.h"

namespace drawing {

class DrawingLine : public DrawingShape {
public:
    static constexpr const char* TYPE = "shape.line";
    static DrawingLine* create(const DrawingShapeParamater& param, DrawingView* canvas, const engine::Vec2& from,
                               const engine::Vec2& to);
    virtual bool init(const DrawingShapeParamater& param, DrawingView* canvas, const engine::Vec2& from,
                      const engine::Vec2& to);
    using DrawingItem::init;
    std::string getType() const override { return TYPE; }

protected:
    size_t oppositeIndex() const override { return 1; }
    std::vector<std::pair<engine::Vec2, engine::Vec2>> outline() const override;
};

} // namespace drawing
