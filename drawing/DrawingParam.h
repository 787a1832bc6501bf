#pragma once
// The three parameter records of drawing items: plain values copied between
// the control panel, the canvas, the items and the two drawing files.

#include <string>

#include "engine/Types.h"

namespace drawing {

// Kind tags: the engine tag of every canvas item; kind = tag & KIND_MASK.
enum ItemKind : int {
    KIND_MEAS = 0x100,
    KIND_TEXT = 0x200,
    KIND_SHAPE = 0x300,
    KIND_STAMP = 0x400,
    KIND_FREEHAND = 0x500,
    KIND_MASK = 0xF00,
};

// Look and link of a measured-value box; fontSize is used unscaled.
struct DrawingMeasParam {
    std::string text;
    float fontSize = 14.0f;
    engine::Color3B fontColor{0, 0, 0};
    int csvNo = -1; // index of the linked record, -1 none
};

// Text areas and text stamps.
struct DrawingTextParam {
    std::string text;
    float fontSize = 20.0f;
    engine::Color3B fontColor{0, 0, 0};
};

// Shapes: line width before the UI scale, RGBA in 0..1.
struct DrawingShapeParamater {
    float lineWidth = 10.0f;
    engine::Color4F lineColor{0, 0, 0, 1};
};

} // namespace drawing
