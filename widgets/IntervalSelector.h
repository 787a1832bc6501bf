#pragma once
// Chooses the interval of interval logging: 1, 2, 5 or 10 seconds, or off, in
// two columns of buttons under the fixed title "インターバル時間選択", with
// Cancel at the bottom right. Cancel carries the interval in force, so a
// receiver that stores whatever it gets changes nothing on Cancel.
//
//   scene->addChild(IntervalSelector::create(current, this));

#include "engine/ui/Widget.h"
#include "widgets/IntervalSelectorDelegate.h"
#include "widgets/ModalLayer.h"

namespace btframework {

class IntervalSelector : public ModalLayer {
public:
    static IntervalSelector* create(IntervalSelectorResult current, IntervalSelectorDelegate* delegate);

    using ModalLayer::init;
    virtual bool init(IntervalSelectorResult current, IntervalSelectorDelegate* delegate);

    IntervalSelectorResult getCurrentValue() const { return current_; }
    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

private:
    IntervalSelectorResult current_ = IntervalSelectorResultOff;
    IntervalSelectorDelegate* delegate = nullptr;
};

} // namespace btframework
