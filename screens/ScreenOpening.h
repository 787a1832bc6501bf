#pragma once
// A screen opened once the pictures it shows first are decoded.
//
// A tap's handler names the pictures of the screen it opens and hands over
// what opens it (builds the scene and starts its transition):
//   1. the pictures are queued to be decoded ahead, off the main thread, by
//      the texture cache's prefetcher;
//   2. each frame makes textures of those decoded by then (which frees the
//      prefetcher's room for the next), and the first frame that finds none
//      of them still queued or being decoded opens the screen: it is built
//      from the textures made ahead, so no frame waits for a decode;
//   3. meanwhile the screen that asked stays as it is and goes on drawing (a
//      busy layer the handler put up turns); should it leave the stage
//      first, the opening is dropped;
//   4. after MAX_WAIT (setMaxWait) the screen opens once none of its pictures
//      is being decoded: one being decoded is waited for, frames going on (a
//      large plan is not decoded a second time, on the main thread), and one
//      still waiting for room in the prefetcher is decoded as it is drawn.
// An opening asked for while another waits opens the waiting one first.
//
// Replays that run frames ahead of real time (the runner's --fast, the
// tests) open within the tap's frame instead, as the screen would if its
// pictures were decoded in it, so that their frames are the same from run to
// run (setOpensWithinTap).
//
// A screen shown on one large picture at a time (a drawing's plan, larger
// than the prefetcher's whole room) names it with Bound::PAST: its pictures
// go ahead of the others and are decoded one at a time past the bound.
//
//   ScreenOpening::afterPictures(SceneMeasuring::picturesOf(data), [=] { ... replaceWithZoomFlip(...); });

#include <functional>
#include <string>
#include <vector>

namespace btframework {

class ScreenOpening {
public:
    ScreenOpening() = delete;

    // Real seconds an opening waits for its pictures at most.
    static constexpr double MAX_WAIT = 0.5;

    enum class Bound { WITHIN, PAST };

    static void afterPictures(const std::vector<std::string>& pictures, std::function<void()> open,
                              Bound bound = Bound::WITHIN);
    // An opening waits for its pictures now.
    static bool waiting();
    // Opens within the tap's frame (true, the default) or once the pictures
    // are in (false: the app in real time, the benches that time it).
    static void setOpensWithinTap(bool within);
    static bool opensWithinTap();
    // The longest wait (MAX_WAIT unless set; a test on a loaded machine
    // sets it longer, so that the wait ends by its pictures, not its clock).
    static void setMaxWait(double seconds);
};

} // namespace btframework
