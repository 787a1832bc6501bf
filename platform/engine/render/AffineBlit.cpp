#include "engine/render/AffineBlit.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/RowBands.h"

namespace engine {

namespace {

// Sample positions step in 32.32 fixed point; the mix weights have 7 bits.
constexpr double FIXED_ONE = 4294967296.0;
constexpr int FRACTION_BITS = 32;
constexpr int WEIGHT_BITS = 7;
constexpr int WEIGHT_ONE = 1 << WEIGHT_BITS;
// Largest step through the picture per target pixel that fixed point holds.
constexpr double MAX_STEP = 1 << 20;
// Target pixels laid as one block.
constexpr int BLOCK_WIDTH = 128, BLOCK_HEIGHT = 32;
// Areas up to this many pixels are laid by the calling thread alone; larger
// ones are shared out in bands of rows among a few threads (RowBands).
constexpr int64_t PIXELS_PER_WORKER = 256 * 1024;
// How many target pixels ahead the picture's rows are fetched into the cache.
constexpr int FETCH_AHEAD = 32;

// The two pixels from `top` and the two from `bottom` mixed by the sample
// point's place between them (wx, wy: 0 .. 127 from the top-left pixel
// towards the others), rounded.
#if defined(__SSE2__)
inline uint32_t mix(const uint32_t* top, const uint32_t* bottom, int wx, int wy) {
    const __m128i zero = _mm_setzero_si128();
    // Channels as 16-bit lanes: the left pixel in lanes 0-3, the right in 4-7.
    const __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom)), zero);
    // Down first (at most 255 * 128 per lane), then across, pairing each
    // left channel with its right one for a multiply-add into 32 bits.
    const __m128i column = _mm_add_epi16(_mm_mullo_epi16(t, _mm_set1_epi16(short(WEIGHT_ONE - wy))),
                                         _mm_mullo_epi16(b, _mm_set1_epi16(short(wy))));
    const __m128i pairs = _mm_unpacklo_epi16(column, _mm_srli_si128(column, 8));
    __m128i sum = _mm_madd_epi16(pairs, _mm_set1_epi32(wx << 16 | int(WEIGHT_ONE - wx)));
    sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (2 * WEIGHT_BITS - 1))), 2 * WEIGHT_BITS);
    sum = _mm_packs_epi32(sum, sum);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
}
#else
// Two channels of a pixel, 32 bits apart, so that a weighted sum of four
// pixels (weights summing to 2^14) cannot spill from one into the other.
uint64_t blueAndRed(uint32_t p) { return uint64_t(p & 0xffu) | (uint64_t(p & 0xff0000u) << 16); }
uint64_t greenAndAlpha(uint32_t p) { return uint64_t((p >> 8) & 0xffu) | (uint64_t(p & 0xff000000u) << 8); }

inline uint32_t mix(const uint32_t* top, const uint32_t* bottom, int x, int y) {
    const uint32_t tl = top[0], tr = top[1], bl = bottom[0], br = bottom[1];
    const uint64_t wx = uint64_t(x), wy = uint64_t(y);
    const uint64_t wtl = (WEIGHT_ONE - wx) * (WEIGHT_ONE - wy), wtr = wx * (WEIGHT_ONE - wy);
    const uint64_t wbl = (WEIGHT_ONE - wx) * wy, wbr = wx * wy;
    constexpr int SHIFT = 2 * WEIGHT_BITS;
    constexpr uint64_t HALF = (uint64_t(1) << (SHIFT - 1)) * (1 + (uint64_t(1) << 32));
    const uint64_t br64 =
        (blueAndRed(tl) * wtl + blueAndRed(tr) * wtr + blueAndRed(bl) * wbl + blueAndRed(br) * wbr + HALF) >> SHIFT;
    const uint64_t ga64 = (greenAndAlpha(tl) * wtl + greenAndAlpha(tr) * wtr + greenAndAlpha(bl) * wbl +
                           greenAndAlpha(br) * wbr + HALF) >>
                          SHIFT;
    return uint32_t(br64 & 0xffu) | (uint32_t((br64 >> 32) & 0xffu) << 16) | (uint32_t(ga64 & 0xffu) << 8) |
           (uint32_t((ga64 >> 32) & 0xffu) << 24);
}

#endif

