/*
 * Builds the device setup screen of model Q112 as rows in a list view and turns taps on those rows
 * into changes of the model's settings block or calls on the model. A row id does double duty: it
 * is the tag of the row's widgets and the key by which OVKQ112BTSetupRows finds the bound field.
 * build() must come first, since it sets the width the row makers use and fills the row registries
 * that later refreshes search. Edits go only into the edited block; reading and applying settings
 * are separate model calls behind their own buttons.
 */
#include "models/OVKQ112BTSetupView.h"

#include <algorithm>

#include "core/AppShell.h"
#include "core/LegibleText.h"
#include "core/LocalizedString.h"
#include "core/StringUtils.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/EaseBackOut.h"
#include "engine/FadeOut.h"
#include "engine/Label.h"
#include "engine/MoveTo.h"
#include "engine/RemoveSelf.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "models/OVKQ112BT.h"
#include "models/OVKQ112BTSetupFileManager.h"
#include "models/OVKQ112BTSetupRows.h"
#include "widgets/MeasRangeValueEditor.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalSelection.h"

using engine::Size;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::Layout;
using engine::ui::ListView;
using engine::ui::Widget;
using Rows = OVKQ112BTSetupRows;

namespace {

constexpr const char* MEDIUM_FONT = "fonts/mplus-1c-medium.ttf";
constexpr const char* REGULAR_FONT = "fonts/mplus-1c-regular.ttf";
// Height of an ordinary row. Several texts are placed at a literal 24, its half, so a change here
// has to be carried into those places too.
constexpr float ROW_H = 48;
const engine::Color4B WHITE(255, 255, 255, 255);
const engine::Color4B GREY(160, 160, 160, 255);
const engine::Color4F LINE_COLOUR(0.1796875f, 0.2265625f, 0.296875f, 1.0f);

// Backgrounds of a framed group: one top row, centre rows, one bottom row, or SINGLE for a group
// of one row. The "_0.png" ending matters, because pressedOf() derives the pressed picture from
// it.
constexpr const char* TOP = "devsup_cell_top_0.png";
constexpr const char* CENTER = "devsup_cell_center_0.png";
constexpr const char* BOTTOM = "devsup_cell_bottom_0.png";
constexpr const char* SINGLE = "devsup_cell_0.png";

// The download-format chooser's texts (keys), by row index.
const char* const DOWNLOAD_FORMATS[2] = {"Q112.item.dl.csv", "Q112.item.dl.mrv2"};

// The order is that of test slots 0 to 6, and row ids are counted up from it, so moving an entry
// would bind its text to another voltage's field.
const char* const VOLTAGES[] = {"25V", "50V", "100V", "125V", "250V", "500V", "1000V"};
// Six entries, in the order of rcdFunction within one test. createDeviceSetupView_RCD steps its
// ids by 6 per test and relies on this count.
const char* const CURRENTS[] = {"15mA", "30mA", "50mA", "100mA", "200mA", "500mA"};
// One mark per program step. The number of marks sets how many step rows are built, so it has to
// agree with PROGRAM_STEPS.
const char* const STEP_MARKS[] = {"①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧", "⑨", "⑩"};

std::string text(const char* key) { return btframework::LocalizedString::getString(key, key); }

// Swaps the ending for the pressed one, e.g. "devsup_cell_top_0.png" gives
// "devsup_cell_top_1.png". A name without "_0.png" comes back unchanged, so such a button looks
// the same while pressed.
std::string pressedOf(const std::string& normal) {
    const auto at = normal.rfind("_0.png");
    return at == std::string::npos ? normal : normal.substr(0, at) + "_1.png";
}

// Gives null when the label cannot be created, so callers test the result before they measure or
// add it.
engine::Label* label(const std::string& s, const char* font, float size, const engine::Color4B& colour) {
    auto* l = engine::Label::createWithTTF(s, font, size);
    if (l) l->setTextColor(colour);
    return l;
}

// A text placed by its centre, its left edge at the inset.
engine::Label* addText(engine::Node* parent, const std::string& s, const char* font, float size, float inset, float y,
                       const engine::Color4B& colour = WHITE) {
    auto* l = label(s, font, size, colour);
    if (!l) return nullptr;
    // The position is the text's centre, so half the width is added to keep the left edge at the
    // inset: a text 100 wide at inset 36 is centred at 86.
    l->setPosition(l->getContentSize().width / 2 + inset, y);
    parent->addChild(l);
    return l;
}

void addSeparator(engine::Node* parent, float width, float y) {
    if (auto* line = engine::DrawNode::create()) {
        line->drawSegment(Vec2(0, y), Vec2(width, y), 0.5f, LINE_COLOUR);
        parent->addChild(line);
    }
}

Layout* item(float width, float height) {
    auto* l = Layout::create();
    l->setContentSize(Size(width, height));
    return l;
}

void fill(engine::Node* node, const std::string& picture) {
    const Size size = node->getContentSize();
    if (auto* bg = engine::Scale9Sprite::create(picture)) {
        // The size is set before the picture is added and the order is -1, so the stretched
        // picture lies behind the row's texts and buttons.
        bg->setContentSize(size);
        bg->setPosition(size.width / 2, size.height / 2);
        node->addChild(bg, -1);
    }
}

// Dialogs and choosers are added to the scene instead of the tapped row, so they are not part of
// the scrolling list. The running scene stands in when the node is null or not in a scene.
engine::Node* sceneOf(engine::Node* node) {
    if (auto* scene = node ? node->getScene() : nullptr) return scene;
    return engine::Director::getInstance()->getRunningScene();
}

} // namespace

