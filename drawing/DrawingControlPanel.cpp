/*
 * Builds the sliding tool panel of the drawing editor and keeps the settings that new items take:
 * sizes, colours, line width, chosen stamp and chosen shape. init() loads the settings first,
 * because the tool panel it then builds shows them; ChangePanel() later replaces that panel with
 * one built from the same settings. Size, width and colour buttons write straight into `settings`
 * through pointers and then report a tag to the delegate by way of touchSubmenuCallback(). Stamp
 * and shape choices change the settings without a report, to be read when an item is placed. In
 * the other direction, an item-update event makes refreshPanel() copy that item's attributes back
 * into the settings.
 */
#include "drawing/DrawingControlPanel.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/CommonUtils.h"
#include "core/LegibleText.h"
#include "core/LocalizedString.h"
#include "drawing/DrawingCircle.h"
#include "drawing/DrawingColorPicker.h"
#include "drawing/DrawingControlPanelDelegate.h"
#include "drawing/DrawingLine.h"
#include "drawing/DrawingMeasValue.h"
#include "drawing/DrawingRectangle.h"
#include "drawing/DrawingStamp.h"
#include "drawing/DrawingTextArea.h"
#include "drawing/DrawingView.h"
#include "drawing/MenuItem.h"
#include "engine/Director.h"
#include "engine/EaseBackOut.h"
#include "engine/EventCustom.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Label.h"
#include "engine/MoveTo.h"
#include "engine/Ref.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/ui/Button.h"

namespace drawing {

using btframework::CommonUtils;
using btframework::LocalizedString;

namespace {

constexpr const char* TITLE_FONT = "fonts/mplus-1c-medium.ttf";
constexpr const char* BODY_FONT = "fonts/mplus-1c-regular.ttf";
const engine::Color3B BACKDROP{50, 62, 80};
const engine::Color3B SEPARATOR{39, 49, 66};
// Side of one grid square. The tab column is one cell wide, and shape and stamp buttons are spaced
// by it, so a tool panel needs a width of four cells (192) for its rows.
constexpr float CELL = 48.0f;

// One tab: its button carries type + TAB_BIT as tag. The open tab's button is the disabled one, so
// `disabled` is the picture that shows which tab is open.
struct TabEntry {
    int type;
    const char* normal;
    const char* disabled;
    const char* titleKey;
};
// Listed from top to bottom of the tab column. The first entry also gives the title of a panel
// whose type matches no entry.
constexpr std::array<TabEntry, 6> TABS{{
    {KIND_MEAS, "menu_meas_0.png", "menu_meas_1.png", "button.measvalue"},
    {KIND_TEXT, "menu_text_0.png", "menu_text_1.png", "button.text"},
    {KIND_SHAPE, "menu_shape_0.png", "menu_shape_1.png", "button.shape"},
    {KIND_STAMP, "menu_stamp_0.png", "menu_stamp_1.png", "button.stamp"},
    {KIND_FREEHAND, "menu_freehand_0.png", "menu_freehand_1.png", "button.freehand"},
    {0x600, "menu_arrange_0.png", "menu_arrange_1.png", "button.arrange"},
}};

// The selection row of every tool panel; the tag's T nibble is the tab's.
struct SubMenuEntry {
    // The pictures at rest and, for a toggle, while lit; an entry that is no toggle has an empty
    // second name.
    const char* normal;
    const char* active;
    // Offset of the button's left and top edges from the panel's top-left corner, y counted
    // downwards.
    float x;
    float y;
    int tag; // without T
    // A toggle stays lit until another tap that reaches touchSubmenuCallback(); the others act
    // once per tap.
    bool toggle;
};
// The action sits in bits 12 to 15 and createPanelBase() adds the tab's digit in bits 8 to 11, so
// the delegate can tell from one number which button was tapped on which tab.
constexpr std::array<SubMenuEntry, 4> SELECTION_ROW{{
    {"selection.png", "", 0, 48, 0x1000, false},
    {"selection_plus.png", "selection_plus_act.png", 48, 48, 0x2000, true},
    {"selection_minus.png", "selection_minus_act.png", 96, 48, 0x3000, true},
    {"selection_delete.png", "", 144, 48, 0x4000, false},
}};

struct ShapeEntry {
    const char* picture;
    int tag;
};
// The position in this list is the button's column; the tag is what gets stored and what
// createShape() switches on.
constexpr std::array<ShapeEntry, 3> SHAPES{{
    {"shape_line.png", DrawingControlPanel::SHAPE_LINE},
    {"shape_rectangle.png", DrawingControlPanel::SHAPE_RECTANGLE},
    {"shape_circle.png", DrawingControlPanel::SHAPE_CIRCLE},
}};

struct ArrangeEntry {
    const char* picture;
    float x;
    float y;
    int tag;
};
// Three rows of four. Every row counts 1 to 4 in its own hex digit (bits 16, 20 and 24), above the
// digits of the selection row, so these tags can go through the same delegate call without
// clashing.
constexpr std::array<ArrangeEntry, 12> ARRANGE{{
    {"alignment_left.png", 0, 96, 0x10000},
    {"alignment_center.png", 48, 96, 0x20000},
    {"alignment_right.png", 96, 96, 0x30000},
    {"alignment_left_right.png", 144, 96, 0x40000},
    {"alignment_top.png", 0, 144, 0x100000},
    {"alignment_middle.png", 48, 144, 0x200000},
    {"alignment_bottom.png", 96, 144, 0x300000},
    {"alignment_top_bottom.png", 144, 144, 0x400000},
    {"arrange_top.png", 0, 192, 0x1000000},
    {"arrange_forward.png", 48, 192, 0x2000000},
    {"arrange_back.png", 96, 192, 0x3000000},
    {"arrange_bottom.png", 144, 192, 0x4000000},
}};

// labelSize is the size the word starts from before it is shrunk into its button; cells is the
// number of grid columns the button takes, out of four.
struct TextStampWord {
    const char* text;
    float labelSize;
    bool green;
    int cells;
};
// The index of a word is its button's tag and the stamp tag kept in the store. Reordering or
// inserting words would therefore make a stored choice mean another word; appending at the end
// does not.
constexpr std::array<TextStampWord, 14> WORDS{{
    {"入", 32, false, 1},
    {"切", 32, false, 1},
    {"未", 32, false, 1},
    {"済", 32, false, 1},
    {"優", 32, false, 1},
    {"良", 32, false, 1},
    {"可", 32, false, 1},
    {"否", 32, false, 1},
    {"絶縁不良", 20, false, 2},
    {"接地不良", 20, false, 2},
    {"OK", 32, true, 1},
    {"NG", 32, false, 1},
    {"PASS", 20, true, 1},
    {"FAIL", 20, false, 1},
}};

// The room a stamp word keeps inside its button's frame, on each side; the
// right column's words so keep the edge margin off the screen's edge, which
// the panel reaches.
constexpr float STAMP_WORD_INSET = 7;

// Section heights below the tool panel's top.
constexpr float SIZE_SECTION = 144;
// Sections start 96 apart (144, 240, 336), which leaves two cells for each: the value or colour
// row, and room for the next section's label above its separator.
constexpr float COLOUR_SECTION = 240;
constexpr float WIDTH_SECTION = 336;

// A sprite without a picture: the texture rectangle gives it its size and the tint its colour.
// Null when the sprite can't be created.
engine::Sprite* plainRect(const engine::Size& size, const engine::Color3B& colour) {
    engine::Sprite* sprite = engine::Sprite::create();
    if (!sprite) return nullptr;
    sprite->setTextureRect(engine::Rect(0, 0, size.width, size.height));
    sprite->setColor(colour);
    return sprite;
}

// Stored colour components are plain integers, so just the low byte is kept: 256 becomes 0 and -1
// becomes 255.
engine::Color3B low8(int r, int g, int b) {
    return engine::Color3B(static_cast<uint8_t>(r & 0xFF), static_cast<uint8_t>(g & 0xFF),
                           static_cast<uint8_t>(b & 0xFF));
}

// A colour is stored as three entries, one per component: base "x" with "r" gives "x:r". Loading
// and saving both build their keys here, so they can't drift apart.
std::string key(const char* base, const char* component) { return std::string(base) + ":" + component; }

engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }

} // namespace

