#pragma once
// The browser view's page: the phone's screen on a canvas, scaled to the
// window with the phone's aspect, and the host's and the instruments'
// controls beside it (below it in a narrow window).
//
// The page long-polls /update for the frames and the state together (see
// ViewServer), naming itself by a random name of its own, and sends its
// input to /input in order, one request at a time: a press, drag and
// release on the screen as touch began, moved and ended in screen pixels
// (each pointer its own touch, so two fingers pinch), the wheel as a pinch
// around the pointer, typed and pasted keys (return and backspace as the
// keyboard's keys) and the buttons. It says whether it controls the phone or
// watches another page do so (Take control takes it), where keys go, and
// lifts its fingers when it goes away (pagehide). Each instrument's box,
// made once and changed in place, has a field holding the session's next
// reading in the model's line format, to change and send. A chosen picture
// file is posted to /picture. For tests it keeps the number of frames shown
// in window.viewFrames, the last state in window.viewState, and
// window.viewControl ("this", "other", "none"), window.viewKeys ("app",
// "field", "none") and window.viewPage.

#include <string>

namespace view {

class ViewPage {
public:
    static const std::string& html();
};

} // namespace view
