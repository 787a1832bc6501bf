#pragma once
// A dialog for one number between two bounds given as texts (an instrument
// setting value, a judgement bound). Typing keeps digits and the first "."
// only; when editing ends (the return key) the number is rounded to as many
// decimals as the maximum is written with and replaced by the nearer bound
// when it lies outside them; an empty box becomes the minimum. No message is
// ever shown.
//
//   bounds 210 .. 2000:        5 -> 210, 2500 -> 2000, "" -> 210
//   bounds 0.001 .. 200.000:   5 -> 5.000, 0.0004 -> 0.001, 200.0004 -> 200.000
//
// The callback gets the dialog and the released button (1 OK, 2 Cancel) and
// reads `value`, the box's text trimmed (also on Cancel); true (or no
// callback) closes the dialog.
//
//   scene->addChild(MeasRangeValueEditor::create("500", title, "210", "2000", callback));

#include <functional>
#include <string>

#include "engine/ui/EditBox.h"
#include "widgets/ModalLayer.h"

enum MeasRangeValueEditorResult : int {
    MeasRangeValueEditorResultOK = 1,
    MeasRangeValueEditorResultCancel = 2,
};

namespace btframework {

class MeasRangeValueEditor : public ModalLayer, public engine::ui::EditBoxDelegate {
public:
    using Callback = std::function<bool(MeasRangeValueEditor*, MeasRangeValueEditorResult)>;

    static MeasRangeValueEditor* create(const std::string& value, const std::string& title, const std::string& min,
                                        const std::string& max, Callback callback);

    using ModalLayer::init;
    virtual bool init(const std::string& value, const std::string& title, const std::string& min,
                      const std::string& max, Callback callback);

    void editBoxEditingDidBegin(engine::ui::EditBox* box) override;
    void editBoxEditingDidEnd(engine::ui::EditBox* box) override;
    void editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::ui::EditBox* box) override;

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // The text that ending the edit leaves in the box for a typed text.
    static std::string bounded(const std::string& typed, const std::string& minText, const std::string& maxText);

    engine::ui::EditBox* getEditBox() const { return editBox; }

private:
    engine::ui::EditBox* editBox = nullptr;

public:
    std::string value;

private:
    std::string minText;
    std::string maxText;
    Callback callback;
};

} // namespace btframework
