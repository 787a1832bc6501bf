#pragma once
// A finger drawing placed as a picture: the stroke sprite centred in the
// item, which takes the sprite's size; anchor at the centre. The canvas sets
// the number and the file name of the stroke picture in the writable folder.

#include <string>

#include "drawing/DrawingItem.h"

namespace engine {
class Sprite;
} // namespace engine

namespace drawing {

class DrawingFreehand : public DrawingItem {
public:
    static DrawingFreehand* create(engine::Sprite* sprite);
    virtual bool init(engine::Sprite* sprite);
    using DrawingItem::init;

    engine::Sprite* getSprite() const { return sprite_; }
    int getNumber() const { return number_; }
    const std::string& getFileName() const { return fileName_; }
    void setFile(int number, const std::string& fileName) {
        number_ = number;
        fileName_ = fileName;
    }

private:
    engine::Sprite* sprite_ = nullptr;
    int number_ = 0;
    std::string fileName_;
};

} // namespace drawing
