#pragma once
// A nine-slice sprite: the picture is cut by its cap insets into corners
// (drawn unscaled), edges (stretched along one axis) and a centre (stretched
// both ways) that together fill the content size. Cap insets are the centre
// rectangle in points within the picture rectangle (top-left origin); a zero
// rectangle means the middle third on each axis. When the content size is
// smaller than two corners, the corners shrink in proportion.
// With nine-slicing off it draws like a plain sprite stretched to its size.

#include <string>
#include <vector>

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
    // Everything that fixes the panel's pixels besides the transform and the
    // texture itself (which the signature holds by identity): the sprite's
    // look and where the slices are cut from its picture. draw() cuts and
    // lays the slices from it, its drawn copy's key is made of it and the
    // signature adds it whole, so none of them can drift from the others.
    // No implicit padding: its bytes are its values.
    struct Panel {
        Look look;
        Size picture;                   // the picture rectangle's size, points
        float left, top, right, bottom; // insets, points, not below 0
        bool sliced;                    // nine-slicing on, with a texture to cut
        uint8_t unused[3] = {};
    };
    static_assert(sizeof(Panel) == sizeof(Look) + sizeof(Size) + 4 * sizeof(float) + 4, "Panel has padding");
    Panel panel() const;
    // The key of the panel's drawn copy: where its slices are cut, and where
    // its pixels start in the surface drawn from (`at`: the tint's or the
    // texture's). Colour, opacity and blending are not in it: a copy is made
    // only at full opacity with blending, and a tinted panel is drawn from a
    // surface of its own.
    static std::vector<double> copyKey(const Panel& panel, const Vec2& at);
    void setInsets(float left, float top, float right, float bottom);

    Rect capInsets_;
    bool scale9Enabled_ = true;
};

} // namespace engine
