#include "engine/TransitionScene.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <future>
#include <utility>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Renderer.h"
#include "engine/render/AffineBlit.h"
#include "engine/render/ClearedPicture.h"
#include "engine/render/KeptLayer.h"
#include "engine/render/KeptSubtree.h"
#include "engine/render/PictureBudget.h"
#include "engine/render/RenderContext.h"

namespace engine {

namespace {

// Node space -> target pixels, as cairo's matrix.
cairo_matrix_t toPixels(const RenderContext& ctx, const AffineTransform& nodeToTarget) {
    const AffineTransform t = ctx.unitToPixel().concat(nodeToTarget);
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// Whether the matrix only moves (within float rounding of its parts).
bool movesOnly(const cairo_matrix_t& m) {
    constexpr double EPSILON = 1e-5;
    return std::fabs(m.xx - 1) < EPSILON && std::fabs(m.yy - 1) < EPSILON && std::fabs(m.xy) < EPSILON &&
           std::fabs(m.yx) < EPSILON;
}

// Lays the picture scaled or turned by our own bilinear copy, within the
// clip when that is one rectangle (cairo's matrix is the identity); false
// when the copy cannot, and nothing was drawn.
bool layStretched(cairo_t* cr, cairo_surface_t* picture, const cairo_matrix_t& move) {
    double offsetX, offsetY, scaleX, scaleY;
    cairo_surface_get_device_offset(cairo_get_target(cr), &offsetX, &offsetY);
    cairo_surface_get_device_scale(cairo_get_target(cr), &scaleX, &scaleY);
    if (offsetX != 0 || offsetY != 0 || scaleX != 1 || scaleY != 1) return false;
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    bool laid = false;
    if (clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles == 1) {
        const cairo_rectangle_t& r = clip->rectangles[0];
        const AffineBlit::Area area{int(std::ceil(r.x)), int(std::ceil(r.y)), int(std::floor(r.x + r.width)),
                                    int(std::floor(r.y + r.height))};
        const bool whole = area.x0 == r.x && area.y0 == r.y && area.x1 == r.x + r.width && area.y1 == r.y + r.height;
        laid = whole && AffineBlit::over(cairo_get_target(cr), area, picture, move);
    }
    cairo_rectangle_list_destroy(clip);
    return laid;
}

// The picture of the last transition, held spare for the next one: a screen-size
// picture is many megabytes, and a new one costs its allocation and the first
// touch of every page in the frame that draws into it first.
cairo_surface_t* sparePicture = nullptr;
// The spare picture's entry in the picture budget, which lets it go first
// when the pictures held are over (the next transition then makes a new one).
PictureBudget::Id spareId = 0;

// Takes the spare picture out of the budget and hands it over (null when none).
cairo_surface_t* takeSpare() {
    if (spareId) PictureBudget::shared().remove(std::exchange(spareId, 0));
    return std::exchange(sparePicture, nullptr);
}
// Pictures larger than this are not held.
constexpr long MAX_SPARE_PIXELS = 4096L * 2048;

// A picture cleared on a worker ahead of a transition's first frame (see
// preparePicture), and the worker; the picture stays reachable here until
// taken or released.
std::future<void> preparing;
cairo_surface_t* preparedPicture = nullptr;
int preparingWidth = 0, preparingHeight = 0;

// Waits for the picture being prepared, if any, and hands it over (null when
// none was).
cairo_surface_t* takePrepared() {
    if (!preparing.valid()) return nullptr;
    preparing.get();
    cairo_surface_t* picture = preparedPicture;
    preparedPicture = nullptr;
    return picture;
}

bool fits(cairo_surface_t* picture, int width, int height) {
    return picture && cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS &&
           cairo_image_surface_get_width(picture) == width && cairo_image_surface_get_height(picture) == height;
}

// A picture of the size: the spare one when it has that size, else the
// prepared one, else a new one (`cleared` set for the last two).
cairo_surface_t* takePicture(int width, int height, bool& cleared) {
    cairo_surface_t* prepared = takePrepared();
    cairo_surface_t* picture = takeSpare();
    cleared = false;
    if (!fits(picture, width, height)) {
        if (picture) cairo_surface_destroy(picture);
        cleared = true;
        picture =
            fits(prepared, width, height) ? std::exchange(prepared, nullptr) : ClearedPicture::create(width, height);
    }
    if (prepared) cairo_surface_destroy(prepared);
    return picture;
}

// Holds the picture spare for the next transition (in place of the one held), or
// destroys it when it is unusable or too large.
void holdSparePicture(cairo_surface_t* picture) {
    if (!picture) return;
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS ||
        long(cairo_image_surface_get_width(picture)) * cairo_image_surface_get_height(picture) > MAX_SPARE_PIXELS) {
        cairo_surface_destroy(picture);
        return;
    }
    if (cairo_surface_t* held = takeSpare()) cairo_surface_destroy(held);
    sparePicture = picture;
    const std::size_t bytes =
        std::size_t(cairo_image_surface_get_stride(picture)) * std::size_t(cairo_image_surface_get_height(picture));
    spareId = PictureBudget::shared().add(
        bytes,
        [] {
            spareId = 0;
            if (sparePicture) cairo_surface_destroy(std::exchange(sparePicture, nullptr));
        },
        PictureBudget::Kind::SPARE);
}

} // namespace

void TransitionScene::releaseSparePicture() {
    if (cairo_surface_t* prepared = takePrepared()) cairo_surface_destroy(prepared);
    if (cairo_surface_t* held = takeSpare()) cairo_surface_destroy(held);
}

TransitionScene::PictureArea TransitionScene::pictureArea(const AffineTransform& unitToPixel,
                                                          const AffineTransform& stood, const Size& size,
                                                          int targetWidth, int targetHeight) {
    const Rect own = unitToPixel.concat(stood).applyToRect(Rect(0, 0, size.width, size.height));
    PictureArea a;
    a.left = int(std::clamp(std::floor(own.getMinX()), float(-targetWidth), 0.0f));
    a.top = int(std::clamp(std::floor(own.getMinY()), float(-targetHeight), 0.0f));
    a.width = int(std::clamp(std::ceil(own.getMaxX()), float(targetWidth), 2.0f * targetWidth)) - a.left;
    a.height = int(std::clamp(std::ceil(own.getMaxY()), float(targetHeight), 2.0f * targetHeight)) - a.top;
    return a;
}

void TransitionScene::preparePicture(Scene* scene) {
    if (sparePicture || !scene || dynamic_cast<TransitionScene*>(scene)) return;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    const Size frame = view->getFrameSize();
    const PictureArea a = pictureArea(Renderer::viewTransform(*view), scene->getNodeToParentTransform(),
                                      scene->getContentSize(), int(frame.width), int(frame.height));
    if (preparing.valid() && a.width == preparingWidth && a.height == preparingHeight) return;
    // One of another size (the view changed) is of no use.
    if (cairo_surface_t* prepared = takePrepared()) cairo_surface_destroy(prepared);
    if (long(a.width) * a.height > MAX_SPARE_PIXELS) return;
    preparingWidth = a.width;
    preparingHeight = a.height;
    preparing = std::async(std::launch::async, [a] { preparedPicture = ClearedPicture::create(a.width, a.height); });
}

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    return createTransition<TransitionScene>(duration, scene);
}

