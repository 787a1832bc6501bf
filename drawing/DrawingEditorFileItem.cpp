/*
 * Turns canvas values into stored items and files them in the view's lists. Each adder takes the
 * same path: the sizes go through whole, the record type's create function makes the item, and
 * append puts it at the end of its list. The pointer handed back is the stored item itself, so
 * what a caller sets on it afterwards is part of the view.
 */
#include "drawing/DrawingEditorFileItem.h"

namespace drawing {

namespace {
// T is the exact record type, so the adders return it without a cast.
template <typename T>
T* append(engine::RefVector<T>& list, T* item) {
    list.pushBack(item);
    return item;
}
// Drops the fraction: 80.9 becomes 80 and -0.5 becomes 0. The float must fit an int, since the
// cast is undefined for NaN or a larger value.
int whole(float v) { return static_cast<int>(v); }
} // namespace

DrawingFileItemMeas* DrawingEditorFileItem::addMeas(float x, float y, int z, float width, float height, int no,
                                                    DrawingMeasParam param) {
    return append(meas, DrawingFileItemMeas::create(x, y, z, whole(width), whole(height), no, std::move(param)));
}

DrawingFileItemText* DrawingEditorFileItem::addText(float x, float y, int z, float width, float height,
                                                    DrawingTextParam param) {
    return append(text, DrawingFileItemText::create(x, y, z, whole(width), whole(height), std::move(param)));
}

DrawingFileItemImage* DrawingEditorFileItem::addStamp(float x, float y, int z, float width, float height,
                                                      std::string path) {
    return append(stamp, DrawingFileItemImage::create(x, y, z, whole(width), whole(height), std::move(path)));
}

// Text stamps use the same record type as text areas; only the list they are in tells them apart.
DrawingFileItemText* DrawingEditorFileItem::addTextStamp(float x, float y, int z, float width, float height,
                                                         DrawingTextParam param) {
    return append(textStamp, DrawingFileItemText::create(x, y, z, whole(width), whole(height), std::move(param)));
}

DrawingFileItemShape* DrawingEditorFileItem::addShape(float x, float y, int z, float width, float height,
                                                      DrawingShapeParamater param, const std::string& type) {
    return append(shape, DrawingFileItemShape::create(x, y, z, whole(width), whole(height), param, type));
}

DrawingFileItemImageData* DrawingEditorFileItem::addFreehandImage(float x, float y, int z, float width, float height,
                                                                  std::string path) {
    return append(freehand, DrawingFileItemImageData::create(x, y, z, whole(width), whole(height), std::move(path)));
}

} // namespace drawing
