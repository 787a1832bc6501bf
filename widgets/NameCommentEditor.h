#pragma once
// The base of the two editors that ask for a file name and a comment (the
// file information editor and the drawing-template name editor): the name
// box (tag 1) over the comment box (tag 2), an accept button (tag 1) and
// Cancel (tag 2), the keyboard opened on the comment box once the panel has
// slid in.
//
// The name box keeps out the characters that file systems forbid
// (\ / : * ? " < > | and line breaks); the comment box those that would
// break a CSV record (line breaks, double quotes, commas), or the set the
// editor is built with (a report's comment keeps its commas). On either button
// both texts are cleaned once more, trimmed at both ends of semicolons,
// blanks, tabs, line breaks and quotes, copied into `name` and `comment`,
// and reported through report(); the editor closes when that answers true.

#include <string>

#include "engine/ui/EditBox.h"
#include "widgets/ModalLayer.h"
#include "widgets/TextFilter.h"

namespace btframework {

class NameCommentEditor : public ModalLayer, public engine::ui::EditBoxDelegate {
public:
    void editBoxEditingDidBegin(engine::ui::EditBox* box) override;
    void editBoxEditingDidEnd(engine::ui::EditBox* box) override;
    void editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::ui::EditBox* box) override;

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    engine::ui::EditBox* getNameBox() const { return nameBox_; }
    engine::ui::EditBox* getCommentBox() const { return commentBox_; }

protected:
    // Text keys of the title, the two placeholders and the accept button.
    struct Keys {
        const char* title;
        const char* name;
        const char* comment;
        const char* accept;
    };
    // Builds the dialog with the texts as they are proposed; the comment box
    // keeps out commentCharacters (TextFilter's sets).
    bool initForm(const Keys& keys, const std::string& proposedName, const std::string& proposedComment,
                  const char* commentCharacters = TextFilter::COMMENT);
    // Tells the receiver the released button's tag; true lets the editor close.
    virtual bool report(int tag) = 0;

private:
    engine::ui::EditBox* nameBox_ = nullptr;
    engine::ui::EditBox* commentBox_ = nullptr;
    const char* commentCharacters_ = TextFilter::COMMENT;

public:
    std::string name;
    std::string comment;
};

} // namespace btframework
