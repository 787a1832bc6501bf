/*
 * Builds the instrument settings screen and turns its touches into changes of the model's current
 * settings set. One index ties everything together: the position of an entry in the set is also
 * its place in the defaults, the key to its limits, the tag of its button and the number the rules
 * test, so reordering entries means changing all of these. buildView reads the current values from
 * the model; buttons pass touches to the model's touchButtonCallback, and onTouch acts on a
 * finished one. Edits go back through the model's replaceParam, while replacing the whole set also
 * sends EVENT_INIT_SETTINGVIEW.
 */
#include "models/DEDA111ZOSettings.h"

#include <algorithm>
#include <cstdio>

#include "core/LegibleText.h"
#include "core/LocalizedString.h"
#include "core/SettingData.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "models/DEDA111ZO.h"
#include "widgets/MeasRangeValueEditor.h"
#include "widgets/MessageBox.h"
#include "widgets/SettingsEditor.h"

using btframework::LegibleText;
using btframework::SettingData;
using btframework::SettingParam;
using engine::Label;
using engine::Size;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::Layout;
using engine::ui::ListView;
using engine::ui::Widget;

namespace {

// Indexed by position, not by code, since codes repeat. As buildView uses them: 0 to 3 are
// switches, 4 to 9 maximum-measurement limits, 10 to 14 thresholds, 15 to 17 functions, 18 the
// initial-mode switch, 19 to 22 the insulation voltages, and 23 the maximum-measurement switch,
// which has an empty code.
const SettingParam DEFAULTS[DEDA111ZOSettings::COUNT] = {
    {"BA", "on", 0},    {"BB", "on", 0},    {"BC", "on", 0},    {"BD", "on", 0},    {"BE", "200.0", 0},
    {"BE", "200.0", 0}, {"BE", "200.0", 0}, {"BE", "200.0", 0}, {"BF", "2000", 0},  {"BG", "450.0", 0},
    {"BH", "0.100", 0}, {"BH", "0.100", 0}, {"BH", "0.200", 0}, {"BH", "0.400", 0}, {"BI", "100.0", 0},
    {"BJ", "on", 0},    {"BJ", "on", 1},    {"BJ", "on", 2},    {"BK", "on", 0},    {"BL", "on", 0},
    {"BL", "on", 1},    {"BL", "on", 2},    {"BL", "on", 3},    {"", "on", 0},
};

// First and last index are inclusive, and the entries cover 4 to 14 without gap or overlap. Min
// and max stay text because the value editor takes text; the unit starts with a space so it can be
// appended straight to a value.
const DEDA111ZOSettings::Limit LIMITS[] = {
    {4, 7, "5.0", "200.0", "[5.0-200.0MΩ]", " MΩ"},     {8, 8, "210", "2000", "[210-2000Ω]", " Ω"},
    {9, 9, "0.1", "450.0", "[0.1-450.0V]", " V"},       {10, 13, "0.001", "200.000", "[0.001-200.0MΩ]", " MΩ"},
    {14, 14, "100.0", "2000.0", "[100.0-2000Ω]", " Ω"},
};

constexpr const char* ROW_FONT = "fonts/mplus-1c-regular.ttf";
constexpr const char* BUTTON_FONT = "fonts/mplus-1c-medium.ttf";
constexpr float ROW_H = 48;
const engine::Color4B WHITE{255, 255, 255, 255};
const engine::Color4B GREY{160, 160, 160, 255};
// The order must match three index runs: 4 to 7, 10 to 13 and 19 to 22 each go from 50V to 500V.
const char* const VOLTAGES[] = {"50V", "125V", "250V", "500V"};

std::string text(const char* key) { return btframework::LocalizedString::getString(key); }

// Gives an empty text when there is no set or no such entry. addSwitch then shows "on", and a
// limit button shows only its unit.
std::string valueOf(DEDA111ZO* model, int index) {
    const SettingParam* p = model->getSettings() ? model->getSettings()->getParam(index) : nullptr;
    return p ? p->value : "";
}

// The background sits at z-order -1 so that whatever the caller adds later is drawn over it. If
// the picture can't be made, the row still keeps its size and its place in the list.
Layout* row(float width, float height, const char* background) {
    auto* item = Layout::create();
    item->setContentSize(Size(width, height));
    if (auto* bg = engine::Scale9Sprite::create(background)) {
        bg->setContentSize(Size(width, height));
        bg->setPosition(width / 2, height / 2);
        item->addChild(bg, -1);
    }
    return item;
}

// The position is the left edge and vertical middle of the text. The result is null when the label
// can't be made, so a caller that goes on using it must check.
Label* addText(engine::Node* parent, const std::string& s, float size, float left, float y,
               const engine::Color4B& colour = WHITE, const char* font = ROW_FONT) {
    auto* label = Label::createWithTTF(s, font, size);
    if (!label) return nullptr;
    label->setTextColor(colour);
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(left, y);
    parent->addChild(label);
    return label;
}

// Makes both the "on" and the "off" button in the same spot and shows just the one matching the
// value, so a touch can swap them without rebuilding the row. The name is the state the button
// displays, not the one a touch leads to.
void addSwitch(engine::Node* item, DEDA111ZO* model, int index) {
    const std::string value = valueOf(model, index);
    const bool number = !value.empty() && value != "on" && value != "off";
    const Size size = item->getContentSize();
    for (const char* name : {"on", "off"}) {
        auto* button = Button::create(name[1] == 'n' ? "slide_on.png" : "slide_off2.png",
                                      name[1] == 'n' ? "slide_on.png" : "slide_off2.png");
        if (!button) continue;
        button->setName(name);
        button->setTag(index);
        const float w = button->getContentSize().width;
        button->setPosition(size.width - 20 - w / 2, size.height / 2);
        button->setScale(1.2f);
        // A value that is neither empty, "on" nor "off" counts as a number and hides both buttons;
        // an empty value shows "on".
        button->setVisible(!number && (value.empty() ? std::string(name) == "on" : value == name));
        button->addTouchEventListener([model](engine::Ref* sender, Widget::TouchEventType type) {
            model->touchButtonCallback(sender, int(type));
        });
        item->addChild(button);
    }
}

// Pass a null key for the voltage rows 19 to 22, which take their caption from VOLTAGES: index 20
// gives "125V".
Layout* switchRow(float width, DEDA111ZO* model, const char* key, int index) {
    auto* item = row(width, ROW_H, "devsup_cell_center_0.png");
    const bool indented = (index >= 15 && index <= 17) || (index >= 19 && index <= 22);
    if (key) addText(item, text(key), 24, indented ? 52 : 36, ROW_H / 2);
    if (index >= 19 && index <= 22) addText(item, VOLTAGES[index - 19], 24, 164, ROW_H / 2);
    // Entry 15 gets no switch because applyRules derives it from the voltage entries 19 to 22; a
    // hand-set value would be overwritten there.
    if (index != 15) addSwitch(item, model, index);
    return item;
}

Layout* textRow(float width, const char* key, float size) {
    auto* item = row(width, 144, "devsup_cell_center_0.png");
    auto* label = Label::createWithTTF(text(key), ROW_FONT, size, Size(width / 1.1f, 0), engine::TextHAlignment::LEFT,
                                       engine::TextVAlignment::CENTER);
    if (label) {
        label->setTextColor(WHITE);
        label->enableWrap(true);
        // The shift depends on the text size, indenting small text under its heading. With a width
        // of 660 the text wraps at 600, so size 24 spans 25 to 625 and size 18 spans 54 to 654.
        label->setPosition(width / 2 + (size >= 24 ? -5.0f : 24.0f), 72);
        item->addChild(label);
    }
    return item;
}

// The whole row is one button. A title key wins over the voltage; with neither (null and 0) only
// the value is shown, as for the earth threshold, whose title is in the row above.
void addLimitButton(engine::Node* item, DEDA111ZO* model, int index, int voltage, const char* titleKey) {
    const Size size = item->getContentSize();
    auto* button = Button::create("devsup_cell_center_0.png", "devsup_cell_center_1.png");
    if (!button) return;
    button->setScale9Enabled(true);
    button->setContentSize(size);
    button->setPosition(size.width / 2, size.height / 2);
    button->setName("threshold");
    button->setTag(index);
    button->addTouchEventListener(
        [model](engine::Ref* sender, Widget::TouchEventType type) { model->touchButtonCallback(sender, int(type)); });
    if (titleKey)
        addText(button, text(titleKey), 24, 52, size.height / 2);
    else if (voltage > 0)
        addText(button, std::to_string(voltage) + "V", 20, 68, size.height / 2);
    const DEDA111ZOSettings::Limit* limit = DEDA111ZOSettings::limitOf(index);
    if (Label* value =
            addText(button, valueOf(model, index) + (limit ? limit->unit : ""), 20, 0, size.height / 2, GREY)) {
        // addText anchors on the left, so the anchor moves to the right edge here; values of
        // different length then end at the same place, 20 in from the side.
        value->setAnchorPoint(Vec2(1, 0.5f));
        value->setPosition(size.width - 20, size.height / 2);
        // onTouch finds the label by this name to show an edited value.
        value->setName("value");
    }
    item->addChild(button);
}

// A negative switchIndex means a title without a switch.
Layout* limitTitleRow(float width, DEDA111ZO* model, const char* key, int switchIndex) {
    auto* item = row(width, ROW_H, "devsup_cell_top_0.png");
    addText(item, text(key), 24, 52, ROW_H / 2);
    if (switchIndex >= 0) addSwitch(item, model, switchIndex);
    return item;
}

Layout* limitValueRow(float width, DEDA111ZO* model, int index, int voltage) {
    auto* item = Layout::create();
    item->setContentSize(Size(width, ROW_H));
    addLimitButton(item, model, index, voltage, nullptr);
    return item;
}

// The button gets no name, and that is how onTouch tells it from the limit buttons and switches:
// its tag is an action, not an index into the set.
Button* actionButton(float width, const char* key, int tag, DEDA111ZO* model) {
    auto* button = Button::create("settingbtn_0.png", "settingbtn_1.png");
    if (!button) return nullptr;
    button->setScale9Enabled(true);
    button->setContentSize(Size(width, 48));
    button->setTag(tag);
    button->setTitleFontName(BUTTON_FONT);
    button->setTitleFontSize(20);
    button->setTitleColor(engine::Color3B(0, 0, 0));
    button->setTitleText(text(key));
    button->addTouchEventListener(
        [model](engine::Ref* sender, Widget::TouchEventType type) { model->touchButtonCallback(sender, int(type)); });
    return button;
}

// The help texts stand `pad` in from the list's sides, off the screen's edge.
Layout* headBlock(float width, float pad, DEDA111ZO* model) {
    auto make = [&](const char* key, float size) {
        // The lower bound keeps the wrap width positive when the padding takes up the whole list
        // width.
        auto* label = Label::createWithTTF(text(key), ROW_FONT, size, Size(std::max(1.0f, width - 2 * pad), 0),
                                           engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
        if (label) {
            label->setTextColor(WHITE);
            label->enableWrap(true);
        }
        return label;
    };
    Label* description = make("settings.description", 24);
    Label* note = make("settings.initdescription", 18);
    Button* load = actionButton(width, "settings.load", DEDA111ZOSettings::LOAD, model);
    Button* initialise = actionButton(width, "settings.init", DEDA111ZOSettings::INITIALISE, model);
    const float dh = description ? description->getContentSize().height : 0;
    const float nh = note ? note->getContentSize().height : 0;
    // The labels must exist first, since their wrapped heights decide the block's height. With
    // texts of 60 and 40 the block is 60 + 48 + 30 + 48 + 40 + 40 = 266 high, the last 40 being
    // left free at the bottom.
    const float height = dh + 48 + 30 + 48 + nh + 40;
    auto* item = Layout::create();
    item->setContentSize(Size(width, height));
    float top = height;
    // Places a node centred below the previous one and moves the cursor down by its height. For a
    // block of 266 and a description of 60, the description is centred at 236 and the load button
    // at 182. The cursor moves even for a null node, so the rest keep their places.
    auto place = [&](engine::Node* node, float h) {
        if (node) {
            node->setPosition(width / 2, top - h / 2);
            item->addChild(node);
        }
        top -= h;
    };
    place(description, dh);
    place(load, 48);
    top -= 30;
    place(initialise, 48);
    place(note, nh);
    return item;
}

Layout* actionBlock(float width, DEDA111ZO* model) {
    auto* item = Layout::create();
    item->setContentSize(Size(width, 128));
    if (Button* apply = actionButton(width, "settings.apply", DEDA111ZOSettings::APPLY, model)) {
        apply->setPosition(width / 2, 118);
        item->addChild(apply);
    }
    if (Button* save = actionButton(width, "settings.save", DEDA111ZOSettings::SAVE, model)) {
        // One button height and a gap of 30 lower: the centre is at 40, so its top edge is at 64
        // and the upper button's bottom edge at 94.
        save->setPosition(width / 2, 118 - 48 - 30);
        item->addChild(save);
    }
    return item;
}

// Falls back to the running scene when the node is null or not attached to a scene.
engine::Node* sceneOf(engine::Node* node) {
    if (auto* scene = node ? node->getScene() : nullptr) return scene;
    return engine::Director::getInstance()->getRunningScene();
}

} // namespace

// Returns a new set, or null when memory runs out. Nothing here keeps or releases it, so ownership
// passes to the caller.
SettingData* DEDA111ZOSettings::createDefaults() {
    auto* set = new (std::nothrow) SettingData();
    if (!set) return nullptr;
    for (const SettingParam& p : DEFAULTS) set->params.push(p);
    return set;
}

// An index inside the set overwrites that entry, and an empty code keeps the old one. An index
// outside it, negative ones included, appends a new entry instead, so a wrong index makes the set
// grow.
void DEDA111ZOSettings::replaceParam(SettingData& set, int index, std::string code, std::string value, int number) {
    if (index >= 0 && std::size_t(index) < set.params.size()) {
        SettingParam& p = set.params[index];
        if (!code.empty()) p.code = std::move(code);
        p.value = std::move(value);
        p.number = number;
        return;
    }
    set.params.push({std::move(code), std::move(value), number});
}

// Keeps at least one measuring function enabled. Insulation (15) follows the voltages: on while
// one of 19 to 22 is not "off", otherwise off. If that leaves earth (16) and voltage (17) off too,
// 17 is switched on; with 16 on, 17 stays as it is.
void DEDA111ZOSettings::applyRules(SettingData& set) {
    // The entries are read by fixed index below, so a shorter set is left untouched. It also means
    // replaceParam overwrites here and never appends.
    if (!set.params.hasAtLeast(COUNT)) return;
    auto& p = set.params;
    const bool noVoltage = p[19].value == "off" && p[20].value == "off" && p[21].value == "off" && p[22].value == "off";
    if (noVoltage) {
        replaceParam(set, 15, "BJ", "off", 0);
        if (p[16].value == "off" && p[17].value == "off") replaceParam(set, 17, "BJ", "on", 2);
    } else {
        replaceParam(set, 15, "BJ", "on", 0);
    }
}

// The set travels as a bare pointer, so a listener has to know that the event carries a
// SettingData.
void DEDA111ZOSettings::dispatch(const char* event, SettingData* set) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(event, set);
}

