#include "engine/render/DerivedSurfaceCache.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/Renderer.h"
#include "engine/render/ClearedPicture.h"
#include "engine/render/PictureBudget.h"
#include "engine/render/RowBands.h"
#include "engine/render/ScratchPicture.h"

namespace engine {

namespace {

// Region x, y, width, height and level (SINGLE_COLOUR for the colour).
using Key = std::array<int, 5>;
constexpr int SINGLE_COLOUR = -1;

// Bytes of a picture one thread halves at a time: a picture of a few
// megabytes (a dial drawn from a high-resolution set) is shared out.
constexpr long long BYTES_PER_HALVING_WORKER = 2LL << 20;

// The surfaces derived from one picture; null entries record "none".
struct Copies {
    std::map<Key, cairo_surface_t*> levels;
    // The reduced copies counted in the budget (those made ahead on a worker
    // are entered at their first drawing).
    std::map<Key, PictureBudget::Id> counted;
    // Ink boxes per region; x1 <= x0 for a region with no ink.
    std::map<Key, std::array<int, 4>> ink;
    // A drawing copied: its key, the copy and whether the copy is opaque.
    struct Drawn {
        std::vector<double> key;
        cairo_surface_t* copy;
        bool opaque;
        PictureBudget::Id budgetId;
        std::size_t bytes;
    };
    // Most recent last: the drawings copied, and the keys asked for once.
    std::deque<Drawn> drawn;
    std::deque<std::vector<double>> askedOnce;
    // Of the scratch store (see dropScratch): the surface it is attached to.
    cairo_surface_t* scratchOf = nullptr;
    ~Copies() {
        for (auto& entry : counted) PictureBudget::shared().remove(entry.second);
        for (auto& entry : levels)
            if (entry.second) cairo_surface_destroy(entry.second);
        for (auto& entry : drawn) {
            PictureBudget::shared().remove(entry.budgetId);
            cairo_surface_destroy(entry.copy);
        }
    }
    // Lets go of the least recently drawn copies but the last one while the
    // copies hold more than the picture's share.
    void keepWithinShare() {
        std::size_t held = 0;
        for (const auto& entry : drawn) held += entry.bytes;
        while (drawn.size() > 1 && held > DerivedSurfaceCache::PICTURE_COPY_BYTES) {
            Drawn oldest = drawn.front();
            drawn.pop_front();
            held -= oldest.bytes;
            PictureBudget::shared().remove(oldest.budgetId);
            cairo_surface_destroy(oldest.copy);
        }
    }
    // The budget let a reduced copy go: made again when next asked for.
    void evictedLevel(const Key& key) {
        counted.erase(key);
        auto it = levels.find(key);
        if (it == levels.end()) return;
        if (it->second) cairo_surface_destroy(it->second);
        levels.erase(it);
    }
    // The budget let the copy go.
    void evicted(cairo_surface_t* copy) {
        auto it = std::find_if(drawn.begin(), drawn.end(), [copy](const Drawn& d) { return d.copy == copy; });
        if (it == drawn.end()) return;
        cairo_surface_destroy(it->copy);
        drawn.erase(it);
    }
};

// The keys of the copies made lately, whatever their picture (most recent last).
struct CopiedPlaces {
    std::mutex mutex;
    std::deque<std::vector<double>> keys;
};

CopiedPlaces& copiedPlaces() {
    static CopiedPlaces places;
    return places;
}

bool regionInside(cairo_surface_t* surface, int x, int y, int width, int height) {
    return surface && width > 0 && height > 0 && x >= 0 && y >= 0 &&
           x + width <= cairo_image_surface_get_width(surface) && y + height <= cairo_image_surface_get_height(surface);
}

const cairo_user_data_key_t COPIES_KEY{};
// What a direct drawing derived, attached under a key of its own.
const cairo_user_data_key_t SCRATCH_KEY{};

// The surfaces holding scratch copies.
struct ScratchHolders {
    std::mutex mutex;
    std::vector<cairo_surface_t*> surfaces;
};

ScratchHolders& scratchHolders() {
    static ScratchHolders holders;
    return holders;
}

void destroyCopies(void* data) {
    auto* copies = static_cast<Copies*>(data);
    if (copies->scratchOf) {
        ScratchHolders& holders = scratchHolders();
        std::lock_guard<std::mutex> lock(holders.mutex);
        auto& all = holders.surfaces;
        all.erase(std::remove(all.begin(), all.end(), copies->scratchOf), all.end());
    }
    delete copies;
}

// The copies stored with the surface, or while drawing directly the scratch ones.
Copies* copiesOf(cairo_surface_t* surface, bool create) {
    const bool scratch = Renderer::drawsDirectly();
    const cairo_user_data_key_t* key = scratch ? &SCRATCH_KEY : &COPIES_KEY;
    auto* copies = static_cast<Copies*>(cairo_surface_get_user_data(surface, key));
    if (copies || !create) return copies;
    copies = new Copies();
    if (scratch) copies->scratchOf = surface;
    if (cairo_surface_set_user_data(surface, key, copies, destroyCopies) != CAIRO_STATUS_SUCCESS) {
        delete copies;
        return nullptr;
    }
    if (scratch) {
        ScratchHolders& holders = scratchHolders();
        std::lock_guard<std::mutex> lock(holders.mutex);
        holders.surfaces.push_back(surface);
    }
    return copies;
}

// Halves the first `blocks` whole 2 x 2 blocks of a pair of rows into `out`
// as the per-pixel loop does (each channel's four values plus 2, over 4),
// four blocks at a time in 16-bit lanes; returns how many it did.
int halveBlocks(const uint32_t* top, const uint32_t* bottom, uint32_t* out, int blocks) {
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    // Two rows of four pixels: each pixel's column sum, per channel.
    const auto columnSums = [&](__m128i t, __m128i b, __m128i& low, __m128i& high) {
        low = _mm_add_epi16(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));
        high = _mm_add_epi16(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));
    };
    // Pixels 0 .. 3 as column sums (two per register): blocks 0 and 1, rounded.
    const auto blockMeans = [&](__m128i p01, __m128i p23) {
        const __m128i sums = _mm_add_epi16(_mm_unpacklo_epi64(p01, p23), _mm_unpackhi_epi64(p01, p23));
        return _mm_srli_epi16(_mm_add_epi16(sums, two), 2);
    };
    for (; i + 4 <= blocks; i += 4) {
        __m128i s0, s1, s2, s3;
        columnSums(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 2 * i)),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 2 * i)), s0, s1);
        columnSums(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 2 * i + 4)),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 2 * i + 4)), s2, s3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(blockMeans(s0, s1), blockMeans(s2, s3)));
    }
