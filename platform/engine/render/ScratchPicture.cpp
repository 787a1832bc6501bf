/*
 * Wraps pooled malloc buffers in cairo surfaces and gets each one back through cairo's user data
 * callback. A request takes a buffer from the free list or allocates one, clears it and attaches a
 * record of it to the surface; when cairo drops the surface, giveBack returns the buffer to the
 * list. The mutex guards that list only, so clearing, allocating and freeing pixels happen outside
 * it.
 */
#include "engine/render/ScratchPicture.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "engine/render/ClearedPicture.h"

namespace engine {

namespace {

struct Buffer {
    unsigned char* data;
    std::size_t bytes;
};

// The buffers not in use, smallest first.
struct Pool {
    std::mutex mutex;
    std::vector<Buffer> free;
};

Pool& pool() {
    static Pool* p = new Pool(); // never destroyed: surfaces may outlive statics
    return *p;
}

// The list is sorted by size, so the first fit is the smallest one. A found buffer keeps its full
// size: with 4 MB and 9 MB free, a request for 5 MB gets the 9 MB buffer, still recorded as 9 MB
// when it returns.
Buffer take(std::size_t bytes) {
    Pool& p = pool();
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        auto fits = std::find_if(p.free.begin(), p.free.end(), [bytes](const Buffer& b) { return b.bytes >= bytes; });
        if (fits != p.free.end()) {
            const Buffer found = *fits;
            p.free.erase(fits);
            return found;
        }
    }
    return {static_cast<unsigned char*>(std::malloc(bytes)), bytes};
}

void giveBack(void* data) {
    auto* buffer = static_cast<Buffer*>(data);
    Pool& p = pool();
    Buffer dropped{nullptr, 0};
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        auto at = std::lower_bound(p.free.begin(), p.free.end(), buffer->bytes,
                                   [](const Buffer& b, std::size_t bytes) { return b.bytes < bytes; });
        p.free.insert(at, *buffer);
        // The smallest goes: the larger ones serve every request it would.
        if (p.free.size() > ScratchPicture::HELD_BUFFERS) {
            dropped = p.free.front();
            p.free.erase(p.free.begin());
        }
    }
    std::free(dropped.data);
    delete buffer;
}

// Cairo tells user data keys apart by address, so the content does not matter.
const cairo_user_data_key_t BUFFER_KEY{};

} // namespace

cairo_surface_t* ScratchPicture::create(int width, int height) {
    if (width < 1 || height < 1) return nullptr;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (stride <= 0) return nullptr;
    const std::size_t bytes = std::size_t(stride) * std::size_t(height);
    Buffer buffer = take(bytes);
    if (!buffer.data) return nullptr;
    unsigned char* data = buffer.data;
    ClearedPicture::clear(data, stride, height);
    cairo_surface_t* picture = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, stride);
    auto* held = new Buffer(buffer);
    // A failed attachment leaves the callback unregistered, so the record is handed back here. The
    // surface goes first, so that it no longer refers to pixels another call may take.
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(picture, &BUFFER_KEY, held, giveBack) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        giveBack(held);
        return nullptr;
    }
    return picture;
}

std::size_t ScratchPicture::heldBytes() {
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    std::size_t total = 0;
    for (const Buffer& b : p.free) total += b.bytes;
    return total;
}

} // namespace engine
