/*
 * Creates the page view and forwards its swallow switch to the engine's setter.
 */
#include "widgets/CustomPageView.h"

namespace btframework {

CustomPageView* CustomPageView::create() { return engine::createAutoreleased<CustomPageView>(); }

void CustomPageView::setSwallowsTouches(bool swallow) { setSwallowTouches(swallow); }

} // namespace btframework
