#pragma once
// Chooses which columns the data list shows: one check button per column of
// the context's column table, in a strip that looks like the list's header,
// after a first slot ("scene.all") that checks every column, or unchecks
// them all when all are checked. OK stores the checked columns' keys, in
// table order, through BTContext::setHeaderVisible and then reports; Cancel
// reports without storing.
//
// Each column button is named after its column's key and holds two pictures,
// "checked" and "unchecked", exactly one of them visible.
//
//   auto* editor = ColumnEditor::create(BTContext::getInstance(), this);
//   if (editor) scene->addChild(editor);

#include <string>
#include <vector>

#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "widgets/ColumnEditorDelegate.h"
#include "widgets/ModalLayer.h"

namespace engine::ui {
class Button;
} // namespace engine::ui

namespace btframework {

class BTContext;

class ColumnEditor : public ModalLayer {
public:
    // Tags of the buttons that never reach the delegate.
    static constexpr int TAG_ALL = 0;
    static constexpr int TAG_COLUMN = -1;

    // Null without a context.
    static ColumnEditor* create(BTContext* context, ColumnEditorDelegate* delegate);

    using ModalLayer::init;
    virtual bool init(BTContext* context, ColumnEditorDelegate* delegate);

    // One column button (lengths in the strip's units).
    engine::ui::Button* createColButton(const std::string& text, int tag, bool checked, const engine::Size& size,
                                        const engine::Vec2& position);
    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    const std::vector<engine::ui::Button*>& getColumnButtons() const { return columnButtons_; }
    // Whether a column button shows "checked".
    static bool isChecked(const engine::ui::Button* button);

private:
    static void setChecked(engine::ui::Button* button, bool checked);
    std::vector<std::string> checkedKeys() const;

    ColumnEditorDelegate* delegate = nullptr;
    BTContext* context = nullptr;
    std::vector<engine::ui::Button*> columnButtons_; // owned by the scene graph
};

} // namespace btframework
