/*
 * Shows the slots and moves a parameter set between `data` and the settings store. A released
 * button sets `slot`, and the later confirmation acts on that number. In save mode control runs
 * from openEditor() through editBoxReturn() to saveParam(); in load mode the tap leads straight to
 * the question and then to loadParam(). ownsData_ tells whether `data` carries a reference that
 * the dialog must release, so the two have to change together.
 */
#include "widgets/SettingsEditor.h"

#include "core/SettingData.h"
#include "core/StringUtils.h"
#include "engine/CreateWith.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Scale9Sprite.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Button.h"
#include "widgets/DialogKit.h"
#include "widgets/MessageBox.h"

namespace btframework {

using engine::Size;
using engine::Vec2;

namespace {

constexpr float CONTENT_WIDTH = 400.0f; // not scaled
constexpr float CONTENT_HEIGHT = 180.0f;
constexpr float SLOT_WIDTH = 392.0f; // not scaled
constexpr int TITLE_MAX_LENGTH = 30;
const engine::Color4B PANEL_COLOUR(39, 49, 66, 255);

// Reading and writing share these two key builders, so a changed format would leave sets already
// stored out of reach. Field "val", slot 2, parameter 0 gives "devsup.Q111.settings.val.2-0".
std::string titleKey(int n) { return StringUtils::format("devsup.Q111.settings.%d.title", n); }
std::string paramKey(const char* field, int n, int i) {
    return StringUtils::format("devsup.Q111.settings.%s.%d-%d", field, n, i);
}
engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }

} // namespace

SettingsEditor* SettingsEditor::create(bool save, int n, SettingData* settings, Callback receiver) {
    return engine::createWith<SettingsEditor>(
        [&](SettingsEditor& editor) { return editor.init(save, n, settings, std::move(receiver)); });
}

SettingsEditor::~SettingsEditor() {
    // A set passed in by the caller is left alone; only one that loadParam() built is released.
    if (ownsData_) engine::safeRelease(data);
}

bool SettingsEditor::init(bool save, int n, SettingData* settings, Callback receiver) {
    if (!ModalLayer::init(STANDARD_COLOUR)) return false;
    callback = std::move(receiver);
    data = settings;
    // The number of parameters loadParam() reads; a save goes by the length of the set instead.
    count = n;
    saveMode = save;
    const float s = DialogKit::scale();
    const engine::Rect visible = DialogKit::visibleArea();

    // At scale 1 the panel is 240 high: the top 52 hold the title and the back buttons, and the
    // slots follow below.
    auto* panel = engine::LayerColor::create(PANEL_COLOUR, CONTENT_WIDTH + 8 * s, CONTENT_HEIGHT * s + 52 * s + 8);
    panel->setTag(PANEL_TAG);
    panel->setIgnoreAnchorPointForPosition(false);
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(DialogKit::visibleCentre());
    if (visible.size.width < CONTENT_WIDTH) panel->setScale(visible.size.width / CONTENT_WIDTH);
    const Size size = panel->getContentSize();
    DialogKit::addBackground(panel);
    addChild(panel);

    if (engine::Label* label =
            DialogKit::createTitle(DialogKit::text(save ? "SettingsEditor.message1" : "SettingsEditor.title1"), s)) {
        label->setPosition(size.width / 2, size.height - 4 * s - DialogKit::titleHeight(label) / 2);
        panel->addChild(label, 1);
    }
    const auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        touchButtonCallback(sender, type);
    };
    // The two back buttons: an arrow and a titled button beside it.
    auto* arrow = engine::ui::Button::create("back_0.png", "back_1.png");
    arrow->setScale(s);
    arrow->setTag(BACK_TAG);
    // The arrow is scaled as a node, so its content size is multiplied by s to put its left edge
    // at 0.
    arrow->setPosition(Vec2(s * arrow->getContentSize().width / 2, size.height - 24 * s));
    arrow->addTouchEventListener(handler);
    panel->addChild(arrow, 1);
    engine::ui::Button* back = DialogKit::createTitleButton(DialogKit::text("scene.back"), DialogKit::TITLE_FONT,
                                                            DialogKit::BUTTON_FONT_SIZE * s, BACK_TAG, handler);
    back->setContentSize(Size(back->getContentSize().width + 24 * s, 48 * s));
    // This comes to half the width plus 48 * s, which puts the left edge at 48 * s whatever the
    // length of the text.
    back->setPosition(Vec2(s * (back->getContentSize().width / s / 2 + 48), size.height - 24 * s));
    panel->addChild(back, 1);

    // This n is the slot number and hides the parameter n, the parameter count.
    for (int n = 1; n <= SLOT_COUNT; ++n) {
        // The call is virtual and made after construction, so a derived dialog's own titles appear
        // here.
        const std::string stored = slotTitle(n);
        engine::ui::Button* button = engine::ui::Button::create("input_b.png");
        button->setScale9Enabled(true);
        button->setContentSize(Size(SLOT_WIDTH, 48 * s));
        button->setTitleFontName(DialogKit::TITLE_FONT);
        button->setTitleFontSize(24 * s);
        button->setTitleColor(engine::Color3B::white());
        button->setTitleAlignment(engine::TextHAlignment::LEFT);
        button->setTitleText(stored.empty() ? DialogKit::text("settings.blank") : stored);
        DialogKit::fitTitle(button, SLOT_WIDTH - 2 * DialogKit::BUTTON_TEXT_INSET);
        // The tag doubles as the slot number: touchButtonCallback() reads it from the sender and
        // showSlotTitle() finds the button by it.
        button->setTag(n);
        // Rows are 52 apart and 48 high, leaving gaps of 4. At scale 1 the centres lie at 164, 112
        // and 60.
        button->setPosition(Vec2(size.width / 2, size.height - (52.0f * n) * s - 24 * s));
        button->addTouchEventListener(handler);
        panel->addChild(button, 1);
    }
    return true;
}

