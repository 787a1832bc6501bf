#pragma once
// The sheet list of a report template at the right edge of the screen, over
// a gradient from clear (left) to black (right), fading in over 0.5 s.
//
//   auto* selector = engine::createAutoreleased<ModalSheetSelector>(templateSeq, current, delegate);
//   scene->addChild(selector);
//
// The names come from the report store (getSheetNames, in sheet-number
// order). Each name is a text button (tag = its index; the current sheet in
// the medium font and (238, 232, 170), the others regular and white) inside
// a full-width row button (tag -1); a filler row (tag -1) takes up the rest
// of a short list. Title "ModalSheetSelector.title1". m = 1.5 s.

#include <string>
#include <vector>

#include "engine/ui/Widget.h"
#include "report/ModalSheetSelectorDelegate.h"
#include "widgets/ModalLayer.h"

namespace engine {
class LayerGradient;
namespace ui {
class ListView;
} // namespace ui
} // namespace engine

namespace btframework {

class ModalSheetSelector : public ModalLayer {
public:
    static constexpr int OUTSIDE = -1;
    static constexpr engine::Color4B CURRENT_COLOUR{238, 232, 170, 255};

    using ModalLayer::init;
    virtual bool init(int templateSeq, int currentSheet, ModalSheetSelectorDelegate* delegate);

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    const std::vector<std::string>& getSheetNames() const { return names_; }
    engine::ui::ListView* getList() const { return list_; }

private:
    engine::LayerGradient* gradient_ = nullptr;
    std::vector<std::string> names_;
    ModalSheetSelectorDelegate* delegate = nullptr;
    engine::ui::ListView* list_ = nullptr;
};

} // namespace btframework
