#pragma once
// A replayable session on the simulated phone: touches, typing, waits,
// screenshots and life-cycle changes, one step per line (UTF-8; "#" starts a
// comment line, blank lines are skipped, leading blanks are allowed).
// Coordinates are screen pixels, y growing down from the top edge.
//
//   tap X Y                    touch down and up at one point
//   drag X1 Y1 X2 Y2 [STEPS]   down at the first point, STEPS moves (default
//                              10) in equal parts to the second, up there
//   pinch X Y D1 D2 [STEPS]    two touches on a horizontal line through (X, Y),
//                              their distance going from D1 to D2
//   type TEXT                  the text after "type " into the edit box that
//                              has the keyboard
//   delete [COUNT]             the keyboard's delete key COUNT times (default
//                              1): that many characters off the end of the text
//   clear                      the whole text of that edit box deleted
//   return                     the keyboard's return key
//   wait SECONDS               nothing for that long
//   pause SECONDS              that long of real time with no frame (up to
//                              MOST_PAUSE): the app's worker threads keep
//                              real time, so a --fast replay lets them catch
//                              up here
//   settle [SECONDS]           frames only once the app's worker threads
//                              (sheet loader, workbook builder) have handed
//                              back, until a frame starts none; real time
//                              waits for them with no frame, at most SECONDS
//                              (default and most MOST_PAUSE)
//   screenshot FILE            a PNG of the screen
//   pick FILE                  the file the user picks in the import page's
//                              file chooser (the page then uploads it)
//   picture FILE               the picture the host's picture picker or camera
//                              hands in, as the phone view's picker does
//   background | foreground    the app leaves for the background or returns
//   rotate                     the phone is turned (unless rotation is locked)
//   quit                       the runner stops as on Ctrl-C
//
// Bad steps give an error naming the line ("line 3: unknown step \"tapp\"").
// Playing the steps is the runner's: every touch phase (see phasesOf) and
// every other step except wait takes one frame.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EventTouch.h"
#include "engine/GLView.h"

class TouchScript {
public:
    struct Step {
        enum class Kind {
            Tap,
            Drag,
            Pinch,
            Type,
            Delete,
            Clear,
            Return,
            Wait,
            Pause,
            Settle,
            Screenshot,
            Pick,
            Picture,
            Background,
            Foreground,
            Rotate,
            Quit
        };
        Kind kind = Kind::Wait;
        float x = 0, y = 0;                       // Tap, Drag (from), Pinch (centre)
        float x2 = 0, y2 = 0;                     // Drag (to)
        float startDistance = 0, endDistance = 0; // Pinch
        int steps = 0;                            // Drag, Pinch: moves; Delete: characters
        double seconds = 0;                       // Wait, Pause, Settle
        std::string text;                         // Type: the text; Screenshot, Pick, Picture: the file
        int line = 0;                             // where the step stands in the text
    };
    // One frame's touch input.
    struct TouchPhase {
        engine::EventTouch::EventCode code;
        std::vector<engine::GLView::TouchPoint> points;
    };
    static constexpr int DEFAULT_MOVES = 10;
    static constexpr int MOST_MOVES = 1000;
    static constexpr int MOST_DELETES = 10000;
    static constexpr double MOST_PAUSE = 60;

    const std::vector<Step>& steps() const { return steps_; }
    bool empty() const { return steps_.empty(); }

    // Parses the text format above; on failure returns nullopt and, when error
    // is given, a message naming the line.
    static std::optional<TouchScript> parse(std::string_view text, std::string* error = nullptr);
    // Reads and parses a file; the message then names the file too.
    static std::optional<TouchScript> load(const std::string& path, std::string* error = nullptr);

    // The touch phases of a Tap, Drag or Pinch step, one per frame (none for
    // other steps).
    static std::vector<TouchPhase> phasesOf(const Step& step);

private:
    std::vector<Step> steps_;
};
