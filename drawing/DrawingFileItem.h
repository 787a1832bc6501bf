#pragma once
// One view of the drawing file: the edited picture, the scale it was
// rendered at (1.0 new; -1 when loaded from a file of the earlier form
// without a usable scale) and the view's boxes in box order.

#include <string>

#include "drawing/DrawingFileItemValue.h"
#include "drawing/DrawingJson.h"
#include "engine/RefVector.h"

namespace drawing {

class DrawingFileItem : public engine::Ref {
public:
    static DrawingFileItem* create() { return engine::createAutoreleased<DrawingFileItem>(); }
    bool init() { return true; }

    DrawingFileItemMeas* addMeas(float x, float y, int z, float width, float height, int no, DrawingMeasParam param) {
        DrawingFileItemMeas* box = DrawingFileItemMeas::create(x, y, z, static_cast<int>(width),
                                                               static_cast<int>(height), no, std::move(param));
        meas.pushBack(box);
        return box;
    }

    std::string editedImage;
    engine::RefVector<DrawingFileItemMeas> meas;
    float scale = 1.0f;
    KeptPicture keptEdited;
};

} // namespace drawing