std::string SettingsEditor::getSettingTitle(int n) { return store()->getStringForKey(titleKey(n)); }

std::string SettingsEditor::slotTitle(int n) { return getSettingTitle(n); }

void SettingsEditor::saveSettingTitle(int n, std::string text) {
    store()->setStringForKey(titleKey(n), text);
    // The title is read back, so the button shows what the store now holds.
    showSlotTitle(n, getSettingTitle(n));
}

void SettingsEditor::showSlotTitle(int n, const std::string& text) {
    auto* panel = getChildByTag(PANEL_TAG);
    if (auto* button = panel ? dynamic_cast<engine::ui::Button*>(panel->getChildByTag(n)) : nullptr) {
        button->setTitleText(text);
        DialogKit::fitTitle(button, SLOT_WIDTH - 2 * DialogKit::BUTTON_TEXT_INSET);
    }
}

SettingData* SettingsEditor::readSlot(int n, int total) {
    auto* set = new SettingData();
    // The caller's total decides the length, not the store. With 5 asked for and 3 saved, the last
    // two parameters come back as empty texts and 0.
    for (int i = 0; i < total; ++i) {
        set->params.push({store()->getStringForKey(paramKey("code", n, i)),
                          store()->getStringForKey(paramKey("val", n, i)),
                          store()->getIntegerForKey(paramKey("num", n, i))});
    }
    return set;
}

void SettingsEditor::writeSlot(int n, const SettingData& settings) {
    int i = 0;
    for (const SettingParam& p : settings.params) {
        store()->setStringForKey(paramKey("code", n, i), p.code);
        store()->setStringForKey(paramKey("val", n, i), p.value);
        store()->setIntegerForKey(paramKey("num", n, i), p.number);
        ++i;
    }
    // Positions beyond this set left by an earlier, longer save.
    for (;; ++i) {
        bool any = false;
        for (const char* field : {"code", "val", "num"}) {
            if (!store()->hasKey(paramKey(field, n, i))) continue;
            store()->deleteValueForKey(paramKey(field, n, i));
            any = true;
        }
        if (!any) break;
    }
}

