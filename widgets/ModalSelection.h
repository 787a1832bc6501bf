#pragma once
// A single-choice list: a column of cell buttons (the chosen one disabled)
// with OK and Cancel, on the standard overlay.
//
//   scene->addChild(ModalSelection::create(title, questionTag, delegate));
//
// The dialog's own tag is the question's tag, so one delegate can tell
// several questions apart. A tap on a cell moves the disabled look to it and
// reports it (onChangeSelectionIndex); OK reports the current index and
// Cancel -2 (setSelectionIndex), then the list closes. Panel: 400 s + 8 s by
// 48 s + (48 n + 52) s + 8 for n choices; cells 400 s by 49 s, the first
// 8 s + the title's height below the top, in the pictures "devsup_cell_top",
// "_center" and "_bottom" (a single choice is a top cell). The delegate is
// required.

#include <string>

#include "engine/ui/Widget.h"
#include "widgets/ModalLayer.h"
#include "widgets/ModalSelectionDelegate.h"

namespace btframework {

class ModalSelection : public ModalLayer {
public:
    static constexpr int OK_TAG = -1;
    static constexpr int CANCEL_TAG = -2;
    static constexpr int TITLE_TAG = -3;
    static constexpr int CANCELLED = -2;

    static ModalSelection* create(const std::string& title, int tag, ModalSelectionDelegate* delegate);

    using ModalLayer::init;
    virtual bool init(const std::string& title, int tag, ModalSelectionDelegate* delegate);

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    int getCurrentIndex() const { return currentIndex_; }
    // The cell pictures (normal) of index i of n choices.
    static std::string cellPicture(int index, int count);

private:
    ModalSelectionDelegate* delegate = nullptr;
    int currentIndex_ = 0;
};

} // namespace btframework