// Must stay in ascending order, as must LINE_WIDTHS: stepValue() searches them by bisection. A
// current value need not be in the list.
const std::vector<float> DrawingControlPanel::FONT_SIZES{6,  8,  9,  10, 11, 12, 14, 16, 18,
                                                         20, 22, 24, 26, 28, 36, 48, 72};
const std::vector<float> DrawingControlPanel::LINE_WIDTHS{1, 2, 4, 6, 8, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28};

DrawingControlPanel* DrawingControlPanel::create(const engine::Rect& rect, DrawingControlPanelDelegate* receiver) {
    return engine::createAutoreleased<DrawingControlPanel>(rect, receiver);
}

// The delegate is set first because it is already called from here, before create() has returned
// the panel to its caller; a receiver must not rely on its own pointer to the panel in those
// calls.
bool DrawingControlPanel::init(const engine::Rect& rect, DrawingControlPanelDelegate* receiver) {
    if (!Layout::init()) return false;
    delegate = receiver;
    initParameters();
    initLandscape(rect);

    // Touches on the panel never reach the canvas beneath.
    auto* touches = engine::EventListenerTouchOneByOne::create();
    // The bounding box is in the parent's coordinates, so the touch is converted to the parent's
    // space and not to the panel's own. The box moves with the panel, so the test also holds while
    // it slides or is closed.
    touches->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        if (getParent() && getBoundingBox().containsPoint(getParent()->convertToNodeSpace(touch->getLocation())))
            event->stopPropagation();
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    // The panel already stands at closePosition, so no slide starts; the call sets the handles and
    // the open flag and tells the delegate the starting state.
    ClosePanel();
    // The first tab was opened by initLandscape() without a tap, so it has to be reported here.
    if (delegate) delegate->onChangedPanelTab(this, KIND_MEAS);

    // The event's user data is cast without a check: whoever sends this event must pass a
    // DrawingItem pointer, or null, which refreshPanel() ignores.
    auto* update = engine::EventListenerCustom::create(DrawingView::EVENT_UPD_ITEM, [this](engine::EventCustom* event) {
        refreshPanel(static_cast<DrawingItem*>(event->getUserData()));
    });
    dispatcher()->addEventListenerWithSceneGraphPriority(update, this);
    return true;
}