#else
    (void)top, (void)bottom, (void)out, (void)blocks;
#endif
    return i;
}

} // namespace

cairo_surface_t* DerivedSurfaceCache::halve(cairo_surface_t* surface, int x, int y, int width, int height) {
    if (!regionInside(surface, x, y, width, height)) return nullptr;
    const int w = (width + 1) / 2, h = (height + 1) / 2;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(out);
        return nullptr;
    }
    cairo_surface_flush(surface);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    const int srcStride = cairo_image_surface_get_stride(surface);
    unsigned char* dst = cairo_image_surface_get_data(out);
    const int dstStride = cairo_image_surface_get_stride(out);
    // A large picture's rows are shared out: the work waits mostly on
    // reading the picture and on the first touches of the copy's pages.
    const int workers = RowBands::workersFor((long long)srcStride * height, BYTES_PER_HALVING_WORKER, h);
    RowBands::run(h, workers, [&](int first, int end) {
        for (int j = first; j < end; ++j) {
            const int y0 = y + 2 * j, y1 = y + std::min(2 * j + 1, height - 1);
            auto* top = reinterpret_cast<const uint32_t*>(src + std::size_t(y0) * srcStride) + x;
            auto* bottom = reinterpret_cast<const uint32_t*>(src + std::size_t(y1) * srcStride) + x;
            auto* row = reinterpret_cast<uint32_t*>(dst + std::size_t(j) * dstStride);
            for (int i = halveBlocks(top, bottom, row, width / 2); i < w; ++i) {
                const int x0 = 2 * i, x1 = std::min(2 * i + 1, width - 1);
                const uint32_t p[4] = {top[x0], top[x1], bottom[x0], bottom[x1]};
                // Two channels at a time in 16-bit lanes (four sums of 8 bits fit).
                uint32_t even = 0x00020002u, odd = 0x00020002u;
                for (uint32_t v : p) {
                    even += v & 0x00FF00FFu;
                    odd += (v >> 8) & 0x00FF00FFu;
                }
                row[i] = ((even >> 2) & 0x00FF00FFu) | (((odd >> 2) & 0x00FF00FFu) << 8);
            }
        }
    });
    cairo_surface_mark_dirty(out);
    return out;
}

