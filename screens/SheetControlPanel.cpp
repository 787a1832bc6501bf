/*
 * Runs the sliding side panel of the sheet: a strip of buttons that stays visible, and beside it
 * one content area that is torn down and rebuilt for the chosen tab. Taps on the strip open, close
 * or switch the panel or go to the delegate as tool tags; taps in the measured-value tab are
 * written to the settings store, and taps in the text tab send a text to the delegate. Button tags
 * carry the meaning of each tap, so building and touch handling must agree on their bits. The text
 * tab is built from cached device data and phrases, and has to be rebuilt when these change.
 */
#include "screens/SheetControlPanel.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/Director.h"
#include "engine/EaseBackOut.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/MoveTo.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "report/FormPhraseEditor.h"
#include "report/ReportManager.h"
#include "screens/SceneCommons.h"
#include "screens/ScreenWidgets.h"
#include "screens/SheetControlPanelDelegate.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {
const engine::Color4B CONTENT_COLOUR{50, 62, 80, 255};
const engine::Color4B SEPARATOR_COLOUR{39, 49, 66, 255};
const engine::Color3B WHITE{255, 255, 255};

// The tags alone, for selectChoice; they must name the same choices as DIRECTION_BUTTONS below.
constexpr int DIRECTION_CHOICES[3] = {SheetControlPanel::DIRECTION_DOWN, SheetControlPanel::DIRECTION_RIGHT,
                                      SheetControlPanel::DIRECTION_OFF};
constexpr int HOLD_CHOICES[3] = {SheetControlPanel::HOLD_MAX, SheetControlPanel::HOLD_MIN, SheetControlPanel::HOLD_OFF};

// The tool buttons of the strip, bottom (above zoom in) to top.
struct Tool {
    int tag;
    const char* picture;
};
constexpr Tool STRIP_TOOLS[] = {{SheetControlPanel::TOOL_KEYBOARD, "panel_keyboard.png"},
                                {SheetControlPanel::TOOL_PASTE, "panel_paste.png"},
                                {SheetControlPanel::TOOL_COPY, "panel_copy.png"},
                                {SheetControlPanel::TOOL_CUT, "panel_cut.png"}};

// One choice button of the measured-value tab: its picture, and the "_act"
// form for pressed and disabled.
struct Choice {
    int tag;
    const char* picture;
};
constexpr Choice DIRECTION_BUTTONS[3] = {{SheetControlPanel::DIRECTION_DOWN, "auto_use_n"},
                                         {SheetControlPanel::DIRECTION_RIGHT, "auto_use_z"},
                                         {SheetControlPanel::DIRECTION_OFF, "auto_nouse"}};
constexpr Choice HOLD_BUTTONS[3] = {{SheetControlPanel::HOLD_MAX, "hold_max"},
                                    {SheetControlPanel::HOLD_MIN, "hold_min"},
                                    {SheetControlPanel::HOLD_OFF, "auto_nouse"}};

// A missing key reads as an empty string, which lets each getter below decide its own default.
std::string setting(const char* key) { return engine::SettingsStore::getInstance()->getStringForKey(key, ""); }
void store(const char* key, const char* value) { engine::SettingsStore::getInstance()->setStringForKey(key, value); }

engine::Label* whiteLabel(const std::string& text, const char* font, float size) {
    return ScreenWidgets::label(text, font, size, WHITE);
}
} // namespace

SheetControlPanel* SheetControlPanel::create(const engine::Rect& rect, SheetControlPanelDelegate* delegate) {
    return engine::createAutoreleased<SheetControlPanel>(rect, delegate);
}

