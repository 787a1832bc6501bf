#pragma once
// What the sheet screen's tab footer and measurement window ask of the
// screen that holds them. The screen fills it in when it builds them; the
// parts keep a copy and call it from their buttons.
//
//   showSheet(i, centre)  tab i was made active: its sheet is built 0.2 s
//                         later behind a busy layer (what is being typed is
//                         stored first), the tab centred after when centre
//   openSheetSelector()   the footer's sheets button: the sheet selector
//   enterText(text)       a value of the measurement window tapped: a cell
//                         commit of its text, in the next frame

#include <functional>
#include <string>

namespace btframework {

struct SheetActions {
    std::function<void(int index, bool centre)> showSheet;
    std::function<void()> openSheetSelector;
    std::function<void(const std::string& text)> enterText;
};

} // namespace btframework