namespace {

// The region's reduced copy at the level (made from the one above it); the
// drawing thread counts it in the budget (`count`), a worker making copies
// ahead does not.
cairo_surface_t* reducedCopy(cairo_surface_t* surface, int x, int y, int width, int height, int level, bool count) {
    if (!surface || level < 0) return nullptr;
    if (level == 0) return surface;
    Copies* copies = copiesOf(surface, true);
    if (!copies) return nullptr;
    count = count && !Renderer::drawsDirectly();
    const Key key{x, y, width, height, level};
    cairo_surface_t* copy = nullptr;
    auto found = copies->levels.find(key);
    if (found != copies->levels.end()) {
        copy = found->second;
    } else {
        if (level == 1) {
            copy = DerivedSurfaceCache::halve(surface, x, y, width, height);
        } else if (cairo_surface_t* larger = reducedCopy(surface, x, y, width, height, level - 1, count)) {
            copy = DerivedSurfaceCache::halve(larger, 0, 0, cairo_image_surface_get_width(larger),
                                              cairo_image_surface_get_height(larger));
        }
        if (copy) copies->levels.emplace(key, copy);
    }
    if (!copy || !count) return copy;
    // Entered on the drawing thread, and let go there: the copies made ahead
    // too, the one asked for last (it stays this frame); others may go.
    const auto enter = [copies](const Key& at, cairo_surface_t* level) {
        const std::size_t bytes =
            std::size_t(cairo_image_surface_get_stride(level)) * std::size_t(cairo_image_surface_get_height(level));
        copies->counted[at] = PictureBudget::shared().add(
            bytes, [copies, at] { copies->evictedLevel(at); }, PictureBudget::Kind::REDUCED);
    };
    std::vector<std::pair<Key, cairo_surface_t*>> ahead;
    for (const auto& entry : copies->levels)
        if (entry.first[4] > 0 && entry.second && entry.first != key && !copies->counted.count(entry.first))
            ahead.push_back(entry);
    for (const auto& entry : ahead) enter(entry.first, entry.second);
    auto entered = copies->counted.find(key);
    if (entered != copies->counted.end())
        PictureBudget::shared().drawn(entered->second);
    else
        enter(key, copy);
    return copy;
}

} // namespace

cairo_surface_t* DerivedSurfaceCache::reduced(cairo_surface_t* surface, int x, int y, int width, int height,
                                              int level) {
    return reducedCopy(surface, x, y, width, height, level, true);
}

void DerivedSurfaceCache::reduceAhead(cairo_surface_t* surface, int smallest) {
    if (!surface || Renderer::drawsDirectly()) return;
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    for (int level = 1; std::min(w, h) >> level >= std::max(smallest, 1); ++level)
        if (!reducedCopy(surface, 0, 0, w, h, level, false)) return;
}

cairo_surface_t* DerivedSurfaceCache::existingReduced(cairo_surface_t* surface, int x, int y, int width, int height,
                                                      int level) {
    Copies* copies = surface ? copiesOf(surface, false) : nullptr;
    if (!copies) return nullptr;
    const auto found = copies->levels.find(Key{x, y, width, height, level});
    return found != copies->levels.end() ? found->second : nullptr;
}