// The strip must be complete before ChangePanel runs, since that looks up the tab's button and
// moves the highlight to it. The delegate is called before create has returned, so its handlers
// must use the panel they are given and not a pointer they store from create.
bool SheetControlPanel::init(const engine::Rect& rect, SheetControlPanelDelegate* panelDelegate) {
    if (!Layout::init()) return false;
    delegate = panelDelegate;
    openPosition = Vec2(rect.origin.x - 3, rect.origin.y);
    // Closed means shifted right by the width less the strip: for a rect 400 wide the panel moves
    // 400 - STRIP, and only the strip remains inside the rect.
    closedPosition_ = Vec2(rect.origin.x - 3 + rect.size.width - STRIP, rect.origin.y);
    contentRect = engine::Rect(51, 3, rect.size.width - STRIP, rect.size.height - 3);
    // The panel is wider than its rect, so the slide's overshoot to the left has spare background
    // on the right.
    const Size size(rect.size.width + 111, rect.size.height + 3);
    setContentSize(size);
    setPosition(closedPosition_);

    if (engine::Scale9Sprite* background = engine::Scale9Sprite::create("drawing_tab.png")) {
        background->setContentSize(size);
        background->setPosition(Vec2(size.width / 2, size.height / 2));
        addChild(background, -2);
    }
    engine::LayerColor* area =
        engine::LayerColor::create(CONTENT_COLOUR, contentRect.size.width, contentRect.size.height);
    area->setPosition(contentRect.origin);
    addChild(area, -1);

    // The strip: open/close, the two tabs, the tools down to the zoom buttons.
    const float stripX = STRIP / 2 + 3;
    const float top = rect.size.height - 3;
    // Both buttons lie on the same spot; OpenPanel and ClosePanel show one and hide the other.
    for (int tag : {TAG_OPEN, TAG_CLOSE}) {
        engine::ui::Button* b = frameButton(tag == TAG_OPEN ? "panel_left.png" : "panel_right.png", "", tag);
        b->setAnchorPoint(Vec2(0.5f, 1));
        b->setPosition(Vec2(stripX, top));
    }
    // A square in the content colour that joins the active tab to its content. It has the same
    // anchor as the tab buttons, so ChangePanel can copy their position, and it lies above the
    // area (-1) and below the buttons (1).
    highlight_ = engine::LayerColor::create(CONTENT_COLOUR, STRIP, STRIP);
    highlight_->setIgnoreAnchorPointForPosition(false);
    highlight_->setAnchorPoint(Vec2(0.5f, 1));
    addChild(highlight_, 0);
    float tabTop = rect.size.height - 51;
    // The added bit lets touchButtonCallback tell tabs from tools; ChangePanel adds it to find a
    // button and getOpenTabTag takes it off.
    for (auto [tag, picture] : {std::pair{TAB_MEAS | TAG_TAB_BIT, "menu_conf_1.png"},
                                std::pair{TAB_TEXT | TAG_TAB_BIT, "menu_phrase_1.png"}}) {
        engine::ui::Button* b = frameButton(picture, "", tag);
        b->setAnchorPoint(Vec2(0.5f, 1));
        b->setPosition(Vec2(stripX, tabTop));
        tabTop -= b->getContentSize().height;
    }
    engine::ui::Button* zoomOut = frameButton("panel_zoomout_0.png", "panel_zoomout_1.png", TOOL_ZOOM_OUT);
    zoomOut->setAnchorPoint(Vec2(0, 0));
    zoomOut->setPosition(Vec2(3, 3));
    engine::ui::Button* zoomIn = frameButton("panel_zoomin_0.png", "panel_zoomin_1.png", TOOL_ZOOM_IN);
    zoomIn->setAnchorPoint(Vec2(0, 0));
    // Starts at width + 1, not width + 3, so the two zoom buttons overlap by 2.
    zoomIn->setPosition(Vec2(zoomOut->getContentSize().width + 1, 3));
    float toolBottom = 3 + zoomIn->getContentSize().height;
    for (const Tool& tool : STRIP_TOOLS) {
        engine::ui::Button* b = frameButton(tool.picture, "", tool.tag);
        b->setAnchorPoint(Vec2(0.5f, 0));
        b->setPosition(Vec2(stripX, toolBottom));
        toolBottom += b->getContentSize().height;
    }

    // A touch that begins on the panel stays there: the sheet beneath does not see it.
    setTouchEnabled(true);
    setSwallowTouches(true);

    ChangePanel(TAB_MEAS, true);
    // The panel already lies at the closed position, so this starts no slide; it sets the buttons
    // and the flag and informs the delegate.
    ClosePanel();
    loadPhrases();
    if (delegate) delegate->onChangedPanelTab(this, getOpenTabTag());
    return true;
}

