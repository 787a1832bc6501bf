#pragma once
// One thing the browser view asks of the phone, parsed from the page's words.
// A line each, words split by single spaces; coordinates are screen pixels
// with y down, as a touch script gives them:
//
//   touch began|moved|ended|cancelled ID X Y   one touch point (ID 0 to 9)
//   pinch X Y D1 D2               two touches around (X, Y), their distance
//                                 going from D1 to D2
//   type TEXT                     the text after "type " into the edit box
//   delete | return               the keyboard's keys
//   rotate | background | foreground
//   sample picker|camera N        bundled sample picture N handed in by the
//                                 host's picker or camera
//   range ADDRESS in|out          the instrument comes into or leaves range
//   drop ADDRESS                  its link drops (until it is connected again)
//   stall ADDRESS SECONDS         its link stalls (0 < SECONDS <= 60)
//   measure ADDRESS               it sends its session's next reading now
//   send ADDRESS LINE             it sends LINE (the text after the address
//                                 and one space, at most MOST_LINE bytes) as
//                                 a reading line
//   control                       the page takes control of the phone (the
//                                 server's own; it never reaches the app)
//
// A picture file of the browser's machine arrives by upload instead: the
// server stores it and makes the Picture input itself; no page line can name
// a file. Anything else, or a value out of its range, is refused.

#include <optional>
#include <string>
#include <string_view>

namespace view {

struct ViewInput {
    enum class Kind {
        Touch,
        Pinch,
        Type,
        Delete,
        Return,
        Rotate,
        Background,
        Foreground,
        Picture,
        Range,
        Drop,
        Stall,
        Measure,
        Send,
        Control
    };
    enum class Phase { Began, Moved, Ended, Cancelled };
    static constexpr int MOST_TOUCHES = 10;
    static constexpr float MOST_COORDINATE = 100000;
    static constexpr std::size_t MOST_TEXT = 4096;
    static constexpr double MOST_STALL = 60;
    static constexpr int MOST_SAMPLE = 100;
    static constexpr std::size_t MOST_LINE = 1000;

    Kind kind = Kind::Touch;
    Phase phase = Phase::Began; // Touch
    int id = 0;                 // Touch
    float x = 0, y = 0;         // Touch, Pinch (centre)
    float from = 0, to = 0;     // Pinch: distances
    std::string text;     // Type: the text; Picture: the stored file; Range, Drop, Stall, Measure, Send: the address
    std::string line;     // Send: the reading line
    bool camera = false;  // Picture: handed in by the camera rather than the picker
    int sample = -1;      // Picture: the bundled sample, or -1 for the file in text
    bool inRange = false; // Range
    double seconds = 0;   // Stall

    static std::optional<ViewInput> parse(std::string_view line);
    bool operator==(const ViewInput&) const = default;
};

} // namespace view