// The model is kept as a plain pointer, neither retained nor released here, so it has to outlive
// the view. The list and the registered rows, in contrast, are retained.
OVKQ112BTSetupView::OVKQ112BTSetupView(OVKQ112BT* model) : model_(model) {}

OVKQ112BTSetupView::~OVKQ112BTSetupView() {
    releaseRows();
    if (list_) list_->release();
}

// Gives back the one reference taken per registered row. Both registries are emptied in the same
// step, so no released pointer can be found again.
void OVKQ112BTSetupView::releaseRows() {
    for (auto& [name, row] : rows_) row->release();
    rows_.clear();
    for (Layout* row : programRows_) row->release();
    programRows_.clear();
}

void OVKQ112BTSetupView::registerRow(const std::string& name, Layout* row) {
    row->setName(name);
    // Retained before the old entry is released: if the same row is registered twice under one
    // name, its count cannot drop to zero in between.
    row->retain();
    if (auto it = rows_.find(name); it != rows_.end()) it->second->release();
    rows_[name] = row;
}

// Searches only the "slide.<id>" and "threshold.<id>" rows. Program rows share one name and are
// kept in programRows_ instead.
Layout* OVKQ112BTSetupView::findRow(const std::string& name) const {
    auto it = rows_.find(name);
    return it == rows_.end() ? nullptr : it->second;
}

// --- building ------------------------------------------------------------------------------------

