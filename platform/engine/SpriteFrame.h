#pragma once
// A texture and a rectangle of it (points, top-left origin as in the picture).
// Frames cut from a strip are frames with rectangles of the strip.

#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // Null when the file is missing.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);

    SpriteFrame() = default;
    ~SpriteFrame() override;
    bool init(Texture2D* texture, const Rect& rect);

    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* texture);
    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& rect) { rect_ = rect; }
    Size getOriginalSize() const { return rect_.size; }

private:
    Texture2D* texture_ = nullptr;
    Rect rect_;
};

} // namespace engine
