#pragma once
// Return codes: the screen a data set's screen was opened from and goes back
// to. A measuring screen, report sheet or drawing display is created with one;
// the measurement context keeps it as its mode, the device list and the
// device-setup views reopen a data set's screen with it, and the menu bar is
// given the code of the screen that shows it.

namespace btframework {

enum ReturnCode : int {
    RETURN_DEVICE_SETUP = 1,  // a device-setup view
    RETURN_DEVICE_LIST = 0,   // the device list shown as a screen of its own
    RETURN_RECENT_DATA = -1,  // the recent-data screen
    RETURN_OPEN_DATA = -2,    // the open-data screen, list of the data set's model
    RETURN_NEW_DATA = -3,     // the new-data screen (its embedded device list)
    RETURN_DRAWING_MENU = -4, // the drawing menu and the drawing-template list
    RETURN_REPORT_MENU = -5,  // the report menu
};

} // namespace btframework