void OVKQ112BTSetupView::build(ListView* list) {
    // A rebuild makes rows with the same names again, so the rows of the former build are dropped
    // first. The new list is then retained before the old one is released, which keeps it alive
    // when both are the same list. With a null list the view ends up holding nothing.
    releaseRows();
    if (list) list->retain();
    if (list_) list_->release();
    list_ = list;
    if (!list) return;
    // Stored before any row is made, because all the row makers size and place their parts from
    // width_.
    width_ = list->getContentSize().width;
    const float w = width_;
    auto handler = [this](engine::Ref* sender, Widget::TouchEventType type) { onTouch(sender, type); };
    auto actionButton = [&](const char* key, int tag) {
        auto* b = Button::create("settingbtn_0.png", "settingbtn_1.png");
        b->setScale9Enabled(true);
        b->setContentSize(Size(w, ROW_H));
        b->setTag(tag);
        b->setTitleFontName(MEDIUM_FONT);
        b->setTitleFontSize(20);
        b->setTitleColor(engine::Color3B(0, 0, 0));
        b->setTitleText(text(key));
        b->addTouchEventListener(handler);
        return b;
    };

    // Read block.
    Layout* read = item(w, 96);
    Button* readButton = actionButton("settings.read", READ);
    readButton->setName("settings.read");
    readButton->setPosition(w / 2, 64);
    read->addChild(readButton);
    // The help texts keep off the screen's edge.
    const float pad = std::max(4.0f, btframework::LegibleText::edgeMargin(list));
    // The separator goes 2 below the text's lower edge, so it follows the height of the translated
    // text. Without a label there is nothing to measure and the line is left out.
    if (auto* l = addText(read, text("settings.description2"), MEDIUM_FONT, 20, pad, 24))
        addSeparator(read, w, 24 - l->getContentSize().height / 2 - 2);
    list->pushBackCustomItem(read);

    createDeviceSetupView_General(list);

    Layout* explanation = item(w, ROW_H);
    addText(explanation, text("settings.description3"), MEDIUM_FONT, 20, pad, 24);
    list->pushBackCustomItem(explanation);

    // Load block: load and initialise with the note under them.
    Layout* load = item(w, 176);
    Button* loadButton = actionButton("settings.load2", LOAD);
    loadButton->setName("settings.load2");
    // The block is laid out from its top, 176, downwards. With h = 48, load is centred at 152 and
    // initialise at 80, leaving a gap of 24 between them, and the note's upper edge comes at 54.
    const float h = loadButton->getContentSize().height;
    loadButton->setPosition(w / 2, 176 - h / 2);
    load->addChild(loadButton);
    Button* initButton = actionButton("settings.init", INITIALISE);
    initButton->setName("settings.init");
    initButton->setPosition(w / 2, 176 - h - 24 - h / 2);
    load->addChild(initButton);
    // Height 0 lets the wrapped text take as many lines as it needs; the height is measured
    // afterwards to place the note and the line under it. The width is kept at 1 or more, so a
    // very narrow list does not give a zero or negative wrap width.
    if (auto* note = engine::Label::createWithTTF(text("settings.initdescription"), REGULAR_FONT, 18,
                                                  Size(std::max(1.0f, w - 2 * pad), 0), engine::TextHAlignment::LEFT,
                                                  engine::TextVAlignment::TOP)) {
        note->setTextColor(WHITE);
        note->enableWrap(true);
        const float top = 176 - 2 * h - 24 - 2;
        const float nh = note->getContentSize().height;
        note->setPosition(pad + note->getContentSize().width / 2, top - nh / 2);
        load->addChild(note);
        addSeparator(load, w, top - nh - 2);
    }
    list->pushBackCustomItem(load);

    createDeviceSetupView_INSU(list);
    createDeviceSetupView_RCD(list);
    createDeviceSetupView_EARTH(list);
    createDeviceSetupView_CONT(list);
    createDeviceSetupView_EVSE(list);

    Layout* apply = item(w, 144);
    Button* applyButton = actionButton("settings.apply", APPLY);
    applyButton->setName("settings.apply");
    applyButton->setPosition(w / 2, 104);
    apply->addChild(applyButton);
    Button* saveButton = actionButton("settings.save", SAVE);
    saveButton->setName("settings.save");
    // One button height and a gap of 24 below apply: with a height of 48 the two centres are 104
    // and 32.
    saveButton->setPosition(w / 2, 104 - (applyButton->getContentSize().height + 24));
    apply->addChild(saveButton);
    list->pushBackCustomItem(apply);

    // Runs once the rows are in place. refreshProgramItems follows last because it sets the final
    // state of the program rows, which are created without regard to which steps are free.
    showNotice(list);
    refreshProgramItems();
}

namespace {

// Section title with a line under it, used as the first item of each test section. The line is
// placed from the measured text height and is missing if the label could not be made.
Layout* sectionHeader(float w, const std::string& title) {
    Layout* header = item(w, ROW_H);
    if (auto* l = addText(header, title, MEDIUM_FONT, 20, 20, 24))
        addSeparator(header, w, 24 - l->getContentSize().height / 2 - 2);
    return header;
}

} // namespace

void OVKQ112BTSetupView::createDeviceSetupView_General(ListView* list) {
    const float w = width_;
    list->pushBackCustomItem(sectionHeader(w, text("Q112.title1")));
    struct GeneralRow {
        const char* picture;
        int tag;
        const char* name;
        const char* key;
        const char* hint;
    };
    // These two rows are buttons put straight into the list, with no layout around them. They are
    // recognised in onTouch by their tags, and as they show no field of the block they are not
    // registered.
    for (const GeneralRow& r : {GeneralRow{TOP, CLOCK, "clock", "Q112.item.clock", "Q112.item.clock.message"},
                                GeneralRow{BOTTOM, DOWNLOAD, "download", "Q112.item.dl", "Q112.item.dl.meaasage"}}) {
        auto* b = Button::create(r.picture, pressedOf(r.picture));
        b->setScale9Enabled(true);
        b->setContentSize(Size(w, ROW_H));
        b->setTag(r.tag);
        b->setName(r.name);
        b->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onTouch(s, t); });
        addText(b, text(r.key), REGULAR_FONT, 24, 36, 21);
        if (auto* hint = label(text(r.hint), REGULAR_FONT, 20, GREY)) {
            // Right-aligned: the hint's right edge stays 20 from the row's edge whatever the
            // length of the translated text.
            hint->setPosition(w - 4 - 16 - hint->getContentSize().width / 2, 21);
            b->addChild(hint);
        }
        list->pushBackCustomItem(b);
    }
    list->pushBackCustomItem(item(w, 8));
}

