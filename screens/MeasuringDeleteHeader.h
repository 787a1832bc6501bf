#pragma once
// The header of the measuring screen in record-delete mode: "scene.all"
// (tag -115) selects every record, or none when every record already is
// selected; the model's name; "scene.cancel" (tag -116) goes back to normal
// mode through a fade. There are no link buttons in this mode.

#include <vector>

#include "engine/LayerColor.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "screens/MeasuringActions.h"

namespace btframework {

class MeasuringDeleteHeader : public engine::LayerColor {
public:
    static constexpr int TAG_ALL = -115;
    static constexpr int TAG_CANCEL = -116;

    static MeasuringDeleteHeader* create(const MeasuringActions& actions, const engine::Size& size,
                                         const engine::Vec2& centre, float s);

    using engine::LayerColor::init;
    virtual bool init(const MeasuringActions& actions, const engine::Size& size, const engine::Vec2& centre, float s);

    void touchButtonCallback_Delete(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // What "all" makes of a selection in a list of n records: every record,
    // or none when the selection held n already or the list is empty.
    static std::vector<unsigned int> selectAll(const std::vector<unsigned int>& selection, int n);

private:
    MeasuringActions actions_;
};

} // namespace btframework
