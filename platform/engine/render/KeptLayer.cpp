#include "engine/render/KeptLayer.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "engine/Renderer.h"
#include "engine/render/ClearedPicture.h"
#include "engine/render/DerivedSurfaceCache.h"

namespace engine {

namespace {

bool same(const AffineTransform& a, const AffineTransform& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

bool same(const Rect& a, const Rect& b) { return a.origin == b.origin && a.size == b.size; }

Rect unionOf(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
    const float x1 = std::max(a.getMaxX(), b.getMaxX()), y1 = std::max(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

float areaOf(const Rect& r) { return std::max(0.0f, r.size.width) * std::max(0.0f, r.size.height); }

// Whether every pixel of the rectangle (whole pixels inside the surface) has full alpha.
bool opaqueRegion(cairo_surface_t* surface, int x0, int y0, int x1, int y1) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = y0; y < y1; ++y) {
        // A row's pixels and-ed together (which vectorises): full alpha only
        // when every pixel has it.
        const auto* row = reinterpret_cast<const uint32_t*>(data + std::size_t(y) * stride);
        uint32_t all = 0xFFFFFFFFu;
        for (int x = x0; x < x1; ++x) all &= row[x];
        if ((all >> 24) != 0xFF) return false;
    }
    return true;
}

// The pictures sliding layers let go, kept for the next ones of their size
// that come into view (a new picture's memory costs a page fault for every
// few rows first touched, and giving it back an unmapping), while any layer
// slides: a list that gains rows on one side while they leave on the other
// (ten a frame) paints the new ones into the pictures of those gone. At most
// KeptLayer::SPARE_BYTES; the oldest go first.
struct Spare {
    std::vector<cairo_surface_t*> surfaces; // the oldest first
    std::size_t bytes = 0;
    int sliding = 0; // layers whose picture is drawMoved()'s
    static std::size_t bytesOf(cairo_surface_t* s) {
        return std::size_t(cairo_image_surface_get_stride(s)) * std::size_t(cairo_image_surface_get_height(s));
    }
    void put(cairo_surface_t* s) {
        const std::size_t size = bytesOf(s);
        if (size > KeptLayer::SPARE_BYTES) {
            cairo_surface_destroy(s);
            return;
        }
        while (!surfaces.empty() && bytes + size > KeptLayer::SPARE_BYTES) {
            bytes -= bytesOf(surfaces.front());
            cairo_surface_destroy(surfaces.front());
            surfaces.erase(surfaces.begin());
        }
        surfaces.push_back(s);
        bytes += size;
    }
    cairo_surface_t* take(int width, int height) {
        // The most recent of the size: its memory is the likeliest still in cache.
        for (auto it = surfaces.rbegin(); it != surfaces.rend(); ++it) {
            cairo_surface_t* s = *it;
            if (cairo_image_surface_get_width(s) != width || cairo_image_surface_get_height(s) != height) continue;
            bytes -= bytesOf(s);
            surfaces.erase(std::next(it).base());
            return s;
        }
        return nullptr;
    }
    void leave() {
        if (--sliding > 0) return;
        for (cairo_surface_t* s : surfaces) cairo_surface_destroy(s);
        surfaces.clear();
        bytes = 0;
    }
};

Spare& spare() {
    static Spare s;
    return s;
}

} // namespace

std::size_t KeptLayer::spareBytes() { return spare().bytes; }

KeptLayer::KeptLayer()
    : id_([] {
          static unsigned long layers = 0;
          return ++layers;
      }()) {}

KeptLayer::~KeptLayer() {
    release();
    setMoved(false);
}

void KeptLayer::setMoved(bool moved) {
    if (moved == moved_) return;
    moved_ = moved;
    if (moved)
        ++spare().sliding;
    else
        spare().leave();
}

void KeptLayer::place(int x0, int y0, int x1, int y1, const AffineTransform& mapping, bool moved) {
    setMoved(moved);
    x_ = x0;
    y_ = y0;
    width_ = x1 - x0;
    height_ = y1 - y0;
    mapping_ = mapping;
}

void KeptLayer::enterBudget() {
    PictureBudget& budget = PictureBudget::shared();
    budget.remove(budgetId_);
    const std::size_t bytes =
        std::size_t(cairo_image_surface_get_stride(surface_)) * std::size_t(cairo_image_surface_get_height(surface_));
    budgetId_ = budget.add(
        bytes, [this] { evicted(); }, PictureBudget::Kind::KEPT);
}

void KeptLayer::evicted() {
    // Never while painted into or drawn this frame (pinned): the next draw paints anew.
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    valid_ = false;
    notePainted(nullptr);
}

void KeptLayer::notePainted(const Box* box) {
    ++version_;
    if (!box) {
        paints_.clear();
        rememberedFrom_ = version_;
        return;
    }
    if (paints_.size() == MAX_REMEMBERED_PAINTS) {
        rememberedFrom_ = paints_.front().version;
        paints_.erase(paints_.begin());
    }
    paints_.push_back(Paint{version_, *box});
}

bool KeptLayer::paintedSince(unsigned long version, std::vector<std::array<int, 4>>& boxes) const {
    boxes.clear();
    if (version > version_ || version < rememberedFrom_) return false;
    for (const Paint& p : paints_)
        if (p.version > version) boxes.push_back({p.box.x0, p.box.y0, p.box.x1, p.box.y1});
    return true;
}

void KeptLayer::release() {
    // First: an eviction in flight on another thread ends before.
    PictureBudget::shared().remove(budgetId_);
    budgetId_ = 0;
    if (surface_ && moved_ && cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS)
        spare().put(surface_);
    else if (surface_)
        cairo_surface_destroy(surface_);
    surface_ = nullptr;
    valid_ = false;
    notePainted(nullptr);
}

void KeptLayer::invalidate(const Rect& ownRect) {
    // A few rectangles at most; one that a neighbour's union covers without
    // growing the area to repaint joins it.
    constexpr std::size_t MAX_RECTS = 8;
    Rect joined = ownRect;
    for (std::size_t i = 0; i < dirtyRects_.size();) {
        const Rect both = unionOf(dirtyRects_[i], joined);
        if (areaOf(both) <= areaOf(dirtyRects_[i]) + areaOf(joined)) {
            joined = both;
            dirtyRects_.erase(dirtyRects_.begin() + std::ptrdiff_t(i));
            i = 0;
        } else {
            ++i;
        }
    }
    dirtyRects_.push_back(joined);
    if (dirtyRects_.size() > MAX_RECTS) {
        Rect all = dirtyRects_.front();
        for (const Rect& r : dirtyRects_) all = unionOf(all, r);
        dirtyRects_.assign(1, all);
    }
}

void KeptLayer::dirtyBoxes(const RenderContext& ctx, const AffineTransform& nodeToTarget, std::vector<Box>& boxes,
                           const Box* within) const {
    Box limit{x_, y_, x_ + width_, y_ + height_};
    if (within) limit = limit.overlap(*within);
    for (const Rect& dirty : dirtyRects_) {
        const Rect box = ctx.pixelBounds(nodeToTarget, dirty);
        const Box b{std::max(limit.x0, static_cast<int>(std::floor(box.getMinX()))),
                    std::max(limit.y0, static_cast<int>(std::floor(box.getMinY()))),
                    std::min(limit.x1, static_cast<int>(std::ceil(box.getMaxX()))),
                    std::min(limit.y1, static_cast<int>(std::ceil(box.getMaxY())))};
        if (b.x1 > b.x0 && b.y1 > b.y0) boxes.push_back(b);
    }
}

void KeptLayer::paintBoxes(std::vector<Box>& boxes, const AffineTransform& shifted,
                           const std::function<void(RenderContext&)>& paint) {
    // Each box is painted on its own, under a clip of it alone (see
    // RenderContext::joinOverlapping): so its pixels come out as a paint of
    // the whole picture draws them.
    std::vector<std::array<int, 4>> joined;
    for (const Box& b : boxes) joined.push_back({b.x0, b.y0, b.x1, b.y1});
    RenderContext::joinOverlapping(joined, RenderContext::MAX_BOX_PAINTS);
    boxes.clear();
    for (const auto& j : joined) boxes.push_back(Box{j[0], j[1], j[2], j[3]});
    if (boxes.empty()) return;
    const PictureBudget::Pin pin(PictureBudget::shared(), budgetId_);
    // Cleared row by row: only the boxes' pixels are touched.
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (const Box& b : boxes)
        for (int y = b.y0; y < b.y1; ++y)
            std::memset(data + std::size_t(y - y_) * stride + std::size_t(b.x0 - x_) * 4, 0,
                        std::size_t(b.x1 - b.x0) * 4);
    cairo_surface_mark_dirty(surface_);
    {
        RenderContext layer(surface_, shifted);
        cairo_t* cr = layer.getCairo();
        for (const Box& b : boxes) {
            const Rect pixels(float(b.x0 - x_), float(b.y0 - y_), float(b.x1 - b.x0), float(b.y1 - b.y0));
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_rectangle(cr, pixels.origin.x, pixels.origin.y, pixels.size.width, pixels.size.height);
            cairo_clip(cr);
            layer.setVisibleArea(pixels);
            paint(layer);
            cairo_restore(cr);
        }
    }
    cairo_surface_mark_dirty(surface_);
    for (const Box& b : boxes) notePainted(&b);
}

bool KeptLayer::Place::operator==(const Place& o) const {
    return same(mapping, o.mapping) && same(area, o.area) && x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
}

bool KeptLayer::drawMoved(RenderContext& ctx, const AffineTransform& nodeToTarget, const Rect& ownRect, int dx, int dy,
                          const std::function<void(RenderContext&)>& paint) {
    copied_ = false;
    if (Renderer::drawsDirectly()) return false;
    if (ctx.isDegenerate(nodeToTarget)) return true; // covers no pixel
    if (surface_ && cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) release();
    // The whole box, wherever the visible area stands.
    const Rect box = ctx.pixelBounds(nodeToTarget, ownRect);
    // Far off (or not finite), its pixels would not fit in whole numbers.
    constexpr float FAR = 1e8f;
    if (!(box.size.width > 0 && box.size.height > 0) || box.size.width > MAX_MOVED_SIDE ||
        box.size.height > MAX_MOVED_SIDE || !(std::fabs(box.origin.x) < FAR && std::fabs(box.origin.y) < FAR))
        return false;
    const int x0 = static_cast<int>(std::floor(box.getMinX())), y0 = static_cast<int>(std::floor(box.getMinY()));
    const int x1 = static_cast<int>(std::ceil(box.getMaxX())), y1 = static_cast<int>(std::ceil(box.getMaxY()));
    // What shows now: the visible area, moved back by the offset, within the box.
    const Rect& area = ctx.getVisibleArea();
    const Box seen{std::max(x0, static_cast<int>(std::floor(area.getMinX())) - dx),
                   std::max(y0, static_cast<int>(std::floor(area.getMinY())) - dy),
                   std::min(x1, static_cast<int>(std::ceil(area.getMaxX())) - dx),
                   std::min(y1, static_cast<int>(std::ceil(area.getMaxY())) - dy)};
    if (seen.x1 <= seen.x0 || seen.y1 <= seen.y0) {
        release(); // out of sight: a slide brings it back strip by strip
        dirtyRects_.clear();
        return true;
    }
    const AffineTransform mapping = ctx.unitToPixel().concat(nodeToTarget);
    const bool kept = valid_ && surface_ && moved_ && same(mapping, mapping_) && x0 == x_ && y0 == y_ &&
                      x1 - x0 == width_ && y1 - y0 == height_;
    if (!kept) {
        if (!surface_ || x1 - x0 != width_ || y1 - y0 != height_) {
            release();
            surface_ = spare().take(x1 - x0, y1 - y0); // only painted boxes are ever laid: no clear needed
            if (!surface_) surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0);
            if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
                release();
                return false;
            }
            enterBudget();
        }
        place(x0, y0, x1, y1, mapping, true);
        notePainted(nullptr);
        painted_ = Box{x0, y0, x0, y0};
        opaqueBox_ = Box{x0, y0, x1, y1};
        dirtyRects_.clear();
        valid_ = true;
    }
    const AffineTransform shifted = AffineTransform{1, 0, 0, 1, -float(x0), -float(y0)}.concat(ctx.unitToPixel());
    // The changed pixels of what was painted, and what comes into view.
    std::vector<Box> boxes;
    const bool none = painted_.x1 <= painted_.x0 || painted_.y1 <= painted_.y0;
    if (!none) dirtyBoxes(ctx, nodeToTarget, boxes, &painted_);
    dirtyRects_.clear();
    const Box grown = none ? seen
                           : Box{std::min(painted_.x0, seen.x0), std::min(painted_.y0, seen.y0),
                                 std::max(painted_.x1, seen.x1), std::max(painted_.y1, seen.y1)};
    if (none) {
        boxes.push_back(grown);
    } else {
        // The bands of the grown box around what was painted.
        if (grown.y0 < painted_.y0) boxes.push_back(Box{grown.x0, grown.y0, grown.x1, painted_.y0});
        if (grown.y1 > painted_.y1) boxes.push_back(Box{grown.x0, painted_.y1, grown.x1, grown.y1});
        if (grown.x0 < painted_.x0) boxes.push_back(Box{grown.x0, painted_.y0, painted_.x0, painted_.y1});
        if (grown.x1 > painted_.x1) boxes.push_back(Box{painted_.x1, painted_.y0, grown.x1, painted_.y1});
    }
    copied_ = boxes.empty();
    PictureBudget::shared().drawn(budgetId_);
    paintBoxes(boxes, shifted, paint);
    for (const Box& b : boxes) {
        narrowOpaque(b);
        Renderer::noteRepaint(ctx, b.x0 + dx, b.y0 + dy, b.x1 + dx, b.y1 + dy);
    }
    painted_ = grown;
    layMoved(ctx, seen, dx, dy);
    return true;
}

