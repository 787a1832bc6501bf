#pragma once
// Outlined vector shapes: a line, a rectangle and an ellipse, drawn from two
// or four defining points in the shape's own coordinates (origin at the
// lower-left of its content box; anchor at the centre, so the position is
// the box centre).
//
// Redraw, with q = p2 for the line and p3 for the others:
// 1. While the handles exist (selected), the box follows them: c = midpoint
//    of p1's and q's handles in the parent, size = (|dx| + 2, |dy| + 2), every
//    point = its handle - c + size / 2; position c.
// 2. Otherwise size = (|p1 - q| + 2) per axis, position unchanged.
// 3. "draw" (z 0) is rebuilt: each outline segment relative to the centre,
//    half-thickness s x lineWidth x 0.5 in lineColor.
//
// Stored form: the editor file keeps a shape's content size (|d| + 2); the
// rebuild (storedSizeToGeometry) takes the 2 off again so that a shape
// survives any number of saves unchanged, and a line also keeps its end
// points (so a falling line stays falling).

#include <string>
#include <vector>

#include "drawing/DrawingItem.h"
#include "drawing/DrawingParam.h"

namespace engine {
class DrawNode;
} // namespace engine

namespace drawing {

class DrawingView;

class DrawingShape : public DrawingItem {
public:
    static constexpr const char* DRAW = "draw";
    static constexpr float BOX_MARGIN = 2.0f;

    virtual DrawingShapeParamater getParam() const { return param_; }
    virtual std::string getType() const = 0;
    virtual void setWidth(float width);
    virtual void setColor(const engine::Color4F& color);
    void setSelected(bool selected) override;

    const std::vector<engine::Vec2>& getPoints() const { return points_; }
    engine::DrawNode* getDrawNode() const;
    void redrawShape();

protected:
    ~DrawingShape() override;
    bool initShape(const DrawingShapeParamater& param, DrawingView* canvas);
    // Index of the point opposite p1 (q).
    virtual size_t oppositeIndex() const = 0;
    // Outline segments as pairs of points in the shape's coordinates.
    virtual std::vector<std::pair<engine::Vec2, engine::Vec2>> outline() const = 0;
    // A handle moved: rectangle and ellipse move the neighbouring corners.
    virtual void onHandleMoved(const std::string& name);
    void createPoints();
    void disposePoints();

    DrawingShapeParamater param_;
    DrawingView* view_ = nullptr;
    std::vector<engine::Vec2> points_;
};

} // namespace drawing
