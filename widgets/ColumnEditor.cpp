/*
 * Builds a modal strip of column toggles and writes the choice back to the context on OK. init
 * lays out the strip and the bottom row, and all their buttons end in touchButtonCallback, which
 * sorts them by tag: zero for the strip, negative for a column, positive for the bottom row. The
 * choice lives solely in which mark picture of each button is visible, so nothing reaches the
 * context before checkedKeys reads those marks back.
 */
#include "widgets/ColumnEditor.h"

#include <algorithm>

#include "core/BTContext.h"
#include "core/DataListColInfo.h"
#include "core/LegibleText.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "widgets/DialogKit.h"

namespace btframework {

namespace {
constexpr float ROW_WIDTH = 460;    // not scaled
constexpr float STRIP_HEIGHT = 96;  // strip units
constexpr float COLUMN_HEIGHT = 88; // strip units
constexpr const char* TITLE_NAME = "title";
} // namespace

ColumnEditor* ColumnEditor::create(BTContext* context, ColumnEditorDelegate* delegate) {
    return engine::createAutoreleased<ColumnEditor>(context, delegate);
}

bool ColumnEditor::init(BTContext* ctx, ColumnEditorDelegate* receiver) {
    const float s = DialogKit::scale();
    if (!ctx) return false;
    if (!ModalLayer::init(STANDARD_COLOUR)) return false;
    context = ctx;
    delegate = receiver;
    // Holds this without retaining it, so the buttons that keep the handler must not outlive the
    // editor.
    const DialogKit::Handler handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        touchButtonCallback(sender, type);
    };

    const float visibleWidth = DialogKit::visibleArea().size.width;
    // At a visible width of 400 and s = 1 the ratio gives about 383, then the cap lowers it to 400
    // - 24 - 8 = 368; the panel is 376 wide and its frame exactly 400.
    float rowWidth = visibleWidth < ROW_WIDTH ? visibleWidth * ROW_WIDTH / 480 : ROW_WIDTH;
    // The panel with its frame (24 wider) stays within the visible width.
    rowWidth = std::max(1.0f, std::min(rowWidth, visibleWidth - DialogKit::FRAME_MARGIN - 8 * s));
    engine::Layer* panel =
        DialogKit::createPanel(engine::Size(rowWidth + 8 * s, 96 * s + DialogKit::BUTTON_ROW_HEIGHT * s + 24 * s + 8));
    const float height = panel->getContentSize().height;
    engine::Label* title = DialogKit::addTitle(panel, DialogKit::text("scene.columnedit"), s);
    const float titleHeight = DialogKit::titleHeight(title);

    const DataListColInfo* table = context->getDataListColInfo();
    const int n = DataListColInfo::countColumns(table);

    // The strip: its own lengths are unscaled; the strip is scaled by s.
    const float stripWidth = (rowWidth - 2) / s;
    engine::ui::Button* strip = engine::ui::Button::create("datalist_0.png", "datalist_1.png");
    strip->setScale9Enabled(true);
    strip->setContentSize(engine::Size(stripWidth, STRIP_HEIGHT));
    // The scale applies to the children too, so they are laid out in unscaled units. With rowWidth
    // 460 and s = 2 the content is 229 wide and covers 458 on the panel.
    strip->setScale(s);
    strip->setTag(TAG_ALL);
    strip->addTouchEventListener(handler);
    strip->setPosition(4 * s + 1 + stripWidth * s / 2, height - (8 * s + titleHeight + 48 * s));
    panel->addChild(strip, 1);