// A run of rows of one kind ('s' switch, 'l' limit, 'p' program, 't' text)
// with ids from firstId: centre backgrounds, the last one bottom when asked.
void OVKQ112BTSetupView::addRun(ListView* list, char kind, int firstId, const std::vector<std::string>& texts,
                                float inset, int size, bool lastBottom) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Only the last row of a run can get the bottom picture. A caller passes false when more
        // rows of the same frame follow, so that the frame is not closed too early.
        const std::string bg = lastBottom && i + 1 == texts.size() ? BOTTOM : CENTER;
        // Ids run on without gaps, so the order of the texts must match the order of the bound
        // fields: texts {"0°", "180°"} from id 35 become rows 35 and 36.
        const int id = firstId + int(i);
        switch (kind) {
        case 's': createDeviceSetupViewSlide(list, texts[i], id, bg, inset, size); break;
        case 'l': createDeviceSetupViewThreshold(list, texts[i], id, bg, pressedOf(bg), inset, size); break;
        case 'p': createDeviceSetupViewProgramText(list, texts[i], id, bg, pressedOf(bg), inset, size); break;
        default: createDeviceSetupViewString(list, texts[i], id, bg, inset, size); break;
        }
    }
}

void OVKQ112BTSetupView::createDeviceSetupView_INSU(ListView* list) {
    const float w = width_;
    const std::vector<std::string> volts(std::begin(VOLTAGES), std::end(VOLTAGES));
    std::vector<std::string> functions = volts;
    // Follows the row ids, not the test slots: SPD is row 14 although it is slot 9, and the EVSE
    // voltages are rows 15 and 16 although they are slots 7 and 8. Sorting this list by slot would
    // make the switches change the wrong tests.
    functions.insert(functions.end(), {"SPD", "125V(EVSE)", "250V(EVSE)"});
    list->pushBackCustomItem(sectionHeader(w, text("settings.maxmegg")));
    struct Block {
        const char* key;
        char kind;
        int firstId;
        const std::vector<std::string>* texts;
    };
    // Each block becomes one framed group with a heading row. The first ids give rows 7-16 for the
    // functions, 40-46 for the locks, 47-53 for the upper limits and 54-60 for the comparators.
    for (const Block& b : {Block{"settings.function", 's', 7, &functions}, Block{"settings.lock", 's', 40, &volts},
                           Block{"settings.ulimit", 'l', 47, &volts}, Block{"settings.comp2", 'l', 54, &volts}}) {
        // Id -1 marks a heading, which has no field and is not registered.
        createDeviceSetupViewString(list, text(b.key), -1, TOP, 36, 24);
        addRun(list, b.kind, b.firstId, *b.texts, 52, 20, true);
        list->pushBackCustomItem(item(w, 8));
    }
}

void OVKQ112BTSetupView::createDeviceSetupView_RCD(ListView* list) {
    const float w = width_;
    const std::vector<std::string> currents(std::begin(CURRENTS), std::end(CURRENTS));
    list->pushBackCustomItem(sectionHeader(w, text("Q112.rcd")));
    createDeviceSetupViewString(list, text("settings.function"), -1, TOP, 36, 24);
    // ×1/2, ×1 and the ramp test, each for the six rated currents.
    const char* const tests[] = {"×1/2", "×1", "Ramp"};
    // Test t takes the ids 17 + 6t onwards: 17-22 for ×1/2, 23-28 for ×1 and 29-34 for the ramp.
    // These runs leave the frame open, and the polarity rows below close it.
    for (int t = 0; t < 3; ++t) {
        createDeviceSetupViewString(list, tests[t], -1, CENTER, 52, 24);
        addRun(list, 's', 17 + 6 * t, currents, 68, 20, false);
    }
    createDeviceSetupViewString(list, text("settings.polarity"), -1, CENTER, 52, 24);
    addRun(list, 's', 35, {"0°", "180°"}, 68, 20, true);
    list->pushBackCustomItem(item(w, 8));
    createDeviceSetupViewThreshold(list, text("settings.rcdtime") + "(x1/2）", 64, SINGLE, "devsup_cell_1.png", 36, 24);
    list->pushBackCustomItem(item(w, 8));
}

void OVKQ112BTSetupView::createDeviceSetupView_EARTH(ListView* list) {
    const float w = width_;
    // The order is that of the earth methods in the block. Both runs below use it, the switches as
    // rows 37-39 and the comparators as rows 61-63.
    const std::vector<std::string> methods = {text("Q112.earth.2W"), text("Q112.earth.3W"), text("Q112.earth.E-CHECK")};
    list->pushBackCustomItem(sectionHeader(w, text("settings.maxearth")));
    createDeviceSetupViewString(list, text("settings.function"), -1, TOP, 36, 24);
    addRun(list, 's', 37, methods, 52, 20, true);
    list->pushBackCustomItem(item(w, 8));
    createDeviceSetupViewString(list, text("settings.comp3"), -1, TOP, 36, 24);
    addRun(list, 'l', 61, methods, 52, 20, true);
    list->pushBackCustomItem(item(w, 8));
}