TransitionScene::~TransitionScene() {
    releasePictures();
    safeRelease(inScene_);
    safeRelease(outScene_);
}

bool TransitionScene::init() { return Scene::init(); }

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene || scene == this || !Scene::init()) return false;
    duration_ = std::max(0.0f, duration);
    assignRetained(inScene_, scene);
    return true;
}

void TransitionScene::setOutScene(Scene* scene) {
    if (scene == inScene_) scene = nullptr;
    assignRetained(outScene_, scene);
}

Size TransitionScene::screenSize() const { return Director::getInstance()->getWinSize(); }

TransitionScene::Look TransitionScene::lookOf(const Scene* scene) {
    Look l;
    l.position = scene->getPosition();
    l.scaleX = scene->getScaleX();
    l.scaleY = scene->getScaleY();
    l.rotation = scene->getRotation();
    l.visible = scene->isVisible();
    return l;
}

void TransitionScene::place(Scene* scene, const Look& look) {
    scene->setPosition(look.position);
    scene->setScale(look.scaleX, look.scaleY);
    scene->setRotation(look.rotation);
}

void TransitionScene::saveLook(Scene* scene, int slot) {
    if (scene) looks_[slot] = lookOf(scene);
}

void TransitionScene::restoreLook(Scene* scene, int slot) {
    if (!scene) return;
    place(scene, looks_[slot]);
    scene->setVisible(looks_[slot].visible);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    saveLook(inScene_, 0);
    saveLook(outScene_, 1);
    if (!inScene_->isRunning()) inScene_->onEnter();
    startEffect();
    applyProgress(0);
    scheduleUpdate();
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    progress_ = duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
    applyProgress(progress_);
    if (progress_ >= 1.0f) finish();
}

