#pragma once
// What the drawing editor's views and its panel handler ask of the screen
// that holds them. The screen fills it in when it builds them; the parts
// keep a copy and call it from their buttons and taps.
//
//   isSaving()           true while a save runs: taps on the picture and
//                        the view buttons then do nothing
//   openPicker()         the add-view button: the picture source picker
//   selectionChanged(t)  a view's selection changed to items of type t

#include <functional>

namespace drawing {

struct DrawingEditorActions {
    std::function<bool()> isSaving;
    std::function<void()> openPicker;
    std::function<void(int tag)> selectionChanged;
};

} // namespace drawing
