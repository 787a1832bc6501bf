/*
 * Zeroes pixel memory in bands of rows through RowBands, either for an ARGB32 surface it has just
 * made or for a buffer the caller passes in.
 */
#include "engine/render/ClearedPicture.h"

#include <cstring>

#include "engine/render/RowBands.h"

namespace engine {

namespace {

// Rows of a new picture one thread clears at a time, about a megabyte.
constexpr long long BYTES_PER_CLEARING_WORKER = 1 << 20;

} // namespace

cairo_surface_t* ClearedPicture::create(int width, int height) {
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // A surface in error has no pixel memory to clear.
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) return picture;
    clear(cairo_image_surface_get_data(picture), cairo_image_surface_get_stride(picture), height);
    cairo_surface_mark_dirty(picture);
    return picture;
}

void ClearedPicture::clear(unsigned char* data, int stride, int height) {
    // Widened before multiplying: 65536 bytes by 32768 rows is 2^31, one past a 32-bit int.
    RowBands::run(height, RowBands::workersFor((long long)stride * height, BYTES_PER_CLEARING_WORKER, height),
                  [&](int first, int end) {
                      // Whole strides, so any padding is zeroed too.
                      std::memset(data + (long long)first * stride, 0, std::size_t(end - first) * stride);
                  });
}

} // namespace engine
