// Pictures drawn for one frame reuse the storage of earlier ones once cairo
// lets go of them, and come clear whatever was painted on it before.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>

#include "engine/render/ScratchPicture.h"

namespace {

using engine::ScratchPicture;

bool allClear(cairo_surface_t* s) {
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < cairo_image_surface_get_height(s); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(s); ++x)
            if (reinterpret_cast<const uint32_t*>(data + y * stride)[x] != 0) return false;
    return true;
}

TEST(ScratchPictureTest, ReusesStorageOnceReleasedAndComesClear) {
    cairo_surface_t* first = ScratchPicture::create(300, 200);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(allClear(first));
    unsigned char* storage = cairo_image_surface_get_data(first);
    cairo_t* cr = cairo_create(first);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // A pattern still holds the first: a second one gets storage of its own.
    cairo_pattern_t* holder = cairo_pattern_create_for_surface(first);
    cairo_surface_destroy(first);
    cairo_surface_t* second = ScratchPicture::create(300, 200);
    EXPECT_NE(cairo_image_surface_get_data(second), storage);
    cairo_surface_destroy(second);
    cairo_pattern_destroy(holder);
    // Released, its storage serves the next frame's picture, smaller too, clear.
    for (int side : {300, 120}) {
        cairo_surface_t* next = ScratchPicture::create(side, 200);
        EXPECT_EQ(cairo_image_surface_get_data(next), storage) << side;
        EXPECT_TRUE(allClear(next)) << side;
        cairo_surface_destroy(next);
    }
    EXPECT_LE(ScratchPicture::heldBytes(), ScratchPicture::HELD_BUFFERS * 300 * 4 * 200);
    EXPECT_EQ(ScratchPicture::create(0, 10), nullptr);
}

} // namespace