void SettingsEditor::loadParam(int n) {
    // Drops the set of an earlier load. The caller's set is merely replaced, since no reference to
    // it was taken.
    if (ownsData_) engine::safeRelease(data);
    data = readSlot(n, count);
    ownsData_ = true;
}

void SettingsEditor::saveParam(int n) {
    // The title typed in editBoxReturn() is stored first; with no set, nothing but the title is
    // written.
    saveSettingTitle(n, title);
    if (data) writeSlot(n, *data);
}

SettingData* SettingsEditor::getSettingsNum(int n) {
    // This replaces `data` in either mode, so a later saveParam() would write the set loaded here.
    loadParam(n);
    return data;
}

void SettingsEditor::openEditor(int n, engine::ui::Widget* slotButton) {
    title.clear();
    // Removes a box left open on another slot, so that one title is edited at a time.
    removeTitleBox();
    const float s = DialogKit::scale();
    // Starts from the stored title rather than the button's text, which may be the placeholder for
    // an empty slot.
    engine::ui::EditBox* box = DialogKit::createEditBox(slotTitle(n), "", s, this);
    box->setContentSize(slotButton->getContentSize());
    box->setPosition(slotButton->getPosition());
    box->setName("editSettingTitle");
    box->setMaxLength(TITLE_MAX_LENGTH);
    box->setTextHorizontalAlignment(engine::TextHAlignment::LEFT);
    // The box shares the button's parent, so the copied position and size fit, and order 2 puts it
    // above the slot buttons at 1.
    slotButton->getParent()->addChild(box, 2);
    titleEditBox = box;
    box->openKeyboard();
}

void SettingsEditor::removeTitleBox() {
    if (!titleEditBox) return;
    titleEditBox->closeKeyboard();
    titleEditBox->removeFromParent();
    // Removal may destroy the box, so the pointer is cleared; a repeated call then does nothing.
    titleEditBox = nullptr;
}

void SettingsEditor::editBoxEditingDidBegin(engine::ui::EditBox*) {}
void SettingsEditor::editBoxEditingDidEnd(engine::ui::EditBox* box) { editBoxTextChanged(box, box->getText()); }
void SettingsEditor::editBoxTextChanged(engine::ui::EditBox*, const std::string&) {}

void SettingsEditor::editBoxReturn(engine::ui::EditBox* box) {
    // The title is kept apart from the box because the box is removed before saveParam() runs.
    title = box->getText();
    box->closeKeyboard();
    addChild(MessageBox::create(DialogKit::text("settings.settingsaveconfirm"), DialogKit::text("scene.confirm"), 0x24,
                                this));
}

bool SettingsEditor::MessageBoxClosing(const MessageBox*, MessageBoxResult result) {
    // Any answer but Yes drops the typed title's box and leaves the store and `data` unchanged.
    if (result != MessageBoxResultYes) {
        removeTitleBox();
        return true;
    }
    if (saveMode) {
        removeTitleBox();
        saveParam(slot);
    } else {
        loadParam(slot);
    }
    // Called last, so the receiver finds the new set in `data` after a load. Its return value is
    // not used.
    if (callback) callback(this, SettingsEditorResultDone);
    return true;
}

void SettingsEditor::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type)) return;
    slot = DialogKit::tagOf(sender);
    if (slot == BACK_TAG) {
        removeTitleBox();
        close();
        return;
    }
    if (slot < 1 || slot > SLOT_COUNT) return;
    if (saveMode) {
        openEditor(slot, dynamic_cast<engine::ui::Widget*>(sender));
        return;
    }
    // An untitled slot counts as empty and is not offered for loading.
    if (slotTitle(slot).empty()) return;
    addChild(MessageBox::create(DialogKit::text("settings.settingloadconfirm"), DialogKit::text("scene.confirm"), 0x24,
                                this));
}

} // namespace btframework