void OVKQ112BTSetupView::createDeviceSetupView_CONT(ListView* list) {
    list->pushBackCustomItem(sectionHeader(width_, text("Q112.cont")));
    createDeviceSetupViewThreshold(list, text("Q112.item.cont.buzzer"), 66, SINGLE, "devsup_cell_1.png", 36, 24);
    list->pushBackCustomItem(item(width_, 8));
}

void OVKQ112BTSetupView::createDeviceSetupView_EVSE(ListView* list) {
    list->pushBackCustomItem(sectionHeader(width_, "EVSE"));
    createDeviceSetupViewString(list, text("Q112.item.prog"), -1, TOP, 36, 24);
    std::vector<std::string> steps;
    for (const char* mark : STEP_MARKS) steps.push_back(text("Q112.item.prog_") + mark);
    // The frame stays open after the ten steps because the switch row 67 closes it. That row
    // stands last on the screen although its id is lower than those of the steps.
    addRun(list, 'p', FIRST_PROGRAM, steps, 52, 20, false);
    createDeviceSetupViewSlide(list, text("Q112.item.prog.help"), 67, BOTTOM, 36, 24);
    list->pushBackCustomItem(item(width_, 8));
}

// --- rows ----------------------------------------------------------------------------------------

Layout* OVKQ112BTSetupView::baseRow(const std::string& s, const std::string& background, float inset, int size) {
    Layout* row = item(width_, ROW_H);
    fill(row, background);
    addText(row, s, REGULAR_FONT, float(size), inset, ROW_H / 2);
    return row;
}

void OVKQ112BTSetupView::createDeviceSetupViewString(ListView* list, const std::string& s, int,
                                                     const std::string& background, float inset, int size) {
    list->pushBackCustomItem(baseRow(s, background, inset, size));
}

// A switch is two buttons in the same place, "on" and "off", of which the one matching the field's
// value is visible. Both carry the row id as tag, and the name tells onTouch which was tapped.
void OVKQ112BTSetupView::createDeviceSetupViewSlide(ListView* list, const std::string& s, int rowId,
                                                    const std::string& background, float inset, int size) {
    Layout* row = baseRow(s, background, inset, size);
    registerRow(btframework::StringUtils::format("slide.%d", rowId), row);
    const std::string value = Rows::getSetupValueText(model_->getEditedSetup(), rowId);
    for (const char* name : {"on", "off"}) {
        const std::string picture = std::string(name) == "on" ? "slide_on.png" : "slide_off2.png";
        auto* b = Button::create(picture, picture);
        b->setScale9Enabled(true);
        b->setName(name);
        b->setTag(rowId);
        b->setPosition(width_ - 4 - 16 - b->getContentSize().width / 2, 24);
        // Relies on a flag row's value text being exactly "on" or "off"; with any other text both
        // buttons would be hidden and the switch could not be tapped.
        b->setVisible(value == name);
        b->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType t) { onTouch(sender, t); });
        row->addChild(b);
    }
    list->pushBackCustomItem(row);
}

// The whole row is one button, and the value label is a child of that button, not of the row. The
// range editor's callback looks it up by the same path, "threshold" and then "value", so these
// names have to stay in step.
void OVKQ112BTSetupView::createDeviceSetupViewThreshold(ListView* list, const std::string& s, int rowId,
                                                        const std::string& normal, const std::string& pressed,
                                                        float inset, int size) {
    Layout* row = item(width_, ROW_H);
    registerRow(btframework::StringUtils::format("threshold.%d", rowId), row);
    auto* b = Button::create(normal, pressed);
    b->setScale9Enabled(true);
    b->setContentSize(Size(width_, ROW_H));
    b->setPosition(width_ / 2, ROW_H / 2);
    b->setTag(rowId);
    b->setName("threshold");
    b->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType t) { onTouch(sender, t); });
    row->addChild(b);
    addText(row, s, REGULAR_FONT, float(size), inset, ROW_H / 2);
    if (auto* value = label(Rows::getSetupValueText(model_->getEditedSetup(), rowId), REGULAR_FONT, 20, GREY)) {
        value->setName("value");
        const Size bs = b->getContentSize();
        value->setPosition(bs.width - 4 - 16 - value->getContentSize().width / 2, bs.height / 2);
        b->addChild(value);
    }
    list->pushBackCustomItem(row);
}