    // The extra share is the first slot, and it keeps the divisor at 1 for an empty table. With
    // stripWidth 458 and three columns a slot is 113.5, so the first column is centred at 57.75 +
    // 113.5 = 171.25.
    const float slot = (stripWidth - 4) / static_cast<float>(n + 1);
    engine::Label* all =
        engine::Label::createWithTTF(DialogKit::text("scene.all"), DialogKit::TITLE_FONT, 24, engine::Size(slot, 28),
                                     engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    // The strip's texts shrink to their slots no lower than a legible size,
    // else they take their shorter forms.
    const float legible = LegibleText::legibleSize(s);
    if (all) {
        all->enableWrap(false);
        LegibleText::fit(all, LegibleText::shortForm("scene.all"), 1, legible);
        all->setPosition(slot / 2 + 1, 34);
        strip->addChild(all);
    }

    for (int j = 0; j < n; ++j) {
        const char* key = table[j].title;
        engine::ui::Button* column = createColButton(DialogKit::text(key), TAG_COLUMN, context->getHeaderVisible(key),
                                                     engine::Size(slot, COLUMN_HEIGHT),
                                                     engine::Vec2(slot / 2 + 1 + static_cast<float>(j + 1) * slot, 48));
        // checkedKeys returns this name as the key, so it has to be the table's key and not the
        // translated title.
        column->setName(key);
        if (auto* title = column->getChildByNameAs<engine::Label>(TITLE_NAME))
            LegibleText::fit(title, LegibleText::shortForm(key), 0, legible);
        strip->addChild(column);
        columnButtons_.push_back(column);
    }

    // The result codes double as tags; being positive, they cannot collide with TAG_ALL or
    // TAG_COLUMN.
    DialogKit::addButtonRow(panel,
                            {{DialogKit::text("msgbox.ok"), ColumnEditorResultOK},
                             {DialogKit::text("msgbox.cancel"), ColumnEditorResultCancel}},
                            DialogKit::BUTTON_ROW_HEIGHT / 2 * s, s, handler);
    DialogKit::present(this, panel);
    return true;
}

engine::ui::Button* ColumnEditor::createColButton(const std::string& text, int tag, bool checked,
                                                  const engine::Size& size, const engine::Vec2& position) {
    engine::ui::Button* button = engine::ui::Button::create("header_0.png", "header_1.png");
    button->setScale9Enabled(true);
    button->setContentSize(size);
    button->setPosition(position);
    button->setTag(tag);
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { touchButtonCallback(sender, type); });

    engine::Label* label =
        engine::Label::createWithTTF(text, DialogKit::TITLE_FONT, 14, engine::Size(size.width - 8, 40),
                                     engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    if (label) {
        label->setTextColor(engine::Color4B(128, 128, 128, 255));
        // Narrow slots (many columns on a phone) shrink the title until its
        // words fit whole rather than breaking one inside.
        label->setOverflow(engine::Label::Overflow::SHRINK);
        label->setPosition(size.width / 2, size.height - 20);
        label->setName(TITLE_NAME);
        button->addChild(label);
    }
    const std::pair<const char*, const char*> marks[] = {{"checked_0.png", "checked"},
                                                         {"unchecked_0.png", "unchecked"}};
    for (const auto& [picture, name] : marks) {
        engine::Sprite* mark = engine::Sprite::create(picture);
        // An empty sprite replaces a picture that fails to load, because the toggle state is
        // stored in the marks' visibility and needs both nodes.
        if (!mark) mark = engine::Sprite::create();
        mark->setScale(0.5f);
        // At half scale, a quarter of the picture's height rests it on the button's bottom edge: a
        // 32 high picture is drawn 16 high with its centre at 8.
        mark->setPosition(size.width / 2, mark->getContentSize().height / 4);
        button->addChild(mark, 1, name);
    }
    // Runs after both marks are added, since each new one starts out visible.
    setChecked(button, checked);
    return button;
}

bool ColumnEditor::isChecked(const engine::ui::Button* button) {
    const engine::Node* mark = button ? button->getChildByName("checked") : nullptr;
    return mark && mark->isVisible();
}

// Requires a button, unlike isChecked, which takes null as unchecked.
void ColumnEditor::setChecked(engine::ui::Button* button, bool checked) {
    if (engine::Node* mark = button->getChildByName("checked")) mark->setVisible(checked);
    if (engine::Node* mark = button->getChildByName("unchecked")) mark->setVisible(!checked);
}

std::vector<std::string> ColumnEditor::checkedKeys() const {
    std::vector<std::string> keys;
    for (const engine::ui::Button* button : columnButtons_) {
        if (isChecked(button)) keys.push_back(button->getName());
    }
    return keys;
}

void ColumnEditor::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type)) return;
    const int tag = DialogKit::tagOf(sender);
    if (tag == TAG_ALL) {
        // Taken once before the loop, which alters the marks it is read from. With two of three
        // columns checked the first tap checks the third and the next tap clears all three.
        const bool allChecked = std::all_of(columnButtons_.begin(), columnButtons_.end(), isChecked);
        for (engine::ui::Button* button : columnButtons_) setChecked(button, !allChecked);
        return;
    }
    if (tag < 0) {
        auto* button = dynamic_cast<engine::ui::Button*>(sender);
        if (button) setChecked(button, !isChecked(button));
        return;
    }
    if (tag == ColumnEditorResultOK) {
        // Stored before the delegate is asked, so the choice stands even when the delegate keeps
        // the editor open.
        std::vector<std::string> keys = checkedKeys();
        context->setHeaderVisible(keys);
    }
    // Without a delegate the editor closes at once.
    if (delegate && !delegate->ColumnEditorClosing(this, static_cast<ColumnEditorResult>(tag))) return;
    close();
}

} // namespace btframework
