#pragma once
// What the sheet screen's header, tab footer and measurement window ask of
// the screen that holds them. The screen fills it in when it builds them; the
// parts keep a copy and call it from their buttons.
//
//   showSheet(i, centre)  tab i was made active: its sheet is built 0.2 s
//                         later behind a busy layer (what is being typed is
//                         stored first), the tab centred after when centre
//   openSheetSelector()   the footer's sheets button: the sheet selector
//   enterText(text)       a value of the measurement window tapped: a cell
//                         commit of its text, in the next frame
//   headerButton(b, type) a header button touched: the screen acts by its tag

#include <functional>
#include <string>

#include "engine/ui/Widget.h"

namespace btframework {

struct SheetActions {
    std::function<void(int index, bool centre)> showSheet;
    std::function<void()> openSheetSelector;
    std::function<void(const std::string& text)> enterText;
    std::function<void(engine::Ref* button, engine::ui::Widget::TouchEventType type)> headerButton;
};

} // namespace btframework
