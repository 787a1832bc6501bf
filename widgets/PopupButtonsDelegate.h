#pragma once
// The receiver of a popup row: the index of the released picture button, or
// -1 for a tap outside the buttons; true lets the row close.

namespace btframework {

class PopupButtons;

class PopupButtonsDelegate {
public:
    virtual bool onPopupButtonsClosing(PopupButtons* popup, int tag) = 0;

protected:
    ~PopupButtonsDelegate() = default;
};

} // namespace btframework