// Fills every setting from the store, with a default for each key not yet stored. Must run before
// a tool panel is built, since the panels show these values and keep pointers to them.
void DrawingControlPanel::initParameters() {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    settings.measParam.fontSize = store->getFloatForKey(KEY_MEAS_SIZE, 14);
    settings.measParam.fontColor = low8(store->getIntegerForKey(key(KEY_MEAS_COLOUR, "r"), 0),
                                        store->getIntegerForKey(key(KEY_MEAS_COLOUR, "g"), 0),
                                        store->getIntegerForKey(key(KEY_MEAS_COLOUR, "b"), 0));
    settings.measParam.csvNo = -1;
    settings.textParam.fontSize = store->getFloatForKey(KEY_TEXT_SIZE, 20);
    settings.textParam.fontColor = low8(store->getIntegerForKey(key(KEY_TEXT_COLOUR, "r"), 0),
                                        store->getIntegerForKey(key(KEY_TEXT_COLOUR, "g"), 0),
                                        store->getIntegerForKey(key(KEY_TEXT_COLOUR, "b"), 0));
    settings.activeStampTag = store->getIntegerForKey(KEY_STAMP_TAG, 0);
    settings.textStampParam.fontSize = store->getFloatForKey(KEY_TEXT_STAMP_SIZE, 96);
    settings.textStampParam.text.clear();
    settings.activeShapeTag = store->getIntegerForKey(KEY_SHAPE_TAG, SHAPE_LINE);
    settings.shapeParam.lineWidth = store->getFloatForKey(KEY_SHAPE_WIDTH, 10);
    // The line colour is stored as floats from 0 to 1, unlike the 8-bit text colours. Alpha is not
    // stored and is 1. The default is (230, 0, 18) in 8-bit terms.
    settings.shapeParam.lineColor = engine::Color4F(store->getFloatForKey(key(KEY_SHAPE_COLOUR, "r"), 230.0f / 255),
                                                    store->getFloatForKey(key(KEY_SHAPE_COLOUR, "g"), 0),
                                                    store->getFloatForKey(key(KEY_SHAPE_COLOUR, "b"), 18.0f / 255), 1);
    // These point at buttons of a tool panel, and none exists yet; addStampWords() and
    // addShapeButtons() set them when they meet the chosen tag.
    settings.activeStampButton = nullptr;
    settings.activeShapeButton = nullptr;
    // The chosen word's text and colour, so that a stamp can be placed
    // before the stamp panel was opened in this editor.
    if (settings.activeStampTag >= 0 && settings.activeStampTag < static_cast<int>(WORDS.size())) {
        // Tag 10, for example, gives "OK" in green. A stored tag outside the list skips this block
        // and leaves the stamp text empty. The two colours must match those in addStampWords().
        const TextStampWord& word = WORDS[static_cast<size_t>(settings.activeStampTag)];
        settings.textStampParam.text = word.text;
        settings.textStampParam.fontColor = word.green ? engine::Color3B(0, 255, 0) : engine::Color3B(255, 0, 0);
    }
}

// The counterpart of initParameters(): keys and value types must agree between the two. The
// stamp's word and colour are not saved, as loading finds them again from the tag.
void DrawingControlPanel::SavePreference() {
    const DrawingMeasParam& m = settings.measParam;
    const DrawingTextParam& t = settings.textParam;
    const engine::Color4F& c = settings.shapeParam.lineColor;
    CommonUtils::savePreference(KEY_MEAS_SIZE, m.fontSize);
    CommonUtils::savePreference(key(KEY_MEAS_COLOUR, "r"), static_cast<int>(m.fontColor.r));
    CommonUtils::savePreference(key(KEY_MEAS_COLOUR, "g"), static_cast<int>(m.fontColor.g));
    CommonUtils::savePreference(key(KEY_MEAS_COLOUR, "b"), static_cast<int>(m.fontColor.b));
    CommonUtils::savePreference(KEY_TEXT_SIZE, t.fontSize);
    CommonUtils::savePreference(key(KEY_TEXT_COLOUR, "r"), static_cast<int>(t.fontColor.r));
    CommonUtils::savePreference(key(KEY_TEXT_COLOUR, "g"), static_cast<int>(t.fontColor.g));
    CommonUtils::savePreference(key(KEY_TEXT_COLOUR, "b"), static_cast<int>(t.fontColor.b));
    CommonUtils::savePreference(KEY_STAMP_TAG, settings.activeStampTag);
    CommonUtils::savePreference(KEY_TEXT_STAMP_SIZE, settings.textStampParam.fontSize);
    CommonUtils::savePreference(KEY_SHAPE_TAG, settings.activeShapeTag);
    CommonUtils::savePreference(KEY_SHAPE_WIDTH, settings.shapeParam.lineWidth);
    CommonUtils::savePreference(key(KEY_SHAPE_COLOUR, "r"), c.r);
    CommonUtils::savePreference(key(KEY_SHAPE_COLOUR, "g"), c.g);
    CommonUtils::savePreference(key(KEY_SHAPE_COLOUR, "b"), c.b);
}