void KeptLayer::narrowOpaque(const Box& painted) {
    Box& o = opaqueBox_;
    Box q = o.overlap(painted);
    if (q.empty()) return;
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    auto at = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(data + std::size_t(y - y_) * stride)[x - x_] >> 24;
    };
    // Whether the line of q through (x, y), along x or along y, holds no opaque pixel.
    auto lineClear = [&](int x, int y, bool alongX) {
        for (int i = alongX ? q.x0 : q.y0, end = alongX ? q.x1 : q.y1; i < end; ++i)
            if (at(alongX ? i : x, alongX ? y : i) == 0xFF) return false;
        return true;
    };
    auto rowClear = [&](int y) { return lineClear(0, y, true); };
    auto columnClear = [&](int x) { return lineClear(x, 0, false); };
    // Peels the margin lines with no opaque pixel; only the opaque box's own
    // edges may move (a line inside it would split it).
    for (bool peeled = true; peeled;) {
        peeled = false;
        if (q.y1 > q.y0 && q.y0 == o.y0 && rowClear(q.y0)) {
            o.y0 = ++q.y0;
            peeled = true;
        }
        if (q.y1 > q.y0 && q.y1 == o.y1 && rowClear(q.y1 - 1)) {
            o.y1 = --q.y1;
            peeled = true;
        }
        if (q.y1 > q.y0 && q.x1 > q.x0 && q.x0 == o.x0 && columnClear(q.x0)) {
            o.x0 = ++q.x0;
            peeled = true;
        }
        if (q.y1 > q.y0 && q.x1 > q.x0 && q.x1 == o.x1 && columnClear(q.x1 - 1)) {
            o.x1 = --q.x1;
            peeled = true;
        }
    }
    if (q.empty()) return;
    if (!opaqueRegion(surface_, q.x0 - x_, q.y0 - y_, q.x1 - x_, q.y1 - y_)) o = Box{0, 0, 0, 0};
}

