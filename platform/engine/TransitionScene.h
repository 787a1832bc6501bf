#pragma once
// A scene that takes the director from the running (outgoing) scene to a new
// (incoming) one over a duration. Pass it to replaceScene or pushScene.
//
// When the director starts it, the transition takes the running scene as its
// outgoing scene, which stays on stage, and enters the incoming scene; both
// keep their schedules, actions and listeners running. Each frame the
// transition advances by the frame's time and shows its effect through
// applyProgress(t), t from 0 to 1, by moving, scaling or hiding the two
// scenes. When t reaches 1 the scenes get their original look back, the
// outgoing scene exits and the incoming scene becomes the running scene.
// A scene change requested while a transition runs finishes it at once first.
//
// Drawing: visit() draws the outgoing scene and then the incoming one (the
// reverse when isIncomingSceneInFront() is false); subclasses may draw more
// (see TransitionFade). A scene that stands as it stood before the effect is
// drawn as it is. One the effect moves, scales or turns is drawn each frame,
// as it stood, into a picture of the target's size (so its drawn copies and
// kept layers are used as in any frame, and what changes in it shows), and that
// picture is laid where the scene is now: by a copy, its move rounded to
// whole pixels, or stretched bilinearly (AffineBlit, which covers only the
// pixels the turned picture reaches). Drawing each of its pictures, their
// copies and its text anew at every step of the effect would cost many times
// a frame. While the scene draws the same as in the last frame (their
// DrawSignatures compare), its picture is laid as it is; when some drawings
// changed, only the pixels they covered or cover now are painted anew; a
// scene that cannot be described is painted whole every frame. A scene kept
// whole (Node::setUsesKeptSubtree) fills the screen's part of its picture
// from its own kept picture, brought up to date as a frame would, and only
// what lies past the screen's sides is painted by the transition: so the
// frame after the transition lays that kept picture as it is, and an
// incoming scene still hidden (the first half of a flip) has it painted
// ahead, a band of rows a frame. The last
// transition's picture is held spare for the next one (one picture of at most
// 4096 x 2048 pixels) until releaseSparePicture(). Until a first one is
// held, a worker clears one of the size the running scene would need as soon
// as a scene runs, so the first transition's first frame does not take the
// new memory's first touch.

#include <new>
#include <utility>
#include <vector>

#include "engine/Scene.h"
#include "engine/render/DrawSignature.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace engine {

class TransitionScene : public Scene {
public:
    // For flips: which side goes over. UP_OVER / DOWN_OVER share the values.
    enum class Orientation { LEFT_OVER = 0, RIGHT_OVER = 1, UP_OVER = 0, DOWN_OVER = 1 };

    static TransitionScene* create(float duration, Scene* scene);
    TransitionScene() = default;
    ~TransitionScene() override;
    bool init() override;
    virtual bool initWithDuration(float duration, Scene* scene);

    Scene* getInScene() const { return inScene_; }
    Scene* getOutScene() const { return outScene_; }
    float getDuration() const { return duration_; }
    float getProgress() const { return progress_; }
    bool isFinished() const { return finished_; }

    void onEnter() override;
    void update(float dt) override;
    void visit(RenderContext& ctx, const AffineTransform& parentTransform) override;
    // Not described (its scenes move every frame): drawn directly.
    bool appendDrawSignature(DrawSignature&, RenderContext&, const AffineTransform&) override { return false; }
    void appendNodesInDrawOrder(std::vector<Node*>& out) override;

    // Ends the transition now (progress 1); does nothing when it has ended.
    void finish();

    // Frees the picture held spare for the next transition (the app going to the
    // background, the director's reset).
    static void releaseSparePicture();

protected:
    // Prepares the scenes' look at the start (t = 0).
    virtual void startEffect();
    // Shows the effect at progress t (0..1).
    virtual void applyProgress(float t);
    virtual bool isIncomingSceneInFront() const { return true; }
    // Size of the screen the effect covers (the design size).
    Size screenSize() const;
    // The scenes' positions before the effect began (restored at the end).
    Vec2 inScenePosition() const { return looks_[0].position; }
    Vec2 outScenePosition() const { return looks_[1].position; }

private:
    friend class Director;
    struct Look {
        Vec2 position;
        float scaleX = 1, scaleY = 1, rotation = 0;
        bool visible = true;
    };