// Lays out the panel for the screen area `rect`. The 3 is the background's border, kept outside
// the area on the left. With a width of 240 the open panel stands at x - 3 and the closed one at x
// + 189.
void DrawingControlPanel::initLandscape(const engine::Rect& rect) {
    const float ax = rect.origin.x, ay = rect.origin.y, aw = rect.size.width, ah = rect.size.height;
    openPosition = engine::Vec2(ax - 3, ay);
    closePosition = engine::Vec2(ax - 3 + aw - CELL, ay);
    // Starts right of the border and the tab column (3 + 48). In the closed position this puts its
    // left edge on the right edge of `rect` (189 + 51 = 240), so the tabs alone remain inside.
    contentRect = engine::Rect(51, 3, aw - CELL, ah - 3);
    // The extra 108 on the right lies beyond `rect` when open. The opening slide overshoots to the
    // left before it settles, and without this reserve a gap would show at the right edge
    // meanwhile.
    const engine::Size size(aw + 3 + 108, ah + 3);
    setContentSize(size);
    setPosition(closePosition);

    if (auto* background = engine::Scale9Sprite::create("drawing_tab.png")) {
        background->setContentSize(size);
        background->setPosition(engine::Vec2(size.width / 2, size.height / 2));
        addChild(background);
    }
    if (engine::Sprite* backdrop = plainRect(contentRect.size, BACKDROP)) {
        backdrop->setPosition(engine::Vec2(contentRect.getMidX(), contentRect.getMidY()));
        addChild(backdrop);
    }
    // Shared by the two handles and all tabs; touchButtonCallback() tells them apart by tag.
    auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        touchButtonCallback(sender, type);
    };
    // Both handles are placed in the top cell of the tab column; OpenPanel() and ClosePanel() show
    // one and hide the other.
    for (const auto& [picture, tag] :
         {std::pair{"panel_left.png", TAG_OPEN}, std::pair{"panel_right.png", TAG_CLOSE}}) {
        engine::ui::Button* handle = engine::ui::Button::create(picture);
        const engine::Size b = handle->getContentSize();
        handle->setPosition(engine::Vec2(3 + b.width / 2, ah - 3 - b.height / 2));
        handle->setTag(tag);
        handle->addTouchEventListener(handler);
        addChild(handle);
    }
    // Added before the tab buttons so that it is drawn beneath them. It has the backdrop's colour,
    // which makes the open tab look joined to the tool panel.
    tabHighlight = plainRect(engine::Size(CELL, CELL), BACKDROP);
    addChild(tabHighlight);
    toolPanel = createToolPanel(KIND_MEAS);
    addChild(toolPanel);

    // The top edge of the next tab button, starting one cell down to leave the handles' place free
    // and moving down by the height of each button.
    float cursor = ah - 3 - CELL;
    for (const TabEntry& tab : TABS) {
        engine::ui::Button* button = engine::ui::Button::create(tab.normal, "", tab.disabled);
        const engine::Size b = button->getContentSize();
        button->setPosition(engine::Vec2(3 + b.width / 2, cursor - b.height / 2));
        button->setTag(tab.type + TAB_BIT);
        button->addTouchEventListener(handler);
        addChild(button);
        cursor -= b.height;
    }
    // Must name the same type as the tool panel created above. Disabling the button shows its open
    // picture and keeps the open tab from being tapped again.
    activeTab = getChildByTagAs<engine::ui::Button>(KIND_MEAS + TAB_BIT);
    activeTab->setEnabled(false);
    tabHighlight->setPosition(activeTab->getPosition());
}

// Any slide still running is stopped first, so the new one starts from where the panel is now and
// two moves don't pull against each other.
void DrawingControlPanel::slideTo(const engine::Vec2& target) {
    if (getPosition() == target) return;
    stopAllActions();
    runAction(engine::EaseBackOut::create(engine::MoveTo::create(SLIDE_TIME, target)));
}

// The delegate is told after the flag changes but before the slide starts: it sees an open panel
// that still stands at its old position. ClosePanel() keeps the same order.
void DrawingControlPanel::OpenPanel() {
    if (engine::Node* handle = getChildByTag(TAG_OPEN)) handle->setVisible(false);
    if (engine::Node* handle = getChildByTag(TAG_CLOSE)) handle->setVisible(true);
    open_ = true;
    if (delegate) delegate->onOpenPanel(this);
    slideTo(openPosition);
}

void DrawingControlPanel::ClosePanel() {
    if (engine::Node* handle = getChildByTag(TAG_OPEN)) handle->setVisible(true);
    if (engine::Node* handle = getChildByTag(TAG_CLOSE)) handle->setVisible(false);
    open_ = false;
    if (delegate) delegate->onClosePanel(this);
    slideTo(closePosition);
}