// Premultiplied source over destination.
uint32_t blendOver(uint32_t s, uint32_t d) {
    const uint32_t alpha = s >> 24;
    if (alpha == 255) return s;
    const uint32_t rest = 255 - alpha;
    uint32_t rb = (d & 0x00ff00ffu) * rest + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ag = ((d >> 8) & 0x00ff00ffu) * rest + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return s + rb + ag;
}

// Narrows [lo, hi] to the x where start + x * step lies strictly between
// min and max.
void narrow(double start, double step, double min, double max, double& lo, double& hi) {
    if (step == 0) {
        if (!(start > min && start < max)) lo = hi + 1;
        return;
    }
    double a = (min - start) / step, b = (max - start) / step;
    if (step < 0) std::swap(a, b);
    lo = std::max(lo, a);
    hi = std::min(hi, b);
}

struct Pixels {
    const unsigned char* data;
    int stride, width, height;
    const uint32_t* row(int64_t y) const { return reinterpret_cast<const uint32_t*>(data + y * stride); }
    // The pixel below p (p not on the last row).
    const uint32_t* below(const uint32_t* p) const {
        return reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(p) + stride);
    }
    // A pixel, transparent outside the picture.
    uint32_t at(int64_t x, int64_t y) const { return x >= 0 && x < width && y >= 0 && y < height ? row(y)[x] : 0; }
    // Asks the cache for the two pixels below each other at (x, y) and
    // (x, y + 1), when they lie in the picture.
    void fetch(int64_t x, int64_t y) const {
        if (x < 0 || x >= width || y < 0 || y >= height - 1) return;
        __builtin_prefetch(row(y) + x);
        __builtin_prefetch(row(y + 1) + x);
    }
};

bool usable(cairo_surface_t* s) {
    return s && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
}

// The inverse map stepped along target rows: sample positions in the
// picture and their step per target pixel, in fixed point.
struct Walk {
    Pixels src;
    cairo_matrix_t inverse;
    int64_t duFixed, dvFixed;
};

// Lays pixels x0 .. x1 - 1 of target row y (at `row`) that sample the picture.
void layRow(const Walk& w, uint32_t* row, int y, int x0, int x1) {
    constexpr int WEIGHT_SHIFT = FRACTION_BITS - WEIGHT_BITS;
    const cairo_matrix_t& m = w.inverse;
    const Pixels& src = w.src;
    // Sample point of pixel x: (u0 + x du, v0 + x dv), its centre mapped back
    // and moved so that whole numbers fall on picture pixels' centres.
    const double cy = y + 0.5;
    const double u0 = m.xx * 0.5 + m.xy * cy + m.x0 - 0.5;
    const double v0 = m.yx * 0.5 + m.yy * cy + m.y0 - 0.5;
    // The span that samples at least one picture pixel, with a pixel to
    // spare each side for rounding (those sample nothing).
    double lo = x0, hi = x1 - 1;
    narrow(u0, m.xx, -1, src.width, lo, hi);
    narrow(v0, m.yx, -1, src.height, lo, hi);
    if (lo > hi) return;
    const int first = std::max(x0, int(std::floor(lo)) - 1);
    const int last = std::min(x1 - 1, int(std::ceil(hi)) + 1);
    int64_t u = std::llround((u0 + first * m.xx) * FIXED_ONE);
    int64_t v = std::llround((v0 + first * m.yx) * FIXED_ONE);
    // A turned picture is read along a slanted line, which the processor
    // does not fetch ahead by itself: each new cache line would stall.
    int64_t uAhead = u + FETCH_AHEAD * w.duFixed, vAhead = v + FETCH_AHEAD * w.dvFixed;
    // The inner stretch: pixels whose samples, and those FETCH_AHEAD on,
    // lie a pixel or more inside the picture's edges (clear of rounding), so
    // they need none of the checks at the edges.
    double innerLo = first, innerHi = last;
    narrow(u0, m.xx, 1, src.width - 2, innerLo, innerHi);
    narrow(v0, m.yx, 1, src.height - 2, innerLo, innerHi);
    narrow(u0 + FETCH_AHEAD * m.xx, m.xx, 1, src.width - 2, innerLo, innerHi);
    narrow(v0 + FETCH_AHEAD * m.yx, m.yx, 1, src.height - 2, innerLo, innerHi);
    const bool inner = innerLo <= innerHi;
    const int innerFirst = inner ? int(std::ceil(innerLo)) + 1 : last + 1;
    const int innerLast = inner ? int(std::floor(innerHi)) - 1 : last;
    const auto step = [&] {
        u += w.duFixed;
        v += w.dvFixed;
        uAhead += w.duFixed;
        vAhead += w.dvFixed;
    };
    for (int x = first; x <= last; ++x, step()) {
        if (x == innerFirst) {
            for (; x <= innerLast; ++x, step()) {
                const int64_t ax = uAhead >> FRACTION_BITS, ay = vAhead >> FRACTION_BITS;
                __builtin_prefetch(src.row(ay) + ax);
                __builtin_prefetch(src.row(ay + 1) + ax);
                const uint32_t* top = src.row(v >> FRACTION_BITS) + (u >> FRACTION_BITS);
                const uint32_t s = mix(top, src.below(top), int(u >> WEIGHT_SHIFT) & (WEIGHT_ONE - 1),
                                       int(v >> WEIGHT_SHIFT) & (WEIGHT_ONE - 1));
                if (s) row[x] = blendOver(s, row[x]);
            }
            if (x > last) break;
        }
        src.fetch(uAhead >> FRACTION_BITS, vAhead >> FRACTION_BITS);
        const int64_t sx = u >> FRACTION_BITS, sy = v >> FRACTION_BITS;
        const int wx = int(u >> WEIGHT_SHIFT) & (WEIGHT_ONE - 1);
        const int wy = int(v >> WEIGHT_SHIFT) & (WEIGHT_ONE - 1);
        uint32_t s;
        if (sx >= 0 && sx < src.width - 1 && sy >= 0 && sy < src.height - 1) {
            s = mix(src.row(sy) + sx, src.row(sy + 1) + sx, wx, wy);
        } else {
            const uint32_t top[2] = {src.at(sx, sy), src.at(sx + 1, sy)};
            const uint32_t bottom[2] = {src.at(sx, sy + 1), src.at(sx + 1, sy + 1)};
            s = mix(top, bottom, wx, wy);
        }
        if (s) row[x] = blendOver(s, row[x]);
    }
}

} // namespace

