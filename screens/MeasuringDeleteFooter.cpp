/*
 * Asks for confirmation, then deletes the selected records and leaves record-delete mode. The
 * delete button opens a message box, and MessageBoxClosing() does the work when the answer is yes.
 * The selection is reached through a pointer in the actions, so updateBadge() has to be called
 * after a change made elsewhere.
 */
#include "screens/MeasuringDeleteFooter.h"

#include <new>

#include "core/BTContext.h"
#include "core/BTData.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "screens/SceneCommons.h"
#include "screens/ScreenWidgets.h"
#include "widgets/MessageBox.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

MeasuringDeleteFooter* MeasuringDeleteFooter::create(const MeasuringActions& actions, const Size& size,
                                                     const Vec2& centre, float s) {
    return engine::createAutoreleased<MeasuringDeleteFooter>(actions, size, centre, s);
}

bool MeasuringDeleteFooter::init(const MeasuringActions& withActions, const Size& size, const Vec2& centre, float s) {
    if (!LayerColor::initWithColor(engine::Color4B(247, 152, 28, 255), size.width, size.height)) return false;
    actions_ = withActions;
    ScreenWidgets::placeByCentre(this, centre);
    setName(NAME);
    // The button must exist before updateBadge() puts the count on it.
    deleteButton = ScreenWidgets::addFooterDeleteButton(
        this, s, TAG_DELETE, [this](engine::Ref* sender, TouchType type) { touchButtonCallback_Delete(sender, type); });
    updateBadge();
    return true;
}

void MeasuringDeleteFooter::updateBadge() {
    ScreenWidgets::updateDeleteBadge(deleteButton, actions_.selection ? actions_.selection->size() : 0);
}

void MeasuringDeleteFooter::touchButtonCallback_Delete(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED || SceneCommons::tagOf(sender) != TAG_DELETE) return;
    // With nothing selected no box opens, so the confirmation names at least one record.
    if (!actions_.selection || actions_.selection->empty()) return;
    const std::string message =
        ScreenWidgets::countText("scene.deleteconfirm", static_cast<long>(actions_.selection->size()));
    MessageBox* box = MessageBox::create(message, SceneCommons::text("scene.confirm"), 0x24, this);
    if (!box) return;
    if (engine::Scene* screen = getScene()) screen->addChild(box);
}

// Any answer but yes leaves records and selection as they are. The order matters: the records go
// first, flash() follows on the shortened list, and rebuild runs last, when data and mode are
// settled.
bool MeasuringDeleteFooter::MessageBoxClosing(const MessageBox*, MessageBoxResult result) {
    BTContext* context = actions_.context;
    if (result != MessageBoxResultYes || !context || !actions_.selection) return true;
    if (BTData* data = context->data) {
        data->getRepogitory()->remove(*actions_.selection);
        data->flash();
    }
    context->deleteMode = 0;
    if (actions_.rebuild) actions_.rebuild(nullptr, true);
    return true;
}

} // namespace btframework