// Acts on the release alone. The handles' tags are compared whole before the tab bit is tested, so
// a handle is not taken for a tab.
void DrawingControlPanel::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    const int tag = node->getTag();
    if (tag == TAG_CLOSE) {
        ClosePanel();
    } else if (tag == TAG_OPEN) {
        OpenPanel();
    } else if (tag & TAB_BIT) {
        ChangePanel(tag & ~TAB_BIT);
        // Asks for the open tab instead of passing the tapped tag on, so that the report is right
        // even if ChangePanel() found no such tab and changed nothing.
        if (delegate) delegate->onChangedPanelTab(this, getOpenTabTag());
    }
}

int DrawingControlPanel::getOpenTabTag() const { return activeTab ? activeTab->getTag() & ~TAB_BIT : KIND_MEAS; }

// Tag of the lit toggle, or 0 when none is lit; the same 0 that touchSubmenuCallback() reports.
int DrawingControlPanel::getActiveSubMenuTag() const { return activeSubMenu ? activeSubMenu->getTag() : 0; }

// An unknown type changes nothing. The delegate is not told here, not even that a lit toggle is
// gone; touchButtonCallback() reports the tab change after a tap.
void DrawingControlPanel::ChangePanel(int type) {
    auto* tab = getChildByTagAs<engine::ui::Button>(type + TAB_BIT);
    if (!tab) return;
    // These three point into the old tool panel, which is about to be removed. They must be
    // cleared before createToolPanel(), which sets the stamp or shape button again for the new
    // panel; clearing them afterwards would lose it.
    settings.activeStampButton = nullptr;
    settings.activeShapeButton = nullptr;
    activeSubMenu = nullptr;
    engine::ui::Layout* next = createToolPanel(type);
    if (toolPanel) toolPanel->removeFromParentAndCleanup(true);
    toolPanel = next;
    addChild(toolPanel);
    if (activeTab) activeTab->setEnabled(true);
    activeTab = tab;
    activeTab->setEnabled(false);
    tabHighlight->setPosition(activeTab->getPosition());
}

// At most one toggle is lit. Tapping an unlit toggle moves the light to it and sends its tag;
// tapping the lit one puts it out and sends 0; tapping a plain button puts out any lit toggle and
// sends the button's tag. Size, width and colour changes pass through here too, so they also end a
// lit toggle.
void DrawingControlPanel::touchSubmenuCallback(engine::Ref* sender) {
    auto* item = dynamic_cast<MenuItem*>(sender);
    if (!item) return;
    // Read before the lit toggle is put out, since that may be this very item; otherwise a second
    // tap would light it again.
    const bool wasActive = item->getActive();
    if (activeSubMenu) {
        activeSubMenu->setActive(false);
        activeSubMenu = nullptr;
    }
    if (!wasActive && item->isToggle()) {
        item->setActive(true);
        activeSubMenu = item;
    }
    if (!delegate) return;
    const int tag = item->isToggle() ? (item->getActive() ? item->getTag() : 0) : item->getTag();
    delegate->onSubmenuTapped(this, tag);
}

// Finds the nearest step strictly above or below the value, which may lie between steps: in
// FONT_SIZES, 13 goes up to 14 and down to 12, while 14 goes up to 16. At the end of the list it
// answers false and leaves `result` untouched (72 up, 6 down).
bool DrawingControlPanel::stepValue(const std::vector<float>& steps, float value, bool up, float& result) {
    if (up) {
        const auto next = std::upper_bound(steps.begin(), steps.end(), value);
        if (next == steps.end()) return false;
        result = *next;
        return true;
    }
    const auto first = std::lower_bound(steps.begin(), steps.end(), value);
    if (first == steps.begin()) return false;
    result = *(first - 1);
    return true;
}

// A tag that is none of the listed shapes, such as an odd stored one, gives a line.
DrawingShape* DrawingControlPanel::createShape(DrawingView* view) const {
    switch (settings.activeShapeTag) {
    case SHAPE_RECTANGLE: return DrawingRectangle::create(settings.shapeParam, view, engine::Size(0, 0));
    case SHAPE_CIRCLE: return DrawingCircle::create(settings.shapeParam, view, engine::Size(0, 0));
    default: return DrawingLine::create(settings.shapeParam, view, engine::Vec2(-1, -1), engine::Vec2(-1, -1));
    }
}

// Takes over the item's attributes, so that the next item of its kind starts with them and the
// next tool panel built shows them. Kinds not tested for here leave the settings alone.
void DrawingControlPanel::refreshPanel(DrawingItem* item) {
    if (!item) return;
    if (auto* box = dynamic_cast<DrawingMeasValue*>(item)) {
        settings.measParam.fontSize = box->getParam().fontSize;
        settings.measParam.fontColor = box->getParam().fontColor;
    } else if (auto* text = dynamic_cast<DrawingTextArea*>(item)) {
        settings.textParam.fontSize = text->getParam().fontSize;
        settings.textParam.fontColor = text->getParam().fontColor;
    } else if (auto* shape = dynamic_cast<DrawingShape*>(item)) {
        // Whatever is neither a line nor a circle counts as a rectangle, so a new shape class
        // needs its own test here as well as a case in createShape().
        settings.activeShapeTag = dynamic_cast<DrawingLine*>(item)     ? SHAPE_LINE
                                  : dynamic_cast<DrawingCircle*>(item) ? SHAPE_CIRCLE
                                                                       : SHAPE_RECTANGLE;
        settings.activeShapeButton = nullptr;
        settings.shapeParam = shape->getParam();
    } else if (dynamic_cast<DrawingStamp*>(item)) {
        settings.activeStampTag = item->getTag();
    }
}