// Null means the entry has no numeric limits, as with the switches. Index 12 falls in 10 to 13 and
// so gets 0.001 to 200.000.
const DEDA111ZOSettings::Limit* DEDA111ZOSettings::limitOf(int index) {
    for (const Limit& l : LIMITS)
        if (index >= l.first && index <= l.last) return &l;
    return nullptr;
}

// Rows appear in the order they are added, which differs from the index order; the index passed to
// each row is what binds it to its entry.
void DEDA111ZOSettings::buildView(ListView* list, DEDA111ZO* model) {
    if (!list || !model) return;
    const float width = list->getContentSize().width;
    auto add = [list](Widget* item) {
        if (item) list->pushBackCustomItem(item);
    };
    add(headBlock(width, std::max(4.0f, LegibleText::edgeMargin(list)), model));
    add(switchRow(width, model, "settings.led", 0));
    add(switchRow(width, model, "settings.bzr", 1));
    add(textRow(width, "settings.comp", 24));
    add(limitTitleRow(width, model, "settings.meggthreshold", 2));
    // atoi stops at the "V", so "50V" gives 50, and addLimitButton puts the "V" back for the
    // caption.
    for (int i = 0; i < 4; ++i) add(limitValueRow(width, model, 10 + i, std::atoi(VOLTAGES[i])));
    add(limitTitleRow(width, model, "settings.earththreshold", 3));
    add(limitValueRow(width, model, 14, 0));
    add(switchRow(width, model, "settings.maxmeas", 23));
    add(textRow(width, "settings.maxmeasdescription", 18));
    if (auto* item = row(width, ROW_H, "devsup_cell_top_0.png")) {
        addLimitButton(item, model, 9, 0, "settings.maxvolt");
        add(item);
    }
    add(limitTitleRow(width, model, "settings.maxmegg", -1));
    for (int i = 0; i < 4; ++i) add(limitValueRow(width, model, 4 + i, std::atoi(VOLTAGES[i])));
    if (auto* item = row(width, ROW_H, "devsup_cell_top_0.png")) {
        addLimitButton(item, model, 8, 0, "settings.maxearth");
        add(item);
    }
    add(textRow(width, "settings.function", 24));
    add(textRow(width, "settings.functiondescription", 18));
    add(switchRow(width, model, "settings.function.volt", 17));
    add(switchRow(width, model, "settings.function.megg", 15));
    for (int i = 19; i <= 22; ++i) add(switchRow(width, model, nullptr, i));
    add(switchRow(width, model, "settings.function.earth", 16));
    add(switchRow(width, model, "settings.initmode", 18));
    add(textRow(width, "settings.initmodedescription", 18));
    if (auto* gap = Layout::create()) {
        gap->setContentSize(Size(width, 320));
        add(gap);
    }
    add(actionBlock(width, model));
}

