#pragma once
// The receiver of an action menu: the tag of the released entry, or 0 for
// the close button and for a tap outside the entries; true lets the menu close.

namespace btframework {

class ModalMenu;

class ModalMenuDelegate {
public:
    virtual bool ModalMenuClosing(const ModalMenu* menu, int tag) = 0;

protected:
    ~ModalMenuDelegate() = default;
};

} // namespace btframework