engine::ui::Button* SheetControlPanel::frameButton(const std::string& picture, const std::string& pressed, int tag) {
    engine::ui::Button* b = engine::ui::Button::create(picture, pressed);
    // An empty pressed name means the button has no separate pressed picture. The tag is what
    // touchButtonCallback acts on.
    b->setTag(tag);
    ScreenWidgets::bind(b, [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
    addChild(b, 1);
    return b;
}

void SheetControlPanel::moveTo(const Vec2& target) {
    if (getPosition() == target) return;
    // A tap during a slide drops the running one. Targets are absolute positions, so the new slide
    // ends in the right place from wherever it starts.
    stopAllActions();
    runAction(engine::EaseBackOut::create(engine::MoveTo::create(SLIDE_TIME, target)));
}

void SheetControlPanel::OpenPanel() {
    getChildByTag(TAG_OPEN)->setVisible(false);
    getChildByTag(TAG_CLOSE)->setVisible(true);
    // After TAB_EMPTY no tab is active, so the panel opens on the measured values instead of an
    // empty area.
    if (!activeTab) ChangePanel(TAB_MEAS, true);
    // The flag is set and the delegate told before the slide starts, so both run ahead of what is
    // seen on the screen.
    open_ = true;
    if (delegate) delegate->onOpenPanel(this);
    moveTo(openPosition);
}

void SheetControlPanel::ClosePanel() {
    getChildByTag(TAG_OPEN)->setVisible(true);
    getChildByTag(TAG_CLOSE)->setVisible(false);
    open_ = false;
    if (delegate) delegate->onClosePanel(this);
    moveTo(closedPosition_);
}

// Replaces the content with that of the given tab. Without force, the tab already active is left
// alone; force is for rebuilding it after its data changed. The delegate is not told here, that is
// left to the callers.
void SheetControlPanel::ChangePanel(int tab, bool force) {
    auto* button = dynamic_cast<engine::ui::Button*>(getChildByTag(tab | TAG_TAB_BIT));
    if (!force && button && button == activeTab) return;
    // The old content goes first, because newContent overwrites the pointer and the old layout
    // would stay on the panel.
    if (content_) {
        content_->removeFromParent();
        content_ = nullptr;
    }
    switch (tab) {
    case TAB_MEAS: buildMeasContent(); break;
    case TAB_TEXT: buildTextContent(); break;
    case TAB_EMPTY: newContent(nullptr); break;
    default: break;
    }
    // Null for a tab without a button on the strip, such as TAB_EMPTY; the highlight then stays
    // where it was.
    activeTab = button;
    if (button) highlight_->setPosition(button->getPosition());
}

// Gives 0 when no tab is active.
int SheetControlPanel::getOpenTabTag() const { return activeTab ? activeTab->getTag() & ~TAG_TAB_BIT : 0; }

void SheetControlPanel::SetMinMaxEnabled(bool enabled) {
    if (enabled == minMaxEnabled_) return;
    minMaxEnabled_ = enabled;
    // The rebuild adds or removes the hold section. If another tab is shown, the flag is simply
    // picked up when this one is next built.
    if (getOpenTabTag() == TAB_MEAS) ChangePanel(TAB_MEAS, true);
}

void SheetControlPanel::setDeviceInfo(const std::string& name, const std::string& serial) {
    if (name == deviceName_ && serial == serialNo) return;
    deviceName_ = name;
    serialNo = serial;
    // Name and serial number are among the fixed texts, so only the text tab has to be rebuilt.
    if (getOpenTabTag() == TAB_TEXT) ChangePanel(TAB_TEXT, true);
}

// Groups are numbered from 1 and stored from 0. Phrase buttons refer to these vectors by index, so
// a visible text tab must be rebuilt after a reload, as FormPhraseEditorClosing does.
void SheetControlPanel::loadPhrases() {
    for (int g = 1; g <= 4; ++g) {
        phrases_[g - 1].clear();
        ReportManager::getInstance()->getPhrase(g, &phrases_[g - 1], nullptr);
    }
}

// ---- settings ------------------------------------------------------------

int SheetControlPanel::getDirectionConfig() {
    const std::string v = setting(KEY_DIRECTION);
    // Anything but "down" or "off", including a missing setting, means right.
    direction = v == "down" ? DIRECTION_DOWN : v == "off" ? DIRECTION_OFF : DIRECTION_RIGHT;
    return direction;
}
int SheetControlPanel::getAutoConfig() {
    // Entry is automatic unless "off" is stored.
    autoEntry = setting(KEY_AUTO) == "off" ? AUTO_OFF : AUTO_ON;
    return autoEntry;
}
int SheetControlPanel::getHoldConfig() {
    const std::string v = setting(KEY_HOLD);
    // Unlike the other settings, hold is off by default: only "min" and "max" turn it on.
    hold = v == "min" ? HOLD_MIN : v == "max" ? HOLD_MAX : HOLD_OFF;
    return hold;
}
bool SheetControlPanel::getWithUnit() {
    withUnit = setting(KEY_WITH_UNIT) != "off";
    return withUnit;
}
void SheetControlPanel::setDirectionConfig(int value) {
    direction = value;
    // The words written here and in the setters below must match those the getters compare with; a
    // different word would be read back as the default.
    store(KEY_DIRECTION, value == DIRECTION_OFF ? "off" : value == DIRECTION_DOWN ? "down" : "right");
}
void SheetControlPanel::setAutoConfig(int value) {
    autoEntry = value;
    store(KEY_AUTO, value == AUTO_OFF ? "off" : "on");
}
void SheetControlPanel::setHoldConfig(int value) {
    hold = value;
    store(KEY_HOLD, value == HOLD_MIN ? "min" : value == HOLD_MAX ? "max" : "off");
}
void SheetControlPanel::setWithUnit(bool value) {
    withUnit = value;
    store(KEY_WITH_UNIT, value ? "on" : "off");
}

// ---- contents --------------------------------------------------------------

engine::ui::Layout* SheetControlPanel::newContent(const char* titleKey) {
    auto* layout = engine::ui::Layout::create();
    layout->setContentSize(contentRect.size);
    layout->setPosition(contentRect.origin);
    addChild(layout, 2);
    content_ = layout;
    if (titleKey) {
        if (engine::Label* title = whiteLabel(SceneCommons::text(titleKey), SceneCommons::TITLE_FONT, 20)) {
            title->setPosition(Vec2(contentRect.size.width / 2, contentRect.size.height - 22));
            layout->addChild(title);
        }
    }
    return layout;
}

void SheetControlPanel::buildMeasContent() {
    engine::ui::Layout* layout = newContent("button.input.conf");
    const float w = contentRect.size.width;
    const float h = contentRect.size.height;
    const int currentDirection = getDirectionConfig();
    const int currentHold = getHoldConfig();
    // Called for their effect: they load autoEntry and withUnit, which the sliders below read.
    getAutoConfig();
    getWithUnit();

    auto section = [&](float y, const char* captionKey) {
        if (engine::Label* caption = whiteLabel(SceneCommons::text(captionKey), SceneCommons::BODY_FONT, 16)) {
            caption->setAnchorPoint(Vec2(0, 0));
            // Heights are given as distances from the top, so they are subtracted from h; the
            // caption stands on its line and the buttons hang below it.
            caption->setPosition(Vec2(8, h - y));
            layout->addChild(caption);
        }
        engine::LayerColor* line = engine::LayerColor::create(SEPARATOR_COLOUR, w - 16, 1);
        line->setPosition(Vec2(8, h - y));
        layout->addChild(line);
    };
    auto measButton = [&](const std::string& normal, const std::string& active, int tag) {
        engine::ui::Button* b = engine::ui::Button::create(normal, active, active);
        b->setTag(tag);
        ScreenWidgets::bind(b, [this](engine::Ref* sender, TouchType type) { touchMeasButtonCallback(sender, type); });
        layout->addChild(b);
        return b;
    };
    auto choices = [&](float y, const Choice(&buttons)[3], int current) {
        // Runs from right to left, so the first choice of the array ends up rightmost.
        float right = w - 8;
        for (const Choice& c : buttons) {
            const std::string name = c.picture;
            engine::ui::Button* b = measButton(name + ".png", name + "_act.png", c.tag);
            b->setAnchorPoint(Vec2(1, 1));
            b->setPosition(Vec2(right, h - y));
            // The current choice is the disabled one: it shows its "_act" picture and takes no
            // further taps.
            b->setEnabled(c.tag != current);
            right -= b->getContentSize().width;
        }
    };
    auto slider = [&](float y, int onTag, int offTag, bool on) {
        for (int tag : {onTag, offTag}) {
            engine::ui::Button* b = measButton(tag == onTag ? "slide_on.png" : "slide_off.png", "", tag);
            b->setAnchorPoint(Vec2(1, 1));
            b->setPosition(Vec2(w - 8, h - y));
            // Two buttons share one place and exactly one is visible. With on = false the second
            // test is true for offTag only, so the off picture shows.
            b->setVisible((tag == onTag) == on);
        }
    };
    section(72, "scene.spreadsheet.meas.direct");
    choices(72, DIRECTION_BUTTONS, currentDirection);
    // The automatic-entry sliders carry the setting their tap selects.
    section(132, "scene.spreadsheet.meas.auto");
    // While entry is on, the visible "on" picture has the tag AUTO_OFF, so a tap on it stores
    // AUTO_OFF.
    slider(132, AUTO_OFF, AUTO_ON, autoEntry == AUTO_ON);
    section(192, "scene.spreadsheet.meas.unit");
    // Here the tag names the state shown, not the one selected: a tap on UNIT_ON switches the unit
    // off.
    slider(192, UNIT_ON, UNIT_OFF, withUnit);
    if (minMaxEnabled_) {
        section(252, "scene.spreadsheet.meas.hold");
        choices(252, HOLD_BUTTONS, currentHold);
    }
}

std::vector<std::string> SheetControlPanel::fixedTexts(const std::string& name, const std::string& serial,
                                                       const tm& date) {
    std::vector<std::string> out;
    // Empty entries are left out, so the positions shift: without name and serial number the first
    // date is entry 0.
    if (!name.empty()) out.push_back(name);
    if (!serial.empty()) out.push_back(serial);
    // A tm counts years from 1900 and months from 0. For month 3 and day 5 the forms below end in
    // " 3月 5日", "/03/05" and "3/5", with the year alone between the last two.
    const int y = date.tm_year + 1900, m = date.tm_mon + 1, d = date.tm_mday;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d年%2d月%2d日", y, m, d);
    out.push_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%d/%02d/%02d", y, m, d);
    out.push_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%d", y);
    out.push_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%d/%d", m, d);
    out.push_back(buffer);
    return out;
}

namespace {
// Text buttons flow left to right in rows 24 high: each label's left edge 8
// after the previous label's right edge, a new row when the next would pass
// the width. A label too wide for a row wraps into as many 24-high lines as
// it needs and shrinks to fit.
struct TextFlow {
    float width;
    float x = 8;
    float rowTop;
    float rowHeight = 0;

    // The button's lower-left corner for a label of that size; starts a new
    // row when it does not fit.
    Vec2 place(const Size& box) {
        // The test x > 8 lets the first label of a row through however wide it is, so no empty row
        // arises. With width 200, labels of 80 and 90 share a row (96 + 90 + 8 = 194), while one
        // of 40 would reach 242 and starts the next.
        if (x > 8 && x + box.width + 8 > width) newRow();
        // The button is 8 wider than its label, so it starts 4 to the left of it; its top lies at
        // the row's top.
        const Vec2 at(x - 4, rowTop - box.height);
        x += box.width + 8;
        rowHeight = std::max(rowHeight, box.height);
        return at;
    }
    void newRow() {
        // Moves down by the tallest label of the row, so a wrapped one does not run into the next
        // row.
        rowTop -= std::max(rowHeight, 24.0f);
        rowHeight = 0;
        x = 8;
    }
    float bottom() const { return rowTop - std::max(rowHeight, 24.0f); }
};

constexpr const char* GROUP_PICTURES[4] = {"frase_e60012", "frase_f39800", "frase_1d2088", "frase_009944"};
} // namespace

// Builds a phrase button without attaching it; null means the label could not be made, and the
// callers skip that text. The width must be greater than 16, since the wrapping divides by width -
// 16.
engine::ui::Button* SheetControlPanel::textButton(const std::string& text, const std::string& picture, int tag,
                                                  float width) {
    engine::Label* label = whiteLabel(text, SceneCommons::TITLE_FONT, 14);
    if (!label) return nullptr;
    Size box(label->getContentSize().width, 24);
    if (box.width + 16 > width) {
        // A text 400 wide in a width of 200 gives ceil(400 / 184) = 3 lines and a box of about 133
        // x 72. Breaks between words can need more room than this even split, which is why the
        // label may shrink.
        const float lines = std::ceil(box.width / (width - 16));
        box = Size(box.width / lines, lines * 24);
        label->setDimensions(box.width, box.height);
        label->setOverflow(engine::Label::Overflow::SHRINK);
        label->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    }
    engine::ui::Button* b = engine::ui::Button::create(picture + ".png", picture + "_act.png");
    b->setScale9Enabled(true);
    // Leaves 4 on each side of the label; the callers subtract these 8 again to get the label's
    // width.
    b->setContentSize(Size(box.width + 8, box.height));
    b->setAnchorPoint(Vec2(0, 0));
    b->setTag(tag);
    b->setName(text);
    label->setPosition(Vec2(box.width / 2 + 4, box.height / 2));
    b->addChild(label);
    ScreenWidgets::bind(b, [this](engine::Ref* sender, TouchType type) { touchPhraseButtonCallback(sender, type); });
    return b;
}

void SheetControlPanel::buildTextContent() {
    engine::ui::Layout* layout = newContent("button.phrase");
    const float w = contentRect.size.width;
    const float h = contentRect.size.height;
    const std::time_t now = std::time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    // Kept as a member because a tap carries only an index into it. The date is the one at the
    // time of building.
    fixed_ = fixedTexts(deviceName_, serialNo, local);

    // Fixed texts from h - 48 down.
    TextFlow flow{w, 8, h - 48};
    // The index is stored in the low four bits of the tag, hence the limit of 16; fixedTexts
    // returns at most six.
    for (std::size_t i = 0; i < fixed_.size() && i < 16; ++i)
        if (engine::ui::Button* b = textButton(fixed_[i], "frase_00aa6e", TAG_FIXED_TEXT | static_cast<int>(i), w)) {
            b->setPosition(flow.place(Size(b->getContentSize().width - 8, b->getContentSize().height)));
            layout->addChild(b);
        }

    // The phrases' caption with its line and the phrase editor's button.
    const float base = flow.bottom() - 48;
    if (engine::Label* caption =
            whiteLabel(SceneCommons::text("SheetControlPanel.title1"), SceneCommons::BODY_FONT, 16)) {
        caption->setAnchorPoint(Vec2(0, 0));
        caption->setPosition(Vec2(8, base));
        layout->addChild(caption);
        engine::ui::Button* edit = engine::ui::Button::create("panel_phrase_edit.png");
        edit->setTag(TAG_PHRASE_EDITOR);
        edit->setName("phraseEditor");
        edit->setAnchorPoint(Vec2(1, 0.5f));
        edit->setPosition(Vec2(w, base + caption->getContentSize().height / 2));
        ScreenWidgets::bind(edit,
                            [this](engine::Ref* sender, TouchType type) { touchPhraseButtonCallback(sender, type); });
        layout->addChild(edit);
    }
    engine::LayerColor* line = engine::LayerColor::create(SEPARATOR_COLOUR, w - 36, 1);
    // Works out to x = 8: with w = 300 it is 150 - 10 - 132. The line ends 28 before the right
    // edge, beside the editor button.
    line->setPosition(Vec2(w / 2 - 10 - (w - 36) / 2, base));
    layout->addChild(line);

    // The phrases, group by group, in a list below.
    auto* list = engine::ui::ListView::create();
    list->setName("phrases");
    list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    list->setBounceEnabled(true);
    // The list takes the space left below the line, but at least 24 when the fixed texts use up
    // nearly all of it.
    list->setContentSize(Size(w, std::max(base - 2, 24.0f)));
    list->setPosition(Vec2(0, 0));
    layout->addChild(list);
    for (int g = 1; g <= 4; ++g) {
        // Each row: a layout as high as its tallest button (at least 24).
        std::vector<engine::ui::Button*> buttons;
        // A tag holds the group above bit 12 and the index in the 12 bits below, so 0x1000 phrases
        // fit; group 2, index 5 becomes 0x2005.
        for (std::size_t i = 0; i < phrases_[g - 1].size() && i < 0x1000; ++i)
            if (engine::ui::Button* b =
                    textButton(phrases_[g - 1][i], GROUP_PICTURES[g - 1], (g << 12) | static_cast<int>(i), w))
                buttons.push_back(b);
        std::size_t k = 0;
        // Each row takes two passes: the first finds how many buttons fit and the tallest of them,
        // the second places them, as their y depends on that height. Each group starts a new row.
        while (k < buttons.size()) {
            float x = 8, height = 24;
            std::size_t end = k;
            for (; end < buttons.size(); ++end) {
                const float bw = buttons[end]->getContentSize().width - 8;
                // The first button is accepted even if it is too wide; otherwise end would stay at
                // k and the loop would never finish.
                if (end > k && x + bw + 8 > w) break;
                x += bw + 8;
                height = std::max(height, buttons[end]->getContentSize().height);
            }
            auto* row = engine::ui::Layout::create();
            row->setContentSize(Size(w, height));
            x = 8;
            for (std::size_t m = k; m < end; ++m) {
                // Aligns the buttons at the row's top, so one 24 high beside one 72 high sits at y
                // = 48.
                buttons[m]->setPosition(Vec2(x - 4, height - buttons[m]->getContentSize().height));
                // The button's width is the label's plus 8, so x takes the same steps as in the
                // first pass.
                x += buttons[m]->getContentSize().width;
                row->addChild(buttons[m]);
            }
            list->pushBackCustomItem(row);
            k = end;
        }
    }
}

// ---- touches ---------------------------------------------------------------

void SheetControlPanel::touchButtonCallback(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    const int tag = SceneCommons::tagOf(sender);
    if (tag == TAG_CLOSE) return ClosePanel();
    if (tag == TAG_OPEN) return OpenPanel();
    if (tag & TAG_TAB_BIT) {
        // Not forced, so a tap on the current tab only opens the panel. The tab is changed first,
        // so OpenPanel finds an active one and does not pick its default.
        ChangePanel(tag & ~TAG_TAB_BIT, false);
        OpenPanel();
        if (delegate && activeTab) delegate->onChangedPanelTab(this, getOpenTabTag());
        return;
    }
    // What remains are the tool and zoom buttons, whose work is left to the delegate.
    if (delegate) delegate->onPanelMenuTapped(this, tag);
}

void SheetControlPanel::selectChoice(int tag, const int (&group)[3]) {
    for (int choice : group)
        if (auto* b = dynamic_cast<engine::ui::Button*>(content_->getChildByTag(choice))) b->setEnabled(choice != tag);
}

void SheetControlPanel::touchMeasButtonCallback(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED || !content_) return;
    const int tag = SceneCommons::tagOf(sender);
    // Expects both buttons of the pair in the content; this holds because a slider always creates
    // them together.
    auto flip = [this](int hide, int show) {
        content_->getChildByTag(hide)->setVisible(false);
        content_->getChildByTag(show)->setVisible(true);
    };
    switch (tag) {
    case HOLD_OFF:
    case HOLD_MIN:
    case HOLD_MAX:
        selectChoice(tag, HOLD_CHOICES);
        setHoldConfig(tag);
        break;
    case DIRECTION_OFF:
    case DIRECTION_RIGHT:
    case DIRECTION_DOWN:
        selectChoice(tag, DIRECTION_CHOICES);
        setDirectionConfig(tag);
        break;
    case UNIT_ON:
        // The visible button shows that units are on, so the tap turns them off and brings up the
        // other picture.
        flip(UNIT_ON, UNIT_OFF);
        setWithUnit(false);
        break;
    case UNIT_OFF:
        flip(UNIT_OFF, UNIT_ON);
        setWithUnit(true);
        break;
    case AUTO_OFF:
        // The tag is already the new value, so it is stored as it is, and the button offering the
        // opposite appears.
        flip(AUTO_OFF, AUTO_ON);
        setAutoConfig(AUTO_OFF);
        break;
    case AUTO_ON:
        flip(AUTO_ON, AUTO_OFF);
        setAutoConfig(AUTO_ON);
        break;
    default: break;
    }
}

void SheetControlPanel::touchPhraseButtonCallback(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED || !delegate) return;
    const int tag = SceneCommons::tagOf(sender);
    if (tag == TAG_PHRASE_EDITOR) {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        // The editor goes onto the running scene, not the panel, so it neither slides with the
        // panel nor disappears when the content is rebuilt. It reports back through
        // FormPhraseEditorClosing.
        if (FormPhraseEditor* editor = FormPhraseEditor::create(this); editor && scene) scene->addChild(editor, 30);
        return;
    }
    std::string text;
    // Undoes the packing of buildTextContent: 0x2005 gives group 2 and index 5.
    const int group = tag >> 12;
    const std::size_t index = static_cast<std::size_t>(tag & 0xfff);
    // Fixed texts are recognised first, by all bits above the low four, so their tags are not read
    // as a phrase group. Indexes are checked against the current vectors, and an unmatched tag
    // leaves the text empty, so nothing is sent.
    if ((tag & ~0xf) == TAG_FIXED_TEXT) {
        if (static_cast<std::size_t>(tag & 0xf) < fixed_.size()) text = fixed_[tag & 0xf];
    } else if (group >= 1 && group <= 4 && index < phrases_[group - 1].size()) {
        text = phrases_[group - 1][index];
    }
    if (!text.empty()) delegate->insertText(this, text);
}

bool SheetControlPanel::FormPhraseEditorClosing(FormPhraseEditor*, FormPhraseEditorResult) {
    // The phrases are loaded before the rebuild, because the new buttons are made from them. Force
    // is needed, as the text tab is normally the active one already.
    loadPhrases();
    ChangePanel(TAB_TEXT, true);
    return true;
}

} // namespace btframework