void OVKQ112BTSetupView::createDeviceSetupViewProgramText(ListView* list, const std::string& s, int rowId,
                                                          const std::string& normal, const std::string& pressed,
                                                          float inset, int size) {
    Layout* row = item(width_, ROW_H);
    row->setName("programs");
    row->setTag(rowId);
    // Retained by hand since registerRow is not used: the ten step rows all bear the name
    // "programs" and would replace one another in the map. The tag tells them apart.
    row->retain();
    programRows_.push_back(row);
    auto handler = [this](engine::Ref* sender, Widget::TouchEventType t) { onTouch(sender, t); };
    // The third picture is the one for the disabled state. Using the normal one keeps an empty
    // step, whose button is disabled, looking like the other rows.
    auto* b = Button::create(normal, pressed, normal);
    b->setScale9Enabled(true);
    b->setContentSize(Size(width_, ROW_H));
    b->setPosition(width_ / 2, ROW_H / 2);
    b->setTag(rowId);
    b->setName("selection");
    b->addTouchEventListener(handler);
    row->addChild(b);
    addText(row, s, REGULAR_FONT, float(size), inset, ROW_H / 2);
    auto* add = Button::create("plus.png");
    add->setScale9Enabled(true);
    add->setTag(rowId);
    add->setName("addtest");
    const Size as = add->getContentSize();
    add->setPosition(width_ - 4 - as.width / 2, 24);
    add->addTouchEventListener(handler);
    row->addChild(add);
    if (auto* value = label(Rows::getSetupValueText(model_->getEditedSetup(), rowId), REGULAR_FONT, 20, GREY)) {
        value->setName("value");
        value->setPosition(width_ - 4 - as.width - 4 - value->getContentSize().width / 2, as.height / 2);
        row->addChild(value);
    }
    list->pushBackCustomItem(row);
}

// Brings the step rows in line with the block after a build or a choice. It also changes the
// edited block, because gaps are closed first: steps A, empty, C become A, C, empty. The free
// place and the room are only right after that.
void OVKQ112BTSetupView::refreshProgramItems() {
    OVKQ112BTSetupData& block = model_->editSetup();
    const int firstFree = Rows::compactPrograms(block);
    // As the set steps now stand at the front, an empty tenth step means there is room for one
    // more. Inserting drops the tenth step, so the plus buttons are enabled only while that step
    // is empty.
    const bool room = block.u8(OVKQ112BTSetupData::EVSE_PROGRAM + OVKQ112BTSetupData::PROGRAM_STEPS - 1) == 0;
    for (Layout* row : programRows_) {
        const int slot = row->getTag() - FIRST_PROGRAM;
        if (row->getName() != "programs" || slot < 0 || slot >= OVKQ112BTSetupData::PROGRAM_STEPS) continue;
        const int code = block.u8(OVKQ112BTSetupData::EVSE_PROGRAM + slot);
        auto* add = row->getChildByNameAs<Button>("addtest");
        auto* selection = row->getChildByNameAs<Button>("selection");
        auto* value = row->getChildByNameAs<engine::Label>("value");
        if (add) {
            // With three steps set, rows 0 to 3 show a plus: the set ones to insert before
            // themselves, row 3 to append. With all ten set firstFree is -1, and every plus is
            // shown but disabled.
            add->setVisible(code != 0 || slot == firstFree);
            add->setEnabled(room);
        }
        // An empty step cannot be replaced, only filled through its plus button.
        if (selection) selection->setEnabled(code != 0);
        if (value && add) {
            value->setString(code != 0 ? Rows::getSetupProgramText(code) : "----");
            const Size as = add->getContentSize();
            // Placed anew after each change of text, so the right edge stays 4 to the left of the
            // plus button.
            value->setPosition(row->getContentSize().width - 4 - as.width - 4 - value->getContentSize().width / 2,
                               as.height / 2);
        }
    }
}

// --- the pending notice --------------------------------------------------------------------------