cairo_surface_t* DerivedSurfaceCache::singleColour(cairo_surface_t* surface, int x, int y, int width, int height) {
    if (!regionInside(surface, x, y, width, height)) return nullptr;
    Copies* copies = copiesOf(surface, true);
    if (!copies) return nullptr;
    const Key key{x, y, width, height, SINGLE_COLOUR};
    auto found = copies->levels.find(key);
    if (found != copies->levels.end()) return found->second;
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint32_t first = reinterpret_cast<const uint32_t*>(data + std::size_t(y) * stride)[x];
    bool single = true;
    for (int j = 0; single && j < height; ++j) {
        auto* row = reinterpret_cast<const uint32_t*>(data + std::size_t(y + j) * stride) + x;
        for (int i = 0; i < width; ++i)
            if (row[i] != first) {
                single = false;
                break;
            }
    }
    cairo_surface_t* colour = nullptr;
    if (single) {
        colour = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        if (cairo_surface_status(colour) == CAIRO_STATUS_SUCCESS) {
            cairo_surface_flush(colour);
            *reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(colour)) = first;
            cairo_surface_mark_dirty(colour);
        } else {
            cairo_surface_destroy(colour);
            colour = nullptr;
        }
    }
    copies->levels.emplace(key, colour);
    return colour;
}

bool DerivedSurfaceCache::inkBounds(cairo_surface_t* surface, int x, int y, int width, int height, int box[4]) {
    if (!regionInside(surface, x, y, width, height)) return false;
    Copies* copies = copiesOf(surface, true);
    const Key key{x, y, width, height, 0};
    if (copies) {
        auto found = copies->ink.find(key);
        if (found != copies->ink.end()) {
            std::copy(found->second.begin(), found->second.end(), box);
            return box[2] > box[0];
        }
    }
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Premultiplied ARGB32: a clear pixel is 0 in every channel.
    int x0 = x + width, y0 = y + height, x1 = x, y1 = y;
    for (int j = y; j < y + height; ++j) {
        auto* row = reinterpret_cast<const uint32_t*>(data + std::size_t(j) * stride);
        // Clear runs are skipped a block at a time (the or of a block vectorises).
        constexpr int BLOCK = 16;
        auto clearBlock = [row](int from) {
            uint32_t any = 0;
            for (int k = 0; k < BLOCK; ++k) any |= row[from + k];
            return any == 0;
        };
        int i = x;
        while (i + BLOCK <= x + width && clearBlock(i)) i += BLOCK;
        while (i < x + width && row[i] == 0) ++i;
        if (i == x + width) continue;
        int last = x + width - 1;
        while (last + 1 - BLOCK > i && clearBlock(last + 1 - BLOCK)) last -= BLOCK;
        while (row[last] == 0) --last;
        x0 = std::min(x0, i);
        x1 = std::max(x1, last + 1);
        y0 = std::min(y0, j);
        y1 = j + 1;
    }
    const std::array<int, 4> found = x1 > x0 ? std::array<int, 4>{x0, y0, x1, y1} : std::array<int, 4>{0, 0, 0, 0};
    if (copies) copies->ink.emplace(key, found);
    std::copy(found.begin(), found.end(), box);
    return found[2] > found[0];
}

bool DerivedSurfaceCache::isOpaque(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        // A row's pixels and-ed together (which vectorises): full alpha only
        // when every pixel has it.
        const auto* row = reinterpret_cast<const uint32_t*>(data + std::size_t(y) * stride);
        uint32_t all = 0xFFFFFFFFu;
        for (int x = 0; x < w; ++x) all &= row[x];
        if ((all >> 24) != 0xFF) return false;
    }
    return true;
}

