#pragma once
// The text-entry dialog, in two forms: the two comments of a record under
// "scene.commentinput", or one text under a title of the caller's choice
// (which opens the keyboard as soon as it has slid in).
//
// The texts stay fit for a CSV record: line feeds, carriage returns, double
// quotes and commas cannot be typed or pasted, and on OK or Cancel each text
// is cleaned of them once more and trimmed at both ends of semicolons,
// blanks, tabs, line breaks and quotes before it is copied into comment1 /
// comment2 and reported. At most 100 characters per field.
//
//   scene->addChild(CommentEditor::create(c1, c2, this));
//   scene->addChild(CommentEditor::createSingle(text, placeholder, this, "scene.commentinput"));

#include <string>

#include "engine/ui/EditBox.h"
#include "widgets/CommentEditorDelegate.h"
#include "widgets/ModalLayer.h"

namespace btframework {

class CommentEditor : public ModalLayer, public engine::ui::EditBoxDelegate {
public:
    static CommentEditor* create(const std::string& comment1, const std::string& comment2,
                                 CommentEditorDelegate* delegate);
    static CommentEditor* createSingle(const std::string& text, const std::string& placeholder,
                                       CommentEditorDelegate* delegate, std::string titleKey);

    using ModalLayer::init;
    // The two-field form.
    virtual bool init(const std::string& comment1, const std::string& comment2, CommentEditorDelegate* delegate);
    // The single-field form: the placeholder is shown as given, the title is
    // the text of the key.
    virtual bool initSingle(const std::string& text, const std::string& placeholder, CommentEditorDelegate* delegate,
                            const std::string& titleKey);

    void editBoxEditingDidBegin(engine::ui::EditBox* box) override;
    void editBoxEditingDidEnd(engine::ui::EditBox* box) override;
    void editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::ui::EditBox* box) override;

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    engine::ui::EditBox* getFirstBox() const { return firstBox_; }
    engine::ui::EditBox* getSecondBox() const { return secondBox_; }

private:
    engine::ui::EditBox* firstBox_ = nullptr;
    engine::ui::EditBox* secondBox_ = nullptr; // null in the single-field form

public:
    std::string comment1;
    std::string comment2;

private:
    CommentEditorDelegate* delegate = nullptr;
};

} // namespace btframework