void OVKQ112BTSetupView::showNotice(ListView* list) {
    // The setup screen's layer, on which the list lies.
    engine::Node* parent = list->getParent();
    // The notice is taken from the model only when there is a layer to show it on; otherwise it
    // stays pending for a later build. Once taken, it is not shown again by the next rebuild.
    if (!parent || model_->getPendingNotice().empty()) return;
    const std::string notice = model_->takePendingNotice();
    const float s = AppShell::getDeviceTypeScale();
    auto* l = label(notice, REGULAR_FONT, 20, WHITE);
    if (!l) return;
    const Size size(l->getContentSize().width + 64, l->getContentSize().height + 48);
    auto* panel = engine::Scale9Sprite::create("msgbox.png");
    if (!panel) return;
    panel->setContentSize(size);
    panel->setScale(s);
    panel->setName(NOTICE_NAME);
    l->setName(NOTICE_NAME);
    l->setPosition(size.width / 2, size.height / 2);
    panel->addChild(l);
    // Placed as the toasts are: centred on the visible area, its lower edge
    // 4 above the visible bottom, sliding in from below it. The screen's
    // layer lies at the scene's origin once it is shown (it may still be
    // moving in now), so the visible area's places are its own.
    auto* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    const Vec2 rest(origin.x + visible.width / 2, origin.y + s * size.height / 2 + 4);
    // Starting place with the panel's upper edge exactly at the visible bottom, so none of it
    // shows before it slides in. Both heights use the scale s because the panel itself is scaled.
    const Vec2 below(rest.x, origin.y - s * size.height / 2);
    panel->setPosition(below);
    parent->addChild(panel, 1);
    // The text has its own fade, timed to go with the panel's: 0.5 + 3.5 s here and 0.5 + 0.2 +
    // 3.3 s there, so both begin to fade after 4 s. A change to one sequence needs the same change
    // in the other. Removing the panel takes the text with it.
    l->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::DelayTime::create(3.5f),
                                          engine::FadeOut::create(0.5f)));
    panel->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f), engine::EaseBackOut::create(engine::MoveTo::create(0.2f, rest)),
        engine::DelayTime::create(3.3f), engine::FadeOut::create(0.5f), engine::RemoveSelf::create()));
}

// --- taps ----------------------------------------------------------------------------------------

btframework::MeasRangeValueEditor* OVKQ112BTSetupView::createMeasRangeValueEditor(Widget* button, int rowId) {
    // Null for a row without limits, and the caller then opens nothing.
    if (!Rows::limitOf(rowId) || !button) return nullptr;
    const Rows::Limit* limit = Rows::limitOf(rowId);
    OVKQ112BT* model = model_;
    // The row is found again when the editor closes: the registry holds it
    // until the next build, so a rebuilt view is never reached through a
    // button that has gone.
    const std::string rowName = btframework::StringUtils::format("threshold.%d", rowId);
    auto* editor = btframework::MeasRangeValueEditor::create(
        Rows::limitValueText(model->getEditedSetup(), rowId), text("settings.edit") + Rows::limitRangeText(rowId),
        limit->min, limit->max,
        [this, model, rowName, rowId](btframework::MeasRangeValueEditor* e, MeasRangeValueEditorResult result) {
            if (result == MeasRangeValueEditorResultOK) {
                // The label shows the text storeLimit returns, not the typed one, since the value
                // may have been bounded: an entry above the maximum shows as the maximum.
                const std::string shown = Rows::storeLimit(model->editSetup(), rowId, e->value);
                Layout* row = findRow(rowName);
                engine::Node* button = row ? row->getChildByName("threshold") : nullptr;
                if (auto* value = button ? button->getChildByNameAs<engine::Label>("value") : nullptr) {
                    // The right edge stays where it was.
                    const float before = value->getContentSize().width;
                    value->setString(shown);
                    const float after = value->getContentSize().width;
                    // The position is the label's centre, so it moves by half the change in width.
                    // Going from 60 to 40 wide moves it 10 to the right, and the right edge stays
                    // in place.
                    value->setPositionX(value->getPositionX() + (before - after) / 2);
                }
            }
            return true;
        });
    return editor;
}

// Only opens the chooser of the file format. The download itself begins in setSelectionIndex, once
// a format has been picked.
void OVKQ112BTSetupView::startDownload(engine::Node* tapped) {
    auto* chooser = btframework::ModalSelection::create(text("Q112.item.dl"), DOWNLOAD, model_);
    if (chooser) sceneOf(tapped)->addChild(chooser, 100);
}