cairo_surface_t* DerivedSurfaceCache::painted(int width, int height, const std::function<void(cairo_t*)>& draw,
                                              bool forOneFrame) {
    cairo_surface_t* copy = forOneFrame ? ScratchPicture::create(width, height) : ClearedPicture::create(width, height);
    if (!copy) return nullptr;
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    cairo_t* cr = cairo_create(copy);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    return copy;
}

cairo_surface_t* DerivedSurfaceCache::drawn(cairo_surface_t* surface, const std::vector<double>& key, int width,
                                            int height, const std::function<void(cairo_t*)>& draw, bool* opaque) {
    if (!surface || width < 1 || height < 1 || Renderer::drawsDirectly()) {
        if (opaque) *opaque = false;
        return nullptr;
    }
    if (cairo_surface_t* copy = existingCopy(surface, key, opaque)) return copy;
    Copies* copies = copiesOf(surface, true);
    if (!copies) return nullptr;
    auto& drawn = copies->drawn;
    CopiedPlaces& places = copiedPlaces();
    auto& asked = copies->askedOnce;
    auto seen = std::find(asked.begin(), asked.end(), key);
    if (seen == asked.end()) {
        std::lock_guard<std::mutex> lock(places.mutex);
        if (std::find(places.keys.begin(), places.keys.end(), key) == places.keys.end()) {
            if (asked.size() >= KEYS_REMEMBERED) asked.pop_front();
            asked.push_back(key);
            return nullptr;
        }
    } else {
        asked.erase(seen);
    }
    cairo_surface_t* copy = painted(width, height, draw);
    if (!copy) return nullptr; // a failed draw: never stored
    {
        std::lock_guard<std::mutex> lock(places.mutex);
        auto place = std::find(places.keys.begin(), places.keys.end(), key);
        if (place != places.keys.end()) places.keys.erase(place);
        if (places.keys.size() >= KEYS_REMEMBERED) places.keys.pop_front();
        places.keys.push_back(key);
    }
    const bool full = isOpaque(copy);
    const std::size_t bytes = std::size_t(cairo_image_surface_get_stride(copy)) * std::size_t(height);
    drawn.push_back({key, copy, full, 0, bytes});
    copies->keepWithinShare();
    // Entered last, the new copy stays; others may go (this picture's too).
    const PictureBudget::Id id = PictureBudget::shared().add(bytes, [copies, copy] { copies->evicted(copy); });
    for (auto& entry : drawn)
        if (entry.copy == copy) entry.budgetId = id;
    if (opaque) *opaque = full;
    return copy;
}

cairo_surface_t* DerivedSurfaceCache::existingCopy(cairo_surface_t* surface, const std::vector<double>& key,
                                                   bool* opaque) {
    if (opaque) *opaque = false;
    Copies* copies = surface && !Renderer::drawsDirectly() ? copiesOf(surface, false) : nullptr;
    if (!copies) return nullptr;
    auto& drawn = copies->drawn;
    for (auto it = drawn.begin(); it != drawn.end(); ++it) {
        if (it->key != key) continue;
        auto entry = *it;
        drawn.erase(it);
        drawn.push_back(entry);
        PictureBudget::shared().drawn(entry.budgetId);
        if (opaque) *opaque = entry.opaque;
        return entry.copy;
    }
    return nullptr;
}

void DerivedSurfaceCache::forget(cairo_surface_t* surface) {
    if (!surface) return;
    for (const cairo_user_data_key_t* key : {&COPIES_KEY, &SCRATCH_KEY})
        if (cairo_surface_get_user_data(surface, key)) cairo_surface_set_user_data(surface, key, nullptr, nullptr);
}

void DerivedSurfaceCache::dropScratch() {
    std::vector<cairo_surface_t*> surfaces;
    {
        ScratchHolders& holders = scratchHolders();
        std::lock_guard<std::mutex> lock(holders.mutex);
        surfaces.swap(holders.surfaces);
    }
    for (cairo_surface_t* surface : surfaces) cairo_surface_set_user_data(surface, &SCRATCH_KEY, nullptr, nullptr);
}

} // namespace engine