void DEDA111ZOSettings::onTouch(DEDA111ZO* model, engine::Ref* sender, int type) {
    auto* widget = dynamic_cast<Widget*>(sender);
    // Only the end of a touch on the widget acts; the other touch phases arrive through the same
    // callback and are dropped.
    if (!model || !widget || type != int(Widget::TouchEventType::ENDED)) return;
    const std::string name = widget->getName();
    const int tag = widget->getTag();
    SettingData* set = model->getSettings();
    if (!set) return;

    // Names are tested before the tag switch because on named buttons the tag is an index into the
    // set, which must not be read as an action.
    if (name == "threshold") {
        const Limit* limit = limitOf(tag);
        const SettingParam* p = set->getParam(tag);
        if (!limit || !p) return;
        auto* button = widget;
        // The callback runs after this function has returned, so it captures the limit, which
        // points into the static table, and asks the model for its current set again instead of
        // keeping the local pointer.
        auto* editor = btframework::MeasRangeValueEditor::create(
            p->value, text("settings.edit") + limit->rangeText, limit->min, limit->max,
            [model, button, limit, tag](btframework::MeasRangeValueEditor* e, MeasRangeValueEditorResult r) {
                if (r == MeasRangeValueEditorResultOK) {
                    // The stored text and the displayed text are both the result of bounded, not
                    // the raw entry, so row and set agree.
                    const std::string v = btframework::MeasRangeValueEditor::bounded(e->value, limit->min, limit->max);
                    const SettingParam* old = model->getSettings()->getParam(tag);
                    model->replaceParam(tag, old ? old->code : "", v, 0);
                    if (auto* label = button->getChildByNameAs<Label>("value")) label->setString(v + limit->unit);
                }
                return true;
            });
        if (editor) sceneOf(widget)->addChild(editor, 100);
        return;
    }
    if (name == "on" || name == "off") {
        const SettingParam* p = set->getParam(tag);
        if (!p) return;
        // The name is the state shown before the touch, so the opposite is stored: touching "off"
        // stores "on". Code and number are passed on unchanged.
        model->replaceParam(tag, p->code, name == "off" ? "on" : "off", p->number);
        if (auto* parent = widget->getParent()) {
            widget->setVisible(false);
            if (auto* other = parent->getChildByName(name == "on" ? "off" : "on")) other->setVisible(true);
        }
        return;
    }
    switch (tag) {
    case LOAD:
    case SAVE: {
        const bool save = tag == SAVE;
        auto* editor = btframework::SettingsEditor::create(
            save, int(COUNT), set, [model, save](btframework::SettingsEditor* e, SettingsEditorResult r) {
                // Only a confirmed load with a complete set replaces the current one; a shorter
                // set is ignored, since view and rules address entries by fixed index. When
                // saving, the callback changes nothing.
                if (!save && int(r) == 1 && e->data && e->data->params.hasAtLeast(COUNT)) {
                    model->useSettings(e->data);
                    // The event goes out after the switch and carries the model's new set; the
                    // local pointer was taken before and may refer to the released one.
                    dispatch(EVENT_INIT_SETTINGVIEW, model->getSettings());
                }
                return true;
            });
        if (editor) sceneOf(widget)->addChild(editor, 100);
        break;
    }
    case INITIALISE:
        model->createData();
        dispatch(EVENT_INIT_SETTINGVIEW, model->getSettings());
        break;
    case APPLY:
        // Nothing is applied at this point. The model is the box's delegate and gets the answer in
        // MessageBoxClosing.
        if (auto* box =
                btframework::MessageBox::create(text("settings.applyconfirm"), text("scene.confirm"), 36, model))
            sceneOf(widget)->addChild(box, 100);
        break;
    default: break;
    }
}