// --- Tool panels -------------------------------------------------------------------

engine::ui::Layout* DrawingControlPanel::createPanelBase(const char* titleKey, int typeNibble) {
    // Positions are counted from the bottom in the engine, while the tables give distances from
    // the top; hence the h - y here and in the functions below.
    const float w = contentRect.size.width, h = contentRect.size.height;
    engine::ui::Layout* panel = engine::ui::Layout::create();
    panel->setContentSize(contentRect.size);
    panel->setPosition(contentRect.origin);
    if (engine::Label* title = engine::Label::createWithTTF(LocalizedString::getString(titleKey), TITLE_FONT, 20)) {
        title->setOverflow(engine::Label::Overflow::SHRINK);
        title->setTextColor(engine::Color4B(255, 255, 255, 255));
        title->setPosition(engine::Vec2(w / 2, h - 24));
        panel->addChild(title);
    }
    for (const SubMenuEntry& entry : SELECTION_ROW) {
        MenuItem* item = MenuItem::create(entry.normal, entry.active);
        const engine::Size b = item->getContentSize();
        item->setPosition(engine::Vec2(entry.x + b.width / 2, h - entry.y - b.height / 2));
        // With nibble 3, for example, 0x2000 becomes 0x2300. The nibble must fit in one hex digit,
        // or it would run into the action's digit.
        item->setTag(entry.tag | (typeNibble << 8));
        item->setToggle(entry.toggle);
        item->addClickEventListener([this](engine::Ref* sender) { touchSubmenuCallback(sender); });
        panel->addChild(item);
    }
    return panel;
}

// y is the section's top, where the separator runs; the label stands just above that line, in the
// room of the section before. A null key draws the line alone.
void DrawingControlPanel::addSection(engine::ui::Layout* panel, const char* labelKey, float y) {
    const float w = contentRect.size.width;
    if (labelKey)
        if (engine::Label* label = engine::Label::createWithTTF(LocalizedString::getString(labelKey), BODY_FONT, 16)) {
            label->setTextColor(engine::Color4B(255, 255, 255, 255));
            const engine::Size l = label->getContentSize();
            label->setPosition(engine::Vec2(8 + l.width / 2, y + l.height / 2));
            panel->addChild(label);
        }
    if (engine::Sprite* line = plainRect(engine::Size(w - 16, 1), SEPARATOR)) {
        // The sprite is placed by its centre, so half a unit up makes the line cover exactly y to
        // y + 1.
        line->setPosition(engine::Vec2(w / 2, y + 0.5f));
        panel->addChild(line);
    }
}

// The name is how addValueRow() finds this label again to replace it. The value is shown rounded
// to a whole number, 14 as "14pt"; x = 120 is the middle of the third column, between the two
// buttons.
void DrawingControlPanel::addValueLabel(engine::ui::Layout* panel, float y, const char* name, float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0fpt", value);
    if (engine::Label* label = engine::Label::createWithTTF(text, BODY_FONT, 20)) {
        label->setTextColor(engine::Color4B(255, 255, 255, 255));
        label->setPosition(engine::Vec2(120, y - 24));
        label->setName(name);
        panel->addChild(label);
    }
}

// `value` and `steps` are kept by the click handlers, so they must outlive the panel; they point
// into `settings` and to the static lists. `name` is kept as a bare pointer too and must be a
// literal.
void DrawingControlPanel::addValueRow(engine::ui::Layout* panel, float y, int tag, const char* down, const char* up,
                                      const char* name, float* value, const std::vector<float>* steps) {
    for (const auto& [picture, x, upwards] : {std::tuple{down, 48.0f, false}, std::tuple{up, 144.0f, true}}) {
        MenuItem* item = MenuItem::create(picture, "");
        const engine::Size b = item->getContentSize();
        item->setPosition(engine::Vec2(x + b.width / 2, y - b.height / 2));
        item->setTag(tag);
        // A structured binding can't be captured by a lambda before C++20, so the direction is
        // copied into a plain variable.
        const bool goUp = upwards;
        item->addClickEventListener([this, panel, y, name, value, steps, goUp](engine::Ref* sender) {
            float next = 0;
            // At either end of the list the tap does nothing at all: no new label, no report and
            // no change to a lit toggle.
            if (!stepValue(*steps, *value, goUp, next)) return;
            if (engine::Node* old = panel->getChildByName(name)) old->removeFromParentAndCleanup(true);
            *value = next;
            addValueLabel(panel, y, name, next);
            // Comes last, so that the delegate reads the new value from the settings. Both buttons
            // send the same tag, which says what changed and not in which direction.
            touchSubmenuCallback(sender);
        });
        panel->addChild(item);
    }
    addValueLabel(panel, y, name, *value);
}

