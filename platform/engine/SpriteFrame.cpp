/*
 * Ties a rectangle to a texture that the frame retains until destroyed. create() gets the texture
 * from the shared cache and passes it to createWithTexture().
 */
#include "engine/SpriteFrame.h"

#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    return texture ? createWithTexture(texture, rect) : nullptr;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createAutoreleased<SpriteFrame>(texture, rect);
}

SpriteFrame::~SpriteFrame() { safeRelease(texture_); }

bool SpriteFrame::init(Texture2D* texture, const Rect& rect) {
    // Refused before anything is assigned, so a failed init leaves the frame as it was.
    if (!texture) return false;
    assignRetained(texture_, texture);
    rect_ = rect;
    return true;
}

void SpriteFrame::setTexture(Texture2D* texture) { assignRetained(texture_, texture); }

} // namespace engine