void KeptLayer::layMoved(RenderContext& ctx, const Box& seen, int dx, int dy) const {
    const Box in = opaqueBox_.overlap(seen);
    const bool opaque = !in.empty();
    // What the opaque part covers needs no clear beneath.
    if (opaque) ctx.flushClearAround(in.x0 + dx, in.y0 + dy, in.x1 + dx, in.y1 + dy);
    cairo_t* cr = ctx.getCairo();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, surface_, x_ + dx, y_ + dy);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (!opaque) {
        cairo_rectangle(cr, seen.x0 + dx, seen.y0 + dy, seen.x1 - seen.x0, seen.y1 - seen.y0);
        cairo_fill(cr);
        cairo_restore(cr);
        return;
    }
    // The bands around the opaque part blend; the opaque part is copied.
    auto band = [&](int x0, int y0, int x1, int y1) {
        if (x1 > x0 && y1 > y0) cairo_rectangle(cr, x0 + dx, y0 + dy, x1 - x0, y1 - y0);
    };
    band(seen.x0, seen.y0, seen.x1, in.y0);
    band(seen.x0, in.y1, seen.x1, seen.y1);
    band(seen.x0, in.y0, in.x0, in.y1);
    band(in.x1, in.y0, seen.x1, in.y1);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, in.x0 + dx, in.y0 + dy, in.x1 - in.x0, in.y1 - in.y0);
    cairo_fill(cr);
    cairo_restore(cr);
}

