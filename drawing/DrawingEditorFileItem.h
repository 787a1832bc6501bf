#pragma once
// One view of the editor file: the original picture's path and the view's
// items in six lists, each in the order added. Every adder truncates width
// and height toward zero. The view owns its stored items.

#include <string>

#include "drawing/DrawingFileItemValue.h"
#include "drawing/DrawingJson.h"
#include "engine/RefVector.h"

namespace drawing {

class DrawingEditorFileItem : public engine::Ref {
public:
    static DrawingEditorFileItem* create() { return engine::createAutoreleased<DrawingEditorFileItem>(); }
    bool init() { return true; }

    DrawingFileItemMeas* addMeas(float x, float y, int z, float width, float height, int no, DrawingMeasParam param);
    DrawingFileItemText* addText(float x, float y, int z, float width, float height, DrawingTextParam param);
    DrawingFileItemImage* addStamp(float x, float y, int z, float width, float height, std::string path);
    DrawingFileItemText* addTextStamp(float x, float y, int z, float width, float height, DrawingTextParam param);
    DrawingFileItemShape* addShape(float x, float y, int z, float width, float height, DrawingShapeParamater param,
                                   const std::string& type);
    DrawingFileItemImageData* addFreehandImage(float x, float y, int z, float width, float height, std::string path);

    std::string originalImage;
    engine::RefVector<DrawingFileItemMeas> meas;
    engine::RefVector<DrawingFileItemText> text;
    engine::RefVector<DrawingFileItemImage> stamp;
    engine::RefVector<DrawingFileItemText> textStamp;
    engine::RefVector<DrawingFileItemShape> shape;
    engine::RefVector<DrawingFileItemImageData> freehand;

    // The original picture as loaded (kept so that an unchanged picture is
    // written back without a new encoding).
    KeptPicture keptOriginal;
};

} // namespace drawing
