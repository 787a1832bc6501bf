/*
 * Carries a press of the delete button through a confirmation to the emptied records. The press
 * opens a box with this layer as its delegate, and the answer arrives later in MessageBoxClosing,
 * which reads the selection again through the actions copied in init. The badge shows the count as
 * it was at the last updateBadge call, so a changed selection needs another call.
 */
#include "screens/DrawingDisplayDeleteFooter.h"

#include <new>
#include <string>

#include "core/BTContext.h"
#include "core/BTData.h"
#include "core/BTDataRipository.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "screens/SceneCommons.h"
#include "screens/ScreenWidgets.h"
#include "widgets/MessageBox.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

DrawingDisplayDeleteFooter* DrawingDisplayDeleteFooter::create(const DrawingDisplayActions& actions, const Size& size,
                                                               const Vec2& centre, float s) {
    return engine::createAutoreleased<DrawingDisplayDeleteFooter>(actions, size, centre, s);
}

bool DrawingDisplayDeleteFooter::init(const DrawingDisplayActions& withActions, const Size& size, const Vec2& centre,
                                      float s) {
    if (!LayerColor::initWithColor(COLOUR, size.width, size.height)) return false;
    // updateBadge below reads the selection through this copy, so it has to be filled first.
    actions_ = withActions;
    ScreenWidgets::placeByCentre(this, centre);
    setName(NAME);
    deleteButton = ScreenWidgets::addFooterDeleteButton(
        this, s, TAG_DELETE, [this](engine::Ref* sender, TouchType type) { touchButtonCallback_Delete(sender, type); });
    updateBadge();
    return true;
}

void DrawingDisplayDeleteFooter::updateBadge() {
    if (deleteButton && actions_.selection) ScreenWidgets::updateDeleteBadge(deleteButton, actions_.selection->size());
}

void DrawingDisplayDeleteFooter::touchButtonCallback_Delete(engine::Ref*, TouchType type) {
    if (type != TouchType::ENDED || actions_.hasLeft() || !actions_.context || actions_.selection->empty()) return;
    const std::string message =
        ScreenWidgets::countText("scene.deleteconfirm", static_cast<long>(actions_.selection->size()));
    // The box goes on the scene instead of on this layer, so it is not tied to the footer's place;
    // without a scene none is shown.
    if (MessageBox* box = MessageBox::create(message, SceneCommons::text("scene.confirm"), 36, this))
        if (engine::Scene* screen = getScene()) screen->addChild(box, 10);
}

bool DrawingDisplayDeleteFooter::MessageBoxClosing(const MessageBox*, MessageBoxResult result) {
    BTContext* context = actions_.context;
    if (result != MessageBoxResultYes || !context || !context->data) return true;
    // Records are emptied, not removed: later records keep their boxes.
    BTDataRipository* records = context->data->getRepogitory();
    // Positions past the end are skipped: with 4 records, a selection of 1 and 9 empties record 1
    // alone. Emptying shifts nothing, so the order of the positions does not matter.
    for (unsigned p : *actions_.selection)
        if (p < records->size()) (*records)[p].clear();
    context->data->flash();
    actions_.leaveDeleteMode();
    return true;
}

} // namespace btframework