void OVKQ112BTSetupView::onTouch(engine::Ref* sender, Widget::TouchEventType type) {
    auto* widget = dynamic_cast<Widget*>(sender);
    // Acts on the release of a touch only; the other touch events change nothing, so one tap
    // counts once.
    if (!widget || type != Widget::TouchEventType::ENDED) return;
    const std::string name = widget->getName();
    const int tag = widget->getTag();
    // Row widgets are told apart by name and return before the switch below. Their tags are row
    // ids or step ids, which must not be taken for the action tags.
    if (name == "on" || name == "off") {
        engine::Node* row = widget->getParent();
        if (!row) return;
        engine::Node* on = row->getChildByName("on");
        engine::Node* off = row->getChildByName("off");
        // The tapped button is the one that shows the present state, so it is hidden and the other
        // one appears. The field is then set from what is visible: tapping "on" shows "off" and
        // stores 0.
        if (on) on->setVisible(name != "on");
        if (off) off->setVisible(name != "off");
        Rows::setSetupEnable(model_->editSetup(), tag, on && on->isVisible() ? "on" : "off");
        return;
    }
    if (name == "addtest" || name == "selection") {
        // Both buttons of a step carry the same row id. The offset added for the plus button is
        // what later tells an insertion from a replacement.
        const int chooserTag = name == "addtest" ? tag + INSERT_OFFSET : tag;
        if (auto* chooser = btframework::ModalSelection::create(text("Q112.item.prog.sel"), chooserTag, model_))
            sceneOf(widget)->addChild(chooser, 100);
        return;
    }
    if (name == "threshold") {
        if (auto* editor = createMeasRangeValueEditor(widget, tag)) sceneOf(widget)->addChild(editor, 100);
        return;
    }
    switch (tag) {
    case READ: model_->readAll(); break;
    case CLOCK: model_->applyDatetime(); break;
    case DOWNLOAD: startDownload(widget); break;
    case LOAD:
    case SAVE:
        if (auto* dialog = OVKQ112BTSetupFileManager::create(tag == SAVE, OVKQ112BTSetupFileManager::SLOTS, model_))
            sceneOf(widget)->addChild(dialog, 100);
        break;
    case INITIALISE: model_->initSettupData(); break;
    case APPLY:
        // Settings never read from the instrument are written only when the user says so.
        if (model_->applyAll(false) == OVKQ112BT::Outcome::NeedsConfirmation) {
            if (auto* box =
                    btframework::MessageBox::create(text("Q112.applyconfirm"), text("scene.confirm"), 0x24, this))
                sceneOf(widget)->addChild(box, 100);
        }
        break;
    default: break;
    }
}

// Answer to the question asked when applyAll(false) needed confirmation. Yes applies again with
// the confirmation given; any other answer writes nothing. The result is true either way.
bool OVKQ112BTSetupView::MessageBoxClosing(const btframework::MessageBox*, MessageBoxResult result) {
    if (result == MessageBoxResultYes) model_->applyAll(true);
    return true;
}

// --- choosers ------------------------------------------------------------------------------------

namespace {
// Step 0 to 9 behind a chooser tag, or -1 for a tag that belongs to no step. Tags above 999 are
// insertions and lose their offset first, so row 70 gives step 2 whether it was tapped to replace
// or to insert.
int stepOf(int tag) {
    const int t = tag > 999 ? tag - OVKQ112BTSetupView::INSERT_OFFSET : tag;
    const int s = t - OVKQ112BTSetupView::FIRST_PROGRAM;
    return s >= 0 && s < OVKQ112BTSetupData::PROGRAM_STEPS ? s : -1;
}
} // namespace

// Two file formats for the download, fourteen programs for a step and 0 for an unknown tag, which
// makes an empty chooser.
int OVKQ112BTSetupView::getSelectionCount(int tag) {
    if (tag == DOWNLOAD) return 2;
    return stepOf(tag) >= 0 ? Rows::PROGRAM_CHOICES : 0;
}

std::string OVKQ112BTSetupView::getSelectionText(int tag, int index) {
    if (tag == DOWNLOAD) return index >= 0 && index < 2 ? text(DOWNLOAD_FORMATS[index]) : "";
    // Checked before programCode is asked, so a position outside the chooser gives an empty text.
    if (stepOf(tag) < 0 || index < 0 || index >= Rows::PROGRAM_CHOICES) return "";
    return Rows::getSetupProgramText(Rows::programCode(index));
}

int OVKQ112BTSetupView::getSelectionIndex(int tag) {
    const int s = stepOf(tag);
    // An insertion has no present value, so it starts at the first choice, as the download does.
    // Only a replacement starts at the code the step now holds.
    if (s < 0 || tag > 999) return 0;
    return Rows::programPosition(model_->getEditedSetup().u8(OVKQ112BTSetupData::EVSE_PROGRAM + s));
}

void OVKQ112BTSetupView::setSelectionIndex(int tag, int index) {
    if (index < 0) return;
    if (tag == DOWNLOAD) {
        // The index is the row in DOWNLOAD_FORMATS, 0 for CSV and 1 for mrv2, so the order of that
        // table is part of this call.
        model_->startDownload(index);
        return;
    }
    const int s = stepOf(tag);
    if (s < 0) return;
    if (tag > 999) {
        // With steps A, B, C an insertion of X at step 1 gives A, X, B, C, while a replacement
        // gives A, X, C.
        Rows::insertProgram(model_->editSetup(), s, Rows::programCode(index));
    } else {
        Rows::replaceProgram(model_->editSetup(), s, Rows::programCode(index));
    }
    // Needed after either change: choosing the empty entry leaves a gap, which this closes, and
    // the texts and plus buttons of several rows may have changed. Replacing a step with the empty
    // entry is thus how a step is removed.
    refreshProgramItems();
}
