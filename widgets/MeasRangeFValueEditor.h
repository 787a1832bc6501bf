#pragma once
// A dialog for one number between two float bounds (the range-setup view's
// upper bound of a range, 5 to 500000). Typing keeps digits and the first "."
// only; when editing ends the number is raised to the minimum or lowered to
// the maximum and shown with as many decimals as the value the dialog was
// opened with (an empty box counts as 0):
//
//   opened with "100.0", bounds 5 .. 500000:  3 -> 5.0, "" -> 5.0, 600000 -> 500000.0
//   opened with "100":                         12.6 -> 13
//
// The callback gets the dialog and the released button (1 OK, 2 Cancel) and
// reads `value`, the box's text trimmed (also on Cancel); true (or no
// callback) closes the dialog. No message is ever shown.

#include <functional>
#include <string>

#include "engine/ui/EditBox.h"
#include "widgets/ModalLayer.h"

enum MeasRangeFValueEditorResult : int {
    MeasRangeFValueEditorResultOK = 1,
    MeasRangeFValueEditorResultCancel = 2,
};

namespace btframework {

class MeasRangeFValueEditor : public ModalLayer, public engine::ui::EditBoxDelegate {
public:
    using Callback = std::function<bool(MeasRangeFValueEditor*, MeasRangeFValueEditorResult)>;

    static MeasRangeFValueEditor* create(const std::string& value, const std::string& title, float min, float max,
                                         Callback callback);

    using ModalLayer::init;
    virtual bool init(const std::string& value, const std::string& title, Callback callback, float min, float max);

    void editBoxEditingDidBegin(engine::ui::EditBox* box) override;
    void editBoxEditingDidEnd(engine::ui::EditBox* box) override;
    void editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::ui::EditBox* box) override;

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // The printf format with as many decimals as the text has after its first ".".
    static std::string precisionFor(const std::string& value);
    // The text that ending the edit leaves in the box.
    static std::string bounded(const std::string& typed, const std::string& precisionFormat, float min, float max);

    engine::ui::EditBox* getEditBox() const { return editBox; }

private:
    engine::ui::EditBox* editBox = nullptr;

public:
    std::string value;

private:
    std::string precisionFormat;
    float min = 0;
    float max = 0;
    Callback callback;
};

} // namespace btframework
