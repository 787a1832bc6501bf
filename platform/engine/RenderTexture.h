#pragma once
// An off-screen picture (RGBA8888, premultiplied) that nodes are drawn into
// and that can be shown as a node, read back or saved.
//
//   auto* rt = RenderTexture::create(w, h);   // integer pixels, transparent
//   rt->beginWithClear(0, 0, 0, 0);
//   node->visit(*RenderContext::current(), AffineTransform::identity());  // or rt->draw(node)
//   rt->end();
//
// Between begin() and end() the target is the current render context, so a
// node visited then lands where its own position puts it, with (0, 0) at the
// target's lower-left corner. Drawing accumulates: begin() without clear
// keeps what is there (a persistent canvas drawn into frame by frame).
//
// As a node, the render texture shows its picture through getSprite(), a
// child centred on the render texture's position.
//
// saveToFile writes the picture into the writable folder and, at the next
// frame on the main thread, calls the callback with the file's full path;
// the render texture keeps itself alive until then.

#include <functional>
#include <memory>
#include <string>

#include "engine/Image.h"
#include "engine/Node.h"

namespace engine {

class RenderContext;
class Sprite;
class Texture2D;

class RenderTexture : public Node {
public:
    enum class PixelFormat { RGBA8888 };
    using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;

    // Null for a size below 1 or above Image::MAX_SIDE.
    static RenderTexture* create(int width, int height, PixelFormat format = PixelFormat::RGBA8888);
    RenderTexture();
    ~RenderTexture() override;
    bool initWithWidthAndHeight(int width, int height, PixelFormat format);

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Fills the picture with one colour (straight alpha) at once, inside or
    // outside begin/end.
    void clear(float r, float g, float b, float a);
    // Draws a node and its subtree into the picture, as visiting it between
    // begin() and end() does.
    void draw(Node* node);
    using Node::draw;
    void end();
    bool isDrawing() const { return context_ != nullptr; }

    // Writes fileName (relative to the writable folder) as PNG (with alpha
    // when isRGBA) or JPEG (no alpha: transparent pixels come out black).
    // False, with no callback, when the picture cannot be written.
    bool saveToFile(const std::string& fileName, Image::Format format, bool isRGBA = true,
                    const SaveCallback& callback = nullptr);
    // The format from the extension (".jpg" / ".jpeg" JPEG, else PNG).
    bool saveToFile(const std::string& fileName, bool isRGBA = true, const SaveCallback& callback = nullptr);

    // A new picture (the caller releases it), top row first unless !flipImage.
    Image* newImage(bool flipImage = true) const;

    Sprite* getSprite() const { return sprite_; }
    Texture2D* getTexture() const { return texture_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }

private:
    int width_ = 0;
    int height_ = 0;
    Texture2D* texture_ = nullptr;
    Sprite* sprite_ = nullptr;
    std::unique_ptr<RenderContext> context_;
};

} // namespace engine
