#pragma once
// A screen built a part a frame, so that no frame waits for the whole build.
//
// What opens the screen hands over what makes it and what shows it:
//   1. make() runs at once: the screen's init builds its frame and hands
//      each later part to add() instead of building it;
//   2. each following frame builds one part, while the screen that asked
//      stays as it is (its busy layer turning);
//   3. the frame after the last part shows the screen (show(screen)). Should
//      the screen that asked leave the stage first, the screen is dropped.
// Outside build(), and in replays that open within the tap's frame
// (ScreenOpening::opensWithinTap), add() builds the part at once, so the
// screen is whole when its init returns: either way it is the same screen.
// A build asked while another waits builds the waiting one whole first.
//
//   ScreenParts::build(this, [=] { return SceneX::create(data); },
//                      [](engine::Scene* next) { SceneCommons::replaceWithZoomFlip(next, 0.2f, ...); });
//   // in SceneX::init, after its layout:
//   ScreenParts::add([this] { addViews(); });

#include <functional>

namespace engine {
class Ref;
class Scene;
} // namespace engine

namespace btframework {

class ScreenParts {
public:
    ScreenParts() = delete;

    static void build(engine::Scene* from, const std::function<engine::Scene*()>& make,
                      std::function<void(engine::Scene*)> show);
    // A part of the screen being made: built now, or in a frame of its own
    // within build().
    static void add(std::function<void()> part);
    // Parts of a screen wait for their frames now.
    static bool building();
    // Holds the reference (one retained by the caller, handed over) until
    // the screen being built is shown or dropped: the textures an opening
    // made ahead for it, which its parts take.
    static void holdUntilBuilt(engine::Ref* ref);
};

} // namespace btframework