    void setOutScene(Scene* scene);
    void saveLook(Scene* scene, int slot);
    void restoreLook(Scene* scene, int slot);
    static Look lookOf(const Scene* scene);
    // Sets position, scale and rotation (not visibility).
    static void place(Scene* scene, const Look& look);
    // Draws the scene of the slot (0 incoming, 1 outgoing) as described above.
    void drawScene(RenderContext& ctx, const AffineTransform& parentTransform, Scene* scene, int slot);
    // Paints the scene as it stood into the slot's picture: only the pixels
    // of the drawings that changed since the picture was last painted, when
    // the scene can be described and the picture holds its last drawing;
    // all of it while the renderer draws directly, and then all of it again
    // at the next kept painting (the picture holds the direct drawing).
    // With `within` (boxes of the picture's pixels), only there.
    void paintPicture(RenderContext& stage, const AffineTransform& parentTransform, Scene* scene, int slot,
                      const std::vector<Rect>* within);
    // The scene's signature now against what the slot's picture holds (the
    // changed boxes in changed_), which it then holds.
    DrawSignature::Change compareWithPainted(RenderContext& stage, const AffineTransform& parentTransform, Scene* scene,
                                             int slot, bool& described, Rect& dirty);
    void paintWithin(RenderContext& stage, const AffineTransform& parentTransform, Scene* scene, int slot,
                     const std::vector<Rect>& within);
    // A scene kept whole (Node::setUsesKeptSubtree): its kept picture, as the
    // frame would lay it, is brought up to date and copied into the slot's
    // picture (at `left`, `top` of the target's pixels), which is painted
    // only around it; so the frames after the transition lay the same kept
    // picture without painting it anew. False when the scene has none.
    bool paintFromKept(RenderContext& ctx, RenderContext& stage, const AffineTransform& parentTransform, Scene* scene,
                       int slot, int left, int top);
    // Lays the picture on the target through move (picture pixels to target
    // pixels): copied when it only moves, else stretched.
    static void lay(RenderContext& ctx, cairo_surface_t* picture, const cairo_matrix_t& move);
    // The incoming scene, hidden (the first half of a flip), has the picture
    // it will be shown from painted AHEAD_BANDS-th of its rows a frame, when it is
    // kept whole, so that the frame that first shows it need not paint it all;
    // from the transition's second frame on, as its first takes up the
    // outgoing scene's picture.
    void paintAhead(RenderContext& ctx, const AffineTransform& parentTransform, Scene* scene, const Look& now,
                    const Look& rest);
    static constexpr int AHEAD_BANDS = 5;
    // The slot's picture no longer holds what its scene drew last (nor is
    // it known to be clear).
    void forgetPainting(int slot);
    void releasePictures();
    // Where a scene's picture lies on the target, in target pixels: the
    // target and the scene's own rectangle where it stood (up to a target's
    // size past each side).
    struct PictureArea {
        int left, top, width, height;
    };

    static PictureArea pictureArea(const AffineTransform& unitToPixel, const AffineTransform& stood, const Size& size,
                                   int targetWidth, int targetHeight);
    // Starts clearing, on a worker, the picture the scene (now running, as it
    // stands) would be drawn into by a transition, unless a spare picture is held
    // or being prepared; the first transition takes it when it fits.
    static void preparePicture(Scene* scene);

    Scene* inScene_ = nullptr;  // retained
    Scene* outScene_ = nullptr; // retained
    float duration_ = 0;
    float elapsed_ = 0;
    float progress_ = 0;
    bool finished_ = false;
    int framesDrawn_ = 0;
    Look looks_[2];
    cairo_surface_t* pictures_[2] = {nullptr, nullptr}; // per slot
    DrawSignature painted_[2];                          // what each picture holds, when described
    bool holdsPainting_[2] = {false, false};
    bool clear_[2] = {false, false}; // the picture is new and clear
    // The kept picture each picture holds a copy of (layer 0: none) and its version then.
    unsigned long copiedLayer_[2] = {0, 0}, copiedVersion_[2] = {0, 0};
    DrawSignature now_;
    std::vector<Rect> changed_;
};

// Used by the transitions' create functions: constructs a T, calls its
// initWithDuration with the arguments and returns it auto-released, or null.
template <typename T, typename... Args>
T* createTransition(Args&&... args) {
    T* t = new (std::nothrow) T();
    if (t && t->initWithDuration(std::forward<Args>(args)...)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

} // namespace engine