void TransitionScene::finish() {
    if (finished_) return;
    finished_ = true;
    progress_ = 1;
    unscheduleUpdate();
    restoreLook(inScene_, 0);
    restoreLook(outScene_, 1);
    releasePictures();
    retain(); // the director drops its reference to us below
    Director::getInstance()->transitionFinished(this, inScene_);
    safeRelease(outScene_);
    outScene_ = nullptr;
    release();
}

void TransitionScene::startEffect() {}

void TransitionScene::applyProgress(float) {}

void TransitionScene::visit(RenderContext& ctx, const AffineTransform& parentTransform) {
    const bool inFront = isIncomingSceneInFront();
    drawScene(ctx, parentTransform, inFront ? outScene_ : inScene_, inFront ? 1 : 0);
    drawScene(ctx, parentTransform, inFront ? inScene_ : outScene_, inFront ? 0 : 1);
    Scene::visit(ctx, parentTransform);
    ++framesDrawn_;
}

void TransitionScene::drawScene(RenderContext& ctx, const AffineTransform& parentTransform, Scene* scene, int slot) {
    cairo_surface_t*& picture = pictures_[slot];
    const Look now = scene ? lookOf(scene) : Look();
    const Look& rest = looks_[slot];
    const bool stands = now.position == rest.position && now.scaleX == rest.scaleX && now.scaleY == rest.scaleY &&
                        now.rotation == rest.rotation;
    if (!scene || !now.visible || stands || finished_) {
        // A picture is held only while its scene is drawn through it; the
        // other scene takes it up when it has none (a flip shows one scene
        // at a time), which spares making a new one at the turn.
        cairo_surface_t*& other = pictures_[1 - slot];
        if (!other && picture) {
            std::swap(other, picture);
            forgetPainting(1 - slot);
        }
        holdSparePicture(picture);
        picture = nullptr;
        forgetPainting(slot);
        if (scene && now.visible)
            scene->visit(ctx, parentTransform);
        else if (scene && slot == 0 && !finished_ && rest.visible && framesDrawn_ > 0)
            paintAhead(ctx, parentTransform, scene, now, rest);
        return;
    }
    const AffineTransform shown = parentTransform.concat(scene->getNodeToParentTransform());
    if (ctx.isDegenerate(shown)) return; // edge-on: covers no pixel
    place(scene, rest);
    const AffineTransform stood = parentTransform.concat(scene->getNodeToParentTransform());
    // Picture pixels -> where the scene stood -> where it is shown.
    cairo_matrix_t move = toPixels(ctx, stood);
    const bool invertible = !ctx.isDegenerate(stood) && cairo_matrix_invert(&move) == CAIRO_STATUS_SUCCESS;
    const cairo_matrix_t toShown = toPixels(ctx, shown);
    cairo_matrix_multiply(&move, &move, &toShown);
    // The picture holds the target and the scene's own rectangle where it
    // stood (up to a target's size past each side): a scene larger than the
    // screen, cut to fill it, shows its cut-off parts once the effect shrinks
    // or moves it.
    const int targetWidth = ctx.getPixelWidth(), targetHeight = ctx.getPixelHeight();
    const Size size = scene->getContentSize();
    const PictureArea area = pictureArea(ctx.unitToPixel(), stood, size, targetWidth, targetHeight);
    const auto [left, top, width, height] = area;
    cairo_matrix_t offset;
    cairo_matrix_init_translate(&offset, left, top);
    cairo_matrix_multiply(&move, &offset, &move);
    if (invertible && (!picture || cairo_image_surface_get_width(picture) != width ||
                       cairo_image_surface_get_height(picture) != height)) {
        holdSparePicture(picture);
        bool cleared;
        picture = takePicture(width, height, cleared);
        forgetPainting(slot);
        clear_[slot] = cleared;
    }
    if (!invertible || cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        forgetPainting(slot);
        place(scene, now);
        scene->visit(ctx, parentTransform);
        return;
    }
    {
        const AffineTransform shift{1, 0, 0, 1, float(-left), float(-top)};
        RenderContext stage(picture, shift.concat(ctx.unitToPixel()));
        if (!paintFromKept(ctx, stage, parentTransform, scene, slot, left, top))
            paintPicture(stage, parentTransform, scene, slot, nullptr);
    }
    place(scene, now);
    lay(ctx, picture, move);
}

