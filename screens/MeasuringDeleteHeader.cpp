/*
 * Lays out a dark bar with a button at either end and the model's name, and turns their taps into
 * a changed selection or the end of delete mode. Both buttons share one handler, which tells them
 * apart by tag. Neither changes the list directly: the handler updates the shared selection or the
 * context first and then calls rebuild, which has to see the new state.
 */
#include "screens/MeasuringDeleteHeader.h"

#include <new>

#include "core/BTContext.h"
#include "core/BTData.h"
#include "engine/Label.h"
#include "engine/ui/Button.h"
#include "screens/SceneCommons.h"
#include "screens/ScreenWidgets.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

MeasuringDeleteHeader* MeasuringDeleteHeader::create(const MeasuringActions& actions, const Size& size,
                                                     const Vec2& centre, float s) {
    return engine::createAutoreleased<MeasuringDeleteHeader>(actions, size, centre, s);
}

bool MeasuringDeleteHeader::init(const MeasuringActions& withActions, const Size& size, const Vec2& centre, float s) {
    if (!LayerColor::initWithColor(engine::Color4B(39, 49, 66, 255), size.width, size.height)) return false;
    actions_ = withActions;
    ScreenWidgets::placeByCentre(this, centre);
    const float W = size.width;
    const ScreenWidgets::Handler handler = [this](engine::Ref* sender, TouchType type) {
        touchButtonCallback_Delete(sender, type);
    };

    engine::ui::Button* all = ScreenWidgets::textButton(SceneCommons::text("scene.all"), 22 * s, Size(128 * s, 48 * s));
    all->setPosition(Vec2(64 * s, 24 * s));
    all->setTag(TAG_ALL);
    ScreenWidgets::bind(all, handler);
    addChild(all);

    // Without a context or data set the name is asked for with an empty text, and a null label is
    // left out.
    BTData* data = actions_.context ? actions_.context->data : nullptr;
    if (engine::Label* name = ScreenWidgets::modelNameLabel(data ? data->getModelName() : "", W, s)) addChild(name);

    engine::ui::Button* cancel =
        ScreenWidgets::textButton(SceneCommons::text("scene.cancel"), 22 * s, Size(128 * s, 48 * s));
    cancel->setPosition(Vec2(W - 64 * s, 24 * s));
    cancel->setTag(TAG_CANCEL);
    ScreenWidgets::bind(cancel, handler);
    addChild(cancel);
    return true;
}

// Compares only the counts, not the record numbers. With n = 5, a selection of 3 gives 0 to 4, and
// a selection of 5 gives an empty one, so a second tap undoes the first.
std::vector<unsigned int> MeasuringDeleteHeader::selectAll(const std::vector<unsigned int>& selection, int n) {
    std::vector<unsigned int> all;
    if (n > 0 && static_cast<std::size_t>(n) != selection.size()) {
        for (int i = 0; i < n; ++i) all.push_back(static_cast<unsigned int>(i));
    }
    return all;
}

void MeasuringDeleteHeader::touchButtonCallback_Delete(engine::Ref* sender, TouchType type) {
    BTContext* context = actions_.context;
    if (type != TouchType::ENDED || !context || !actions_.rebuild || !actions_.selection) return;
    switch (SceneCommons::tagOf(sender)) {
    case TAG_ALL: {
        // Without a data set n is 0, which makes selectAll() empty the selection.
        const int n = context->data ? static_cast<int>(context->data->getRepogitory()->size()) : 0;
        *actions_.selection = selectAll(*actions_.selection, n);
        // The selection is handed on and deleteMode is left set, so the screen stays in this mode;
        // cancel below clears the mode and passes null.
        actions_.rebuild(actions_.selection, false);
        break;
    }
    case TAG_CANCEL:
        context->deleteMode = 0;
        actions_.rebuild(nullptr, true);
        break;
    default: break;
    }
}

} // namespace btframework
