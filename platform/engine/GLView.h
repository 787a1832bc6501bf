#pragma once
// The view the engine draws into: its frame (the screen, in pixels), the
// design resolution and how it maps onto the frame, and the entry for touches.
//
// Resolution policies (scale = design units -> frame pixels):
//   NO_BORDER (fill and crop): scale = max(W / dw, H / dh) on both axes; the
//     visible size is frame / scale (e.g. 1080x1920 on 480x800 gives 450x800)
//     and the visible area is centred in the design area:
//     visible origin = ((dw, dh) - visible size) / 2.
//   SHOW_ALL (letter-box): scale = min(W / dw, H / dh); visible = design size.
//   EXACT_FIT: each axis stretched on its own; visible = design size.
// Without a design resolution the design size is the frame size, scale 1.
//
// Touch injection takes SCREEN coordinates: frame pixels with y growing DOWN
// from the top edge, as a phone reports them. They are mapped to engine
// points (design coordinates, y up) by
//     x = visibleOrigin.x + sx / scaleX
//     y = visibleOrigin.y + (frameHeight - sy) / scaleY     (NO_BORDER)
// (for the other policies the letter-box offset is taken off first).
// A touch that begins while the director runs a transition is ignored, with
// its later phases. The convenience gestures send their phases at once, or
// run a frame of `frameDt` seconds between phases when it is > 0.

#include <map>
#include <string>
#include <vector>

#include "engine/EventTouch.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Touch;

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, UNKNOWN };

class GLView : public Ref {
public:
    struct TouchPoint {
        int id;
        float x, y; // screen coordinates
    };

    // A view with a frame of 480 x 800 until setFrameSize.
    static GLView* create(const std::string& viewName);
    static GLView* createWithRect(const std::string& viewName, const Rect& rect);
    GLView() = default;
    ~GLView() override;
    bool init(const std::string& viewName, const Size& frameSize);

    const std::string& getViewName() const { return viewName_; }

    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Screen point (pixels, y down) -> engine point (design units, y up), and back.
    Vec2 screenToDesign(float sx, float sy) const;
    Vec2 designToScreen(const Vec2& p) const;

    // --- Touch injection (screen coordinates) ---------------------------------
    void touchBegan(int id, float x, float y);
    void touchMoved(int id, float x, float y);
    void touchEnded(int id, float x, float y);
    void touchCancelled(int id, float x, float y);
    // Several touches in one phase (multi-touch); unknown ids are skipped for
    // moved/ended/cancelled, ids already down are skipped for began.
    void handleTouches(EventTouch::EventCode code, const std::vector<TouchPoint>& points);
    // Cancels every touch that is down.
    void cancelAllTouches();
    std::size_t getActiveTouchCount() const { return touches_.size(); }

    // Touch id 0 down and up at one point.
    void tap(float x, float y, float frameDt = 0);
    // Touch id 0 down at `from`, `steps` moves in equal parts to `to`, up at `to`.
    void drag(const Vec2& from, const Vec2& to, int steps, float frameDt = 0);
    // Touches 0 and 1 on a horizontal line through `center`, their distance
    // going from startDistance to endDistance in `steps` moves.
    void pinch(const Vec2& center, float startDistance, float endDistance, int steps, float frameDt = 0);

private:
    void updateScale();
    void frame(float dt);

    std::string viewName_;
    Size frameSize_;
    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::UNKNOWN;
    float scaleX_ = 1, scaleY_ = 1;
    Vec2 viewportOrigin_;           // letter-box offset in pixels (SHOW_ALL)
    std::map<int, Touch*> touches_; // retained
};

} // namespace engine