void TransitionScene::lay(RenderContext& ctx, cairo_surface_t* picture, const cairo_matrix_t& move) {
    cairo_t* cr = ctx.getCairo();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (movesOnly(move)) {
        cairo_set_source_surface(cr, picture, std::round(move.x0), std::round(move.y0));
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
    } else if (!layStretched(cr, picture, move)) {
        cairo_transform(cr, &move);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr);
    }
    cairo_restore(cr);
}

bool TransitionScene::paintFromKept(RenderContext& ctx, RenderContext& stage, const AffineTransform& parentTransform,
                                    Scene* scene, int slot, int left, int top) {
    KeptSubtree* kept = scene->getKeptSubtree();
    if (!kept || Renderer::drawsDirectly()) return false;
    const KeptLayer::Picture own = kept->paintPicture(*scene, ctx, parentTransform, 0);
    if (!own.surface) return false;
    // The frame's visible area in the picture's pixels: the kept picture's
    // part. What lies around it (a scene cut to fill the screen) is painted
    // into the picture as the scene draws it.
    const Rect area = ctx.getVisibleArea();
    const int x0 = std::max(0, int(std::floor(area.getMinX())) - left);
    const int y0 = std::max(0, int(std::floor(area.getMinY())) - top);
    const int x1 = std::min(stage.getPixelWidth(), int(std::ceil(area.getMaxX())) - left);
    const int y1 = std::min(stage.getPixelHeight(), int(std::ceil(area.getMaxY())) - top);
    if (x1 <= x0 || y1 <= y0) return false;
    const int w = stage.getPixelWidth(), h = stage.getPixelHeight();
    std::vector<Rect> around;
    auto add = [&around](int ax0, int ay0, int ax1, int ay1) {
        if (ax1 > ax0 && ay1 > ay0) around.emplace_back(float(ax0), float(ay0), float(ax1 - ax0), float(ay1 - ay0));
    };
    add(0, 0, w, y0);
    add(0, y1, w, h);
    add(0, y0, x0, y1);
    add(x1, y0, w, y1);
    if (!around.empty()) paintPicture(stage, parentTransform, scene, slot, &around);
    clear_[slot] = false;
    // The picture holds the kept picture as it was copied last: nothing to copy.
    const bool held = copiedLayer_[slot] == own.layer && copiedVersion_[slot] == own.version;
    copiedLayer_[slot] = own.layer;
    copiedVersion_[slot] = own.version;
    if (held) return true;
    cairo_t* cr = stage.getCairo();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, own.surface, own.x - left, own.y - top);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

void TransitionScene::paintAhead(RenderContext& ctx, const AffineTransform& parentTransform, Scene* scene,
                                 const Look& now, const Look& rest) {
    KeptSubtree* kept = scene->getKeptSubtree();
    if (!kept || Renderer::drawsDirectly()) return;
    place(scene, rest);
    scene->setVisible(true);
    const int targetHeight = ctx.getPixelHeight();
    if (!ctx.isDegenerate(parentTransform.concat(scene->getNodeToParentTransform())))
        kept->paintPicture(*scene, ctx, parentTransform, (targetHeight + AHEAD_BANDS - 1) / AHEAD_BANDS);
    scene->setVisible(false);
    place(scene, now);
}

void TransitionScene::paintPicture(RenderContext& stage, const AffineTransform& parentTransform, Scene* scene, int slot,
                                   const std::vector<Rect>* within) {
    if (within) {
        paintWithin(stage, parentTransform, scene, slot, *within);
        return;
    }
    copiedLayer_[slot] = 0; // painted over, or cleared, as the scene draws
    if (Renderer::drawsDirectly()) {
        // Painted whole: the picture no longer holds what the last kept
        // painting described, so the next kept one paints it whole too.
        if (!clear_[slot]) stage.clear(Color4F(0, 0, 0, 0));
        forgetPainting(slot);
        stage.push();
        scene->visit(stage, parentTransform);
        stage.pop();
        return;
    }
    bool described;
    Rect dirty;
    const DrawSignature::Change change = compareWithPainted(stage, parentTransform, scene, slot, described, dirty);
    if (change == DrawSignature::Change::NONE) return; // the picture holds it as it is
    cairo_t* cr = stage.getCairo();
    if (change == DrawSignature::Change::AREA) {
        // The whole pixels the changed drawings reach, cleared and painted
        // with the clip on them, come out as a paint of the whole picture
        // draws them; the rest of the picture stays.
        constexpr std::size_t MAX_BOXES = 64;
        if (changed_.size() > MAX_BOXES) changed_.assign(1, dirty);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        bool any = false;
        for (const Rect& box : changed_) {
            const double x0 = std::max(0.0, std::floor(double(box.getMinX())));
            const double y0 = std::max(0.0, std::floor(double(box.getMinY())));
            const double x1 = std::min(double(stage.getPixelWidth()), std::ceil(double(box.getMaxX())));
            const double y1 = std::min(double(stage.getPixelHeight()), std::ceil(double(box.getMaxY())));
            if (x1 <= x0 || y1 <= y0) continue;
            cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
            any = true;
        }
        if (!any) return;
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    } else {
        if (!clear_[slot]) stage.clear(Color4F(0, 0, 0, 0));
    }
    clear_[slot] = false;
    stage.push();
    scene->visit(stage, parentTransform);
    stage.pop();
    cairo_reset_clip(cr);
    // Whether a class draws anything is learnt from its first drawing: a
    // scene shown for the first time may be described only once painted.
    // Described now, the next frame need not paint it whole again.
    if (!described) {
        painted_[slot].reset(stage.unitToPixel(), stage.getVisibleArea());
        holdsPainting_[slot] = scene->appendDrawSignature(painted_[slot], stage, parentTransform);
    }
}

