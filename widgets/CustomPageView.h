#pragma once
// The engine's page view with a switch for whether its own touch listener
// swallows the touches it claims (a page view inside a dialog or a list may
// have to let them through).

#include "engine/ui/PageView.h"

namespace btframework {

class CustomPageView : public engine::ui::PageView {
public:
    static CustomPageView* create();

    void setSwallowsTouches(bool swallow);
};

} // namespace btframework