KeptLayer::Prepared KeptLayer::prepare(RenderContext& ctx, const AffineTransform& nodeToTarget, const Rect& ownRect,
                                       const std::function<void(RenderContext&)>& paint, int rows) {
    if (ctx.isDegenerate(nodeToTarget)) return Prepared::NONE; // covers no pixel
    // A picture that a failed draw left in cairo's error state is never reused.
    if (surface_ && cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) release();
    // The whole pixels the layer can change: its box inside the visible area.
    const Rect box = ctx.pixelBounds(nodeToTarget, ownRect);
    const Rect& area = ctx.getVisibleArea();
    const int x0 = static_cast<int>(std::floor(std::max(box.getMinX(), area.getMinX())));
    const int y0 = static_cast<int>(std::floor(std::max(box.getMinY(), area.getMinY())));
    const int x1 = static_cast<int>(std::ceil(std::min(box.getMaxX(), area.getMaxX())));
    const int y1 = static_cast<int>(std::ceil(std::min(box.getMaxY(), area.getMaxY())));
    if (x1 <= x0 || y1 <= y0) return Prepared::NONE;
    const AffineTransform mapping = ctx.unitToPixel().concat(nodeToTarget);
    const bool kept = valid_ && surface_ && !moved_ && same(mapping, mapping_) && same(area, area_) && x0 == x_ &&
                      y0 == y_ && x1 - x0 == width_ && y1 - y0 == height_;
    // Placed anew draw after draw (a layer scrolled or zoomed frame after
    // frame): each picture would be painted whole and laid once, so the
    // layer is drawn directly until it stays, then painted whole again.
    const Place here{mapping, area, x0, y0, x1, y1};
    const bool placedAnew = drawn_ && !(here == lastPlace_);
    const bool direct = placedAnew && placedAnewLast_;
    drawn_ = true;
    lastPlace_ = here;
    placedAnewLast_ = placedAnew;
    if (direct) {
        valid_ = false;
        dirtyRects_.clear();
        return Prepared::DIRECT;
    }
    const AffineTransform shifted = AffineTransform{1, 0, 0, 1, -float(x0), -float(y0)}.concat(ctx.unitToPixel());
    if (!kept) {
        bool fresh = false;
        if (!surface_ || x1 - x0 != width_ || y1 - y0 != height_) {
            release();
            surface_ = ClearedPicture::create(x1 - x0, y1 - y0);
            fresh = true;
            if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
                release();
                dirtyRects_.clear();
                return Prepared::DIRECT; // no picture
            }
            enterBudget();
        }
        place(x0, y0, x1, y1, mapping, false);
        area_ = area;
        dirtyRects_.clear();
        valid_ = true;
        if (rows > 0 && rows < y1 - y0) {
            // Painted in bands from the top: the rows below stay to paint.
            if (!fresh) {
                cairo_surface_flush(surface_);
                std::memset(cairo_image_surface_get_data(surface_), 0,
                            std::size_t(cairo_image_surface_get_stride(surface_)) * std::size_t(height_));
                cairo_surface_mark_dirty(surface_);
            }
            notePainted(nullptr);
            unpaintedFrom_ = y0;
            opaque_ = false;
        } else {
            {
                const PictureBudget::Pin pin(PictureBudget::shared(), budgetId_);
                RenderContext layer(surface_, shifted);
                if (!fresh) layer.clear(Color4F(0, 0, 0, 0));
                layer.setVisibleArea(Rect(area.origin.x - x0, area.origin.y - y0, area.size.width, area.size.height));
                paint(layer);
            }
            cairo_surface_mark_dirty(surface_);
            notePainted(nullptr);
            unpaintedFrom_ = y1;
            opaque_ = DerivedSurfaceCache::isOpaque(surface_);
            Renderer::noteRepaint(ctx, x0, y0, x1, y1);
            PictureBudget::shared().drawn(budgetId_);
            return Prepared::PAINTED;
        }
    }
    // Only the whole pixels the changed rectangles reach (and the next rows
    // of a picture painted in bands), clipped, so they come out as a full
    // paint would draw them.
    std::vector<Box> boxes;
    dirtyBoxes(ctx, nodeToTarget, boxes, nullptr);
    dirtyRects_.clear();
    const bool banded = unpaintedFrom_ < y1;
    if (banded) {
        const int until = rows > 0 ? std::min(y1, unpaintedFrom_ + rows) : y1;
        boxes.push_back(Box{x0, unpaintedFrom_, x1, until});
        unpaintedFrom_ = until;
    }
    PictureBudget::shared().drawn(budgetId_);
    copied_ = true;
    if (boxes.empty()) return Prepared::KEPT;
    paintBoxes(boxes, shifted, paint);
    if (banded && unpaintedFrom_ >= y1) {
        opaque_ = DerivedSurfaceCache::isOpaque(surface_);
    } else {
        // Only the repainted pixels can have turned translucent (a picture
        // that was not opaque throughout is laid over with blending anyway).
        for (const Box& b : boxes)
            if (opaque_) opaque_ = opaqueRegion(surface_, b.x0 - x0, b.y0 - y0, b.x1 - x0, b.y1 - y0);
    }
    for (const Box& b : boxes) Renderer::noteRepaint(ctx, b.x0, b.y0, b.x1, b.y1);
    return Prepared::PAINTED;
}

