#pragma once
// A picture on screen: a texture rectangle (points, top-left origin as in the
// picture) stretched over the sprite's content size, tinted by its displayed
// colour and faded by its displayed opacity. Anchor (0.5, 0.5).
//
// - create(file) loads through the search paths; a missing or undecodable
//   file gives null (callers skip it).
// - A sprite without a texture draws its content rectangle in its colour
//   (white by default): create() + setTextureRect(Rect(0, 0, w, h)).
// - setTextureRect sets the content size to the rectangle's size; a later
//   setContentSize stretches the picture.
// - A texture with repeat on tiles a rectangle larger than itself.
// - Frame animations call setDisplayFrame with a SpriteFrame.

#include <string>

#include "engine/BlendFunc.h"
#include "engine/Node.h"

typedef struct _cairo_surface cairo_surface_t;

namespace engine {

class DrawSignature;

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame of the sprite-frame cache; null when there is none of that name.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    Sprite();
    ~Sprite() override;
    bool init() override;
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);

    // Keeps the texture rectangle (the whole texture when there was none).
    virtual void setTexture(Texture2D* texture);
    // Loads the file and shows all of it; a missing file leaves the sprite as it was.
    void setTexture(const std::string& filename);
    Texture2D* getTexture() const { return texture_; }

    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }

    // Shows a frame's texture and rectangle; null is ignored.
    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    // A new frame of the current texture and rectangle (null without texture).
    SpriteFrame* getSpriteFrame() const;
    void setDisplayFrame(Ref* frame) override;

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(RenderContext& ctx) override;
    DrawState appendDrawState(DrawSignature& sig) const override;
    // The content rectangle.
    bool getDrawExtent(Rect& ownRect) const override;

protected:
    // Everything that fixes the sprite's pixels besides the transform and the
    // texture itself (which the signature holds by identity): draw() paints
    // from it and the signature adds it whole, so the two cannot drift apart.
    // No implicit padding: its bytes are its values.
    struct Look {
        Size size;
        Rect pixels;      // rectInPixels()
        unsigned version; // the texture's (0 without one)
        Color3B color;
        uint8_t opacity;
        bool blend;
        bool linear; // the texture's filter and tiling
        bool repeat;
        uint8_t unused = 0;
    };
    static_assert(sizeof(Look) == sizeof(Size) + sizeof(Rect) + sizeof(unsigned) + sizeof(Color3B) + 5,
                  "Look has padding");
    Look look() const;
    // The texture, tinted by the displayed colour when it is not white; the
    // tinted copy is cached until the colour or the texture changes (made
    // afresh for each drawing while the renderer draws directly).
    cairo_surface_t* tintedSurface(Rect& pixelRect);
    Rect rectInPixels() const;
    // The part of the sprite (own space) and of its picture (pixels) that
    // can show ink: a trimmed picture is clear outside what it stores, and
    // clear pixels drawn over anything leave it as it was. False when that
    // is all of it.
    bool inkRect(Rect& ownRect, Rect& pixelRect) const;

    Texture2D* texture_ = nullptr;
    Rect rect_;
    BlendFunc blend_;

private:
    void dropTint();

    cairo_surface_t* tint_ = nullptr;
    Color3B tintColor_;
    Rect tintRect_;
    const Texture2D* tintTexture_ = nullptr;
    unsigned tintVersion_ = 0;
    cairo_surface_t* scratchTint_ = nullptr; // made for the last direct drawing
};

} // namespace engine
