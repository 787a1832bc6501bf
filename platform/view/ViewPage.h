#pragma once
// The browser view's page: the phone's screen on a canvas, scaled to the
// window with the phone's aspect, and the host's and the instruments'
// controls beside it (below it in a narrow window).
//
// The page polls /frame and /state (see ViewServer) and sends its input to
// /input in order, one request at a time: a press, drag and release on the
// screen as touch began, moved and ended in screen pixels (each pointer its
// own touch, so two fingers pinch), the wheel as a pinch around the pointer,
// typed keys (return and backspace as the keyboard's keys) and the buttons.
// A chosen picture file is posted to /picture. For tests it keeps the number
// of frames shown in window.viewFrames and the last state in window.viewState.

#include <string>

namespace view {

class ViewPage {
public:
    static const std::string& html();
};

} // namespace view
