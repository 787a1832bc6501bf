#pragma once
// The receiver of the sheet selector: the chosen sheet's index (0 = first by
// sheet number) or -1 for a tap beside the names; true lets it close.

namespace btframework {

class ModalSheetSelector;

class ModalSheetSelectorDelegate {
public:
    virtual bool onModalSheetSelectorClosing(ModalSheetSelector* selector, int result) = 0;

protected:
    ~ModalSheetSelectorDelegate() = default;
};

} // namespace btframework