bool AffineBlit::over(cairo_surface_t* target, const Area& area, cairo_surface_t* picture,
                      const cairo_matrix_t& pictureToTarget) {
    if (!usable(target) || !usable(picture)) return false;
    cairo_matrix_t inverse = pictureToTarget;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;
    for (double v : {inverse.xx, inverse.yx, inverse.xy, inverse.yy, inverse.x0, inverse.y0})
        if (!std::isfinite(v)) return false;
    if (std::fabs(inverse.xx) > MAX_STEP || std::fabs(inverse.yx) > MAX_STEP) return false;

    const int x0 = std::max(area.x0, 0), x1 = std::min(area.x1, cairo_image_surface_get_width(target));
    const int y0 = std::max(area.y0, 0), y1 = std::min(area.y1, cairo_image_surface_get_height(target));
    if (x0 >= x1 || y0 >= y1) return true;

    cairo_surface_flush(picture);
    cairo_surface_flush(target);
    const Walk walk{{cairo_image_surface_get_data(picture), cairo_image_surface_get_stride(picture),
                     cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture)},
                    inverse,
                    std::llround(inverse.xx * FIXED_ONE),
                    std::llround(inverse.yx * FIXED_ONE)};
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    // Blocks of the target keep the picture pixels that neighbouring rows
    // share in the cache while the map turns or squeezes the picture.
    const auto layBand = [&](int top, int bottom) {
        for (int by0 = top; by0 < bottom; by0 += BLOCK_HEIGHT)
            for (int bx0 = x0; bx0 < x1; bx0 += BLOCK_WIDTH)
                for (int y = by0; y < std::min(bottom, by0 + BLOCK_HEIGHT); ++y)
                    layRow(walk, reinterpret_cast<uint32_t*>(data + int64_t(y) * stride), y, bx0,
                           std::min(x1, bx0 + BLOCK_WIDTH));
    };
    // Reading the turned picture waits mostly on memory, so a few threads,
    // each on its own rows, lay a screen-size area in a fraction of the time.
    const int blockRows = (y1 - y0 + BLOCK_HEIGHT - 1) / BLOCK_HEIGHT;
    const int64_t pixels = int64_t(x1 - x0) * (y1 - y0);
    RowBands::run(blockRows, RowBands::workersFor(pixels, PIXELS_PER_WORKER, blockRows), [&](int first, int end) {
        layBand(y0 + first * BLOCK_HEIGHT, std::min(y1, y0 + end * BLOCK_HEIGHT));
    });
    cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);
    return true;
}

} // namespace engine
