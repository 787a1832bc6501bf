#pragma once
// A nine-slice sprite: the picture is cut by its cap insets into corners
// (drawn unscaled), edges (stretched along one axis) and a centre (stretched
// both ways) that together fill the content size. Cap insets are the centre
// rectangle in points within the picture rectangle (top-left origin); a zero
// rectangle means the middle third on each axis. When the content size is
// smaller than two corners, the corners shrink in proportion.
// With nine-slicing off it draws like a plain sprite stretched to its size.

#include <string>

#include "engine/Sprite.h"

namespace engine {

class DrawSignature;

class Scale9Sprite : public Sprite {
public:
    static Scale9Sprite* create();
    // Null when the file is missing.
    static Scale9Sprite* create(const std::string& filename);
    static Scale9Sprite* create(const std::string& filename, const Rect& rect);
    static Scale9Sprite* create(const std::string& filename, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::zero());
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::zero());

    bool init() override;
    using Sprite::initWithFile;
    using Sprite::initWithSpriteFrame;
    bool initWithFile(const std::string& filename, const Rect& rect, const Rect& capInsets);
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    void setCapInsets(const Rect& capInsets) { capInsets_ = capInsets; }
    const Rect& getCapInsets() const { return capInsets_; }
    // Insets measured from each side of the picture (resolving the default).
    float getInsetLeft() const;
    float getInsetTop() const;
    float getInsetRight() const;
    float getInsetBottom() const;
    void setInsetLeft(float v);
    void setInsetTop(float v);
    void setInsetRight(float v);
    void setInsetBottom(float v);

    // The picture rectangle's size; the content size is the drawn size.
    Size getOriginalSize() const { return rect_.size; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }

    void setScale9Enabled(bool enabled) { scale9Enabled_ = enabled; }
    bool isScale9Enabled() const { return scale9Enabled_; }

    // Keeps the content size when the picture changes.
    void setTextureRect(const Rect& rect) override;
    void setSpriteFrame(SpriteFrame* frame) override;
    using Sprite::setSpriteFrame;

    void draw(RenderContext& ctx) override;
    DrawState appendDrawState(DrawSignature& sig) const override;

private:
    void setInsets(float left, float top, float right, float bottom);

    Rect capInsets_;
    bool scale9Enabled_ = true;
};

} // namespace engine