DrawSignature::Change TransitionScene::compareWithPainted(RenderContext& stage, const AffineTransform& parentTransform,
                                                          Scene* scene, int slot, bool& described, Rect& dirty) {
    now_.reset(stage.unitToPixel(), stage.getVisibleArea());
    described = scene->appendDrawSignature(now_, stage, parentTransform);
    const DrawSignature::Change change = described && holdsPainting_[slot]
                                             ? DrawSignature::compare(painted_[slot], now_, dirty, &changed_)
                                             : DrawSignature::Change::ALL;
    painted_[slot].swap(now_);
    holdsPainting_[slot] = described;
    return change;
}

void TransitionScene::paintWithin(RenderContext& stage, const AffineTransform& parentTransform, Scene* scene, int slot,
                                  const std::vector<Rect>& within) {
    const Rect outer = stage.getVisibleArea();
    bool described;
    Rect dirty;
    const DrawSignature::Change change = compareWithPainted(stage, parentTransform, scene, slot, described, dirty);
    if (change == DrawSignature::Change::NONE) return;
    // Each box of the parts (or of the changed drawings within them) is
    // cleared and painted on its own, under a clip of it alone.
    std::vector<Rect> boxes;
    for (const Rect& part : within) {
        if (change == DrawSignature::Change::ALL) {
            boxes.push_back(part);
            continue;
        }
        for (const Rect& box : changed_) {
            const float bx0 = std::max(part.getMinX(), std::floor(box.getMinX()));
            const float by0 = std::max(part.getMinY(), std::floor(box.getMinY()));
            const float bx1 = std::min(part.getMaxX(), std::ceil(box.getMaxX()));
            const float by1 = std::min(part.getMaxY(), std::ceil(box.getMaxY()));
            if (bx1 > bx0 && by1 > by0) boxes.emplace_back(bx0, by0, bx1 - bx0, by1 - by0);
        }
    }
    const KeptSubtree::Bypass bypass(scene->getKeptSubtree());
    cairo_t* cr = stage.getCairo();
    for (const Rect& box : boxes) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, box.origin.x, box.origin.y, box.size.width, box.size.height);
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        stage.setVisibleArea(box);
        stage.push();
        scene->visit(stage, parentTransform);
        stage.pop();
        cairo_restore(cr);
    }
    stage.setVisibleArea(outer);
    if (!described) {
        painted_[slot].reset(stage.unitToPixel(), outer);
        holdsPainting_[slot] = scene->appendDrawSignature(painted_[slot], stage, parentTransform);
    }
}

void TransitionScene::forgetPainting(int slot) {
    holdsPainting_[slot] = false;
    clear_[slot] = false;
    copiedLayer_[slot] = 0;
}

void TransitionScene::releasePictures() {
    for (cairo_surface_t*& picture : pictures_) {
        holdSparePicture(picture);
        picture = nullptr;
    }
    forgetPainting(0);
    forgetPainting(1);
}

void TransitionScene::appendNodesInDrawOrder(std::vector<Node*>& out) {
    Scene* back = isIncomingSceneInFront() ? outScene_ : inScene_;
    Scene* front = isIncomingSceneInFront() ? inScene_ : outScene_;
    if (back) back->appendNodesInDrawOrder(out);
    if (front) front->appendNodesInDrawOrder(out);
    Scene::appendNodesInDrawOrder(out);
}

} // namespace engine
