#pragma once
// How a reading above a range's judgement bound is displayed. Two forms:
//   text form (option 3): one box with the display text (the range-setup
//     view's form);
//   choice form (options 0-2): rows "none" (shows the bound text), "simple"
//     (">" and the bound text) and "custom" (the free text, edited in a box
//     over the row while it is chosen). A row is chosen on touch-down.
// The texts drop line feeds, carriage returns, double quotes and commas as
// they are typed. OK (tag -100) reports the current option (3 in the text
// form), Cancel (tag 4) reports 4; in both cases `displayText` is first set
// to the box's text trimmed. The callback's true (or no callback) closes it.

#include <functional>
#include <string>

#include "engine/ui/EditBox.h"
#include "widgets/ModalLayer.h"

namespace engine {
class Label;
} // namespace engine

enum MeasOverDispEditorResult : int {
    MeasOverDispEditorResultNone = 0,
    MeasOverDispEditorResultSimple = 1,
    MeasOverDispEditorResultCustom = 2,
    MeasOverDispEditorResultText = 3,
    MeasOverDispEditorResultCancel = 4,
};

namespace btframework {

class MeasOverDispEditor : public ModalLayer, public engine::ui::EditBoxDelegate {
public:
    using Callback = std::function<bool(MeasOverDispEditor*, MeasOverDispEditorResult)>;
    static constexpr int OK_TAG = -100;

    static MeasOverDispEditor* create(MeasOverDispEditorResult option, const std::string& boundText,
                                      const std::string& displayText, const std::string& title, Callback callback);

    using ModalLayer::init;
    virtual bool init(MeasOverDispEditorResult option, const std::string& boundText, const std::string& displayText,
                      const std::string& title, Callback callback);

    void editBoxEditingDidBegin(engine::ui::EditBox* box) override;
    void editBoxEditingDidEnd(engine::ui::EditBox* box) override;
    void editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::ui::EditBox* box) override;

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    engine::ui::EditBox* getEditBox() const { return editBox; }
    MeasOverDispEditorResult getOption() const { return option; }
    const std::string& getBoundText() const { return boundText; }

private:
    void buildChoices(engine::Node* panel, float top, float s);
    void choose(int tag);

    engine::ui::EditBox* editBox = nullptr;
    MeasOverDispEditorResult option = MeasOverDispEditorResultText;
    std::string boundText;
    engine::Node* panel_ = nullptr;

public:
    std::string displayText;

private:
    Callback callback;
};

} // namespace btframework
