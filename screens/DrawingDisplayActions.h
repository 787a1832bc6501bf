#pragma once
// What the drawing display's record list and delete-mode bars ask of the
// screen that holds them. The screen fills it in when it builds them; the
// parts keep a copy and call it from their buttons.
//
//   hasLeft()            true once the screen has asked for another screen:
//                        rows and bars then do nothing
//   selectBox(tag)       a row tapped in normal mode: its box made active
//   openColumnEditor()   the column header released (normal mode)
//   selectionChanged()   a row's check toggled (delete mode)
//   switchViewButton()   the active view changed under the list
//   updateTextColour()   the active box changed under the list
//   rebuild(&keep)       a fresh screen on the running transaction, keeping
//                        the selection, without a transition
//   leaveDeleteMode()    back to normal mode through a fade

#include <functional>
#include <vector>

namespace btframework {

class BTContext;

struct DrawingDisplayActions {
    BTContext* context = nullptr;
    // The screen's delete-mode selection (record positions from 0).
    std::vector<unsigned int>* selection = nullptr;
    std::function<bool()> hasLeft;
    std::function<void(int tag)> selectBox;
    std::function<void()> openColumnEditor;
    std::function<void()> selectionChanged;
    std::function<void()> switchViewButton;
    std::function<void()> updateTextColour;
    std::function<void(const std::vector<unsigned int>* keep)> rebuild;
    std::function<void()> leaveDeleteMode;
};

} // namespace btframework