// The colour button of a section: its title shows the colour (the 8-bit one,
// or the float line colour); a tap opens the colour picker, and OK changes
// the setting and reports the button's tag.
void DrawingControlPanel::addColourButton(engine::ui::Layout* panel, float y, const char* picture, const char* title,
                                          int tag, engine::Color3B* colour8, engine::Color4F* colourF) {
    // Reads the setting at the time of the call, so the picker opens on the present colour and not
    // on the one at building time. One of the two pointers must be set. Float components must lie
    // within 0 to 1; they are cut, not rounded: 0.5 gives 127.
    auto current = [colour8, colourF] {
        if (colour8) return *colour8;
        return engine::Color3B(static_cast<uint8_t>(colourF->r * 255), static_cast<uint8_t>(colourF->g * 255),
                               static_cast<uint8_t>(colourF->b * 255));
    };
    MenuItem* button = MenuItem::create(picture, "");
    button->setScale9Enabled(true);
    button->setContentSize(engine::Size(80, 32));
    button->setTitleFontName(BODY_FONT);
    button->setTitleFontSize(20);
    button->setTitleText(title);
    button->setTitleColor(current());
    button->setPosition(engine::Vec2(144, y - 24));
    button->setTag(tag);
    button->addClickEventListener([this, button, current, colour8, colourF](engine::Ref*) {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        DrawingColorPicker* picker = scene ? DrawingColorPicker::create(current()) : nullptr;
        if (!picker) return;
        picker->callback = [this, button, colour8, colourF](engine::Ref* sender, DrawingColorPickerResult result) {
            // True lets the dialog close; a cancelled choice leaves setting, title and delegate
            // untouched.
            if (result != DrawingColorPickerResultOK) return true;
            const engine::Color3B chosen = static_cast<DrawingColorPicker*>(sender)->getSelectedColor();
            if (colour8) *colour8 = chosen;
            if (colourF) *colourF = engine::Color4F(chosen.r / 255.0f, chosen.g / 255.0f, chosen.b / 255.0f, 1);
            button->setTitleColor(chosen);
            // Passes the colour button on, not the picker, because the delegate is given the
            // sender's tag. The setting is already changed at this point.
            touchSubmenuCallback(button);
            return true;
        };
        scene->addChild(picker, 100);
    });
    panel->addChild(button);
}

// Works like a radio group: the chosen button is the disabled one, whose picture is the selected
// look.
void DrawingControlPanel::addShapeButtons(engine::ui::Layout* panel) {
    const float h = contentRect.size.height;
    for (size_t k = 0; k < SHAPES.size(); ++k) {
        engine::ui::Button* button =
            engine::ui::Button::create("itemselection_0.png", "itemselection_1.png", "itemselection_1.png");
        button->setScale9Enabled(true);
        button->setContentSize(engine::Size(42, 42));
        button->setPosition(engine::Vec2(24 + CELL * static_cast<float>(k), h - 120));
        button->setTag(SHAPES[k].tag);
        if (engine::Sprite* picture = engine::Sprite::create(SHAPES[k].picture)) {
            picture->setPosition(engine::Vec2(21, 21));
            button->addChild(picture);
        }
        button->addClickEventListener([this, button](engine::Ref*) {
            // A disabled button takes no taps, so the button enabled again below is an earlier
            // choice and not this one; were it the same, the choice would end up looking
            // unselected.
            button->setEnabled(false);
            if (settings.activeShapeButton) settings.activeShapeButton->setEnabled(true);
            settings.activeShapeTag = button->getTag();
            settings.activeShapeButton = button;
        });
        // Brings back the choice made before this panel was built, be it stored, tapped earlier or
        // taken from an item.
        if (settings.activeShapeTag == SHAPES[k].tag) {
            button->setEnabled(false);
            settings.activeShapeButton = button;
        }
        panel->addChild(button);
    }
}