KeptLayer::Picture KeptLayer::picture() const {
    if (!surface_ || moved_ || !valid_ || unpaintedFrom_ < y_ + height_) return Picture{};
    return Picture{surface_, x_, y_, id_, version_};
}

void KeptLayer::draw(RenderContext& ctx, const AffineTransform& nodeToTarget, const Rect& ownRect,
                     const std::function<void(RenderContext&)>& paint) {
    copied_ = false;
    if (Renderer::drawsDirectly()) {
        paint(ctx);
        return;
    }
    switch (prepare(ctx, nodeToTarget, ownRect, paint, 0)) {
    case Prepared::NONE: return;
    case Prepared::DIRECT: paint(ctx); return;
    case Prepared::KEPT:
    case Prepared::PAINTED: break;
    }
    // Over a frame only cleared to black the picture is one copy, of only
    // what was painted anew when the frame holds the picture as it was.
    std::vector<std::array<int, 4>> since;
    const RenderContext::Laid laid{id_, version_};
    const bool held = ctx.held().picture == id_ && paintedSince(ctx.held().version, since);
    if (ctx.layOverClearedBlack(surface_, x_, y_, laid, held ? &since : nullptr)) return;
    cairo_t* cr = ctx.getCairo();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, opaque_ ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, surface_, x_, y_);
    cairo_rectangle(cr, x_, y_, width_, height_);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace engine
