/*
 * Renders the running scene to an image, saves it as PNG and releases it even when saving fails.
 */
#include "engine/Screenshot.h"

#include "engine/Image.h"
#include "engine/Renderer.h"

namespace engine {

bool Screenshot::capture(const std::string& path) {
    Image* image = Renderer::renderRunningScene();
    if (!image) return false;
    const bool ok = image->saveToPNG(path, false);
    image->release();
    return ok;
}

} // namespace engine