// Fills a grid of four columns from the top left. `cell` counts grid places, not words: the first
// eight words take cells 0 to 7, the two double-width ones 8 to 11, and the last four 12 to 15.
void DrawingControlPanel::addStampWords(engine::ui::Layout* panel) {
    const float h = contentRect.size.height;
    int cell = 0;
    for (size_t j = 0; j < WORDS.size(); ++j) {
        const TextStampWord& word = WORDS[j];
        const float u = static_cast<float>(word.cells);
        // A word that would run past the fourth column starts the next row: at cell 3 a two-cell
        // word moves on to cell 4.
        if (cell % 4 + word.cells > 4) cell += 4 - cell % 4;
        engine::ui::Button* button =
            engine::ui::Button::create("itemselection_0.png", "itemselection_1.png", "itemselection_1.png");
        button->setScale9Enabled(true);
        button->setContentSize(engine::Size(42 * u, 42));
        // The centre of the cells taken. A two-cell word in column 2 is centred at 96 + 48 = 144
        // and, being 84 wide, reaches from 102 to 186, which leaves 3 free on either side.
        button->setPosition(engine::Vec2(CELL * static_cast<float>(cell % 4) + 24 * u,
                                         h - 96 - CELL * static_cast<float>(cell / 4) - 24));
        button->setTag(static_cast<int>(j));
        const engine::Color3B colour = word.green ? engine::Color3B(0, 255, 0) : engine::Color3B(255, 0, 0);
        // The word in the stamp font, red or green with a white outline,
        // shrunk into its button's face (no lower than legible) so that it
        // stays on its button and clear of the next.
        if (engine::Label* label =
                engine::Label::createWithTTF(word.text, STAMP_FONT, word.labelSize,
                                             engine::Size(42 * u - 2 * STAMP_WORD_INSET, 42 - 2 * STAMP_WORD_INSET),
                                             engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER)) {
            label->setTextColor(engine::Color4B(colour.r, colour.g, colour.b, 255));
            label->enableOutline(engine::Color4B(255, 255, 255, 255), 1);
            label->enableWrap(false);
            btframework::LegibleText::shrink(label, btframework::LegibleText::legibleSize(nullptr));
            label->setName(STAMP_WORD_NAME);
            label->setPosition(engine::Vec2(21 * u, 21));
            button->addChild(label, 1);
        }
        const std::string text = word.text;
        // The same radio scheme as for shapes, but the word and its colour are copied into the
        // settings as well, because a stamp is placed from those and not from the tag.
        button->addClickEventListener([this, button, text, colour](engine::Ref*) {
            button->setEnabled(false);
            if (settings.activeStampButton) settings.activeStampButton->setEnabled(true);
            settings.activeStampTag = button->getTag();
            settings.activeStampButton = button;
            settings.textStampParam.text = text;
            settings.textStampParam.fontColor = colour;
        });
        if (settings.activeStampTag == static_cast<int>(j)) {
            button->setEnabled(false);
            settings.activeStampButton = button;
        }
        panel->addChild(button);
        cell += word.cells;
    }
}

void DrawingControlPanel::addArrangeButtons(engine::ui::Layout* panel) {
    const float h = contentRect.size.height;
    for (const ArrangeEntry& entry : ARRANGE) {
        MenuItem* item = MenuItem::create(entry.picture, "");
        const engine::Size b = item->getContentSize();
        item->setPosition(engine::Vec2(entry.x + b.width / 2, h - entry.y - b.height / 2));
        // Used without a tab digit, as these buttons exist on one tab only.
        item->setTag(entry.tag);
        item->addClickEventListener([this](engine::Ref* sender) { touchSubmenuCallback(sender); });
        panel->addChild(item);
    }
}

// Builds a panel for the given type from the present settings; the caller adds it to the tree. An
// unknown type gets the first tab's title and the selection row, with no sections.
engine::ui::Layout* DrawingControlPanel::createToolPanel(int type) {
    const float h = contentRect.size.height;
    const TabEntry* tab = &TABS[0];
    for (const TabEntry& entry : TABS)
        if (entry.type == type) tab = &entry;
    // The arranging tab uses 0 as its digit, so its selection row sends the bare tags, 0x1000 to
    // 0x4000.
    const int nibble = type == 0x600 ? 0 : type >> 8;
    engine::ui::Layout* panel = createPanelBase(tab->titleKey, nibble);
    if (type == KIND_MEAS || type == KIND_TEXT) {
        // The address of the setting itself, so that the size buttons change it in place.
        float* size = type == KIND_MEAS ? &settings.measParam.fontSize : &settings.textParam.fontSize;
        addSection(panel, "scene.drawingEditor.textsize", h - SIZE_SECTION);
        addValueRow(panel, h - SIZE_SECTION, 0x6000 | type, "fontsize_down.png", "fontsize_up.png", "text_fontsize",
                    size, &FONT_SIZES);
        addSection(panel, "scene.drawingEditor.textcolor", h - COLOUR_SECTION);
        const bool meas = type == KIND_MEAS;
        // The title is a sample of what the colour applies to, drawn in that colour. The 8-bit
        // pointer is given here and the float one for shapes, never both.
        addColourButton(panel, h - COLOUR_SECTION, meas ? "meas_normal.png" : "text_area.png", meas ? "123.4" : "TEXT",
                        0x5000 | type, meas ? &settings.measParam.fontColor : &settings.textParam.fontColor, nullptr);
    } else if (type == KIND_SHAPE) {
        addSection(panel, nullptr, h - 96);
        addShapeButtons(panel);
        addSection(panel, "scene.drawingEditor.bordercolor", h - COLOUR_SECTION);
        addColourButton(panel, h - COLOUR_SECTION, "text_area.png", "\u2501\u2501\u2501", 0x9300, nullptr,
                        &settings.shapeParam.lineColor);
        addSection(panel, "scene.drawingEditor.borderwidth", h - WIDTH_SECTION);
        addValueRow(panel, h - WIDTH_SECTION, 0xa300, "linesize_down.png", "linesize_up.png", "shape_linesize",
                    &settings.shapeParam.lineWidth, &LINE_WIDTHS);
    } else if (type == KIND_STAMP) {
        addSection(panel, nullptr, h - 96);
        addStampWords(panel);
    } else if (type == 0x600) {
        addArrangeButtons(panel);
    }
    return panel;
}

} // namespace drawing
