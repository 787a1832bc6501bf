/*
 * Builds the nodes that show readings: pictures, data-list cells, the detail panel and the panes
 * of the measurement window. Cells and detail panels are built afresh from the texts given, while
 * a pane is built once by obtainPane, found again by its name and refilled by fillPane. The child
 * names "range", "valueButton", "value", "unit", "max", "min" and "auto" are the link between
 * building and filling, so a name changed in one place must change in the other. Labels are fitted
 * to their room through LegibleText, except in the detail panel, which moves or shrinks its value
 * beside the unit.
 */
#include "models/MeterViews.h"

#include <algorithm>

#include "core/AppShell.h"
#include "core/LegibleText.h"
#include "core/LocalizedString.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "models/MeterModel.h"

using engine::Label;
using engine::Size;
using engine::Sprite;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::Layout;

namespace {

const engine::Color4B WHITE{255, 255, 255, 255};
const engine::Color4B BLACK{0, 0, 0, 255};
const engine::Color4B SHADOW{0, 0, 0, 154};

// A label that is not there is passed over. fillPane depends on this, since a full pane has no
// "unit" label and a style without rangeLabel gives no "range".
void setLabelText(engine::Node* parent, const char* name, const std::string& text) {
    if (!parent) return;
    if (auto* label = parent->getChildByNameAs<Label>(name)) label->setString(text);
}

void setMarkVisible(engine::Node* button, const char* name, bool visible) {
    if (!button) return;
    if (auto* mark = button->getChildByName(name)) mark->setVisible(visible);
}

} // namespace

// --- Pictures -------------------------------------------------------------------

Layout* MeterViews::createCanvas(const Size& size) {
    auto* canvas = Layout::create();
    if (canvas) canvas->setContentSize(size);
    return canvas;
}

Sprite* MeterViews::addPicture(engine::Node* parent, const std::string& path, const Vec2& point, const Vec2& corner,
                               int z) {
    if (!parent) return nullptr;
    auto* picture = Sprite::create(path);
    if (!picture) return nullptr;
    const Size size = picture->getContentSize();
    // The arithmetic places the picture by its middle, and corner is the fraction of the picture
    // that lands on point. A 40 by 20 picture with corner (0, 0) at point (100, 50) gets its
    // middle at (120, 60); with corner (1, 1) it would be (80, 40).
    picture->setPosition(point.x + (0.5f - corner.x) * size.width, point.y + (0.5f - corner.y) * size.height);
    // The path serves as the node's name, so adding the same path twice under one parent gives two
    // children of equal name.
    picture->setName(path);
    parent->addChild(picture, z);
    return picture;
}

float MeterViews::widthOf(const Sprite* picture) { return picture ? picture->getContentSize().width : 0.0f; }

std::vector<std::string> MeterViews::segmentPictures(std::initializer_list<const char*> more) {
    std::vector<std::string> pictures;
    for (char c = '0'; c <= '9'; ++c) pictures.push_back(std::string("standard/seg_") + c + ".png");
    pictures.push_back("standard/seg_dot.png");
    pictures.push_back("standard/seg_l.png");
    pictures.insert(pictures.end(), more.begin(), more.end());
    return pictures;
}

// --- Data-list cells --------------------------------------------------------------

std::string MeterViews::locationCellText(const std::vector<std::string>& fields, std::size_t latitudeIndex) {
    const bool with =
        fields.size() > latitudeIndex + 1 && fields[latitudeIndex] != "-" && fields[latitudeIndex + 1] != "-";
    return MeterModel::localized(with ? "datalist.with" : "datalist.without");
}

std::string MeterViews::cellText(const ListCellRule& rule, const std::vector<std::string>& fields) {
    // Location is answered before the test of rule.needs, because a short record still gets the
    // "without" text there and not an empty cell.
    if (rule.kind == CellText::LOCATION) return locationCellText(fields, static_cast<std::size_t>(rule.first));
    if (fields.size() < static_cast<std::size_t>(rule.needs)) return "";
    const auto& first = MeterModel::field(fields, static_cast<std::size_t>(rule.first));
    switch (rule.kind) {
    case CellText::DATE_TIME:
        return MeterModel::field(fields, MeterModel::DATE_FIELD) + "\n" +
               MeterModel::field(fields, MeterModel::TIME_FIELD);
    case CellText::FIELD: return first;
    case CellText::FIELD_PAIR:
        return first + (rule.text ? rule.text : "") + MeterModel::field(fields, static_cast<std::size_t>(rule.second));
    case CellText::CAPTION_FIELD: return MeterModel::localized(rule.text) + "\n" + first;
    case CellText::LOCATION: break;
    }
    return "";
}

engine::Node* MeterViews::createListCell(std::span<const ListCellRule> rules, const std::vector<std::string>& fields,
                                         const btframework::DataListColInfo* column, const Size& cellSize) {
    if (!column) return nullptr;
    for (const auto& rule : rules) {
        // The first rule with the column's id ends the search, even when its text is empty and no
        // label comes of it. A second rule for the same id is never reached.
        if (rule.columnId != column->columnId) continue;
        Label* label = listLabel(cellText(rule, fields), column, cellSize, rule.fontSize, rule.wrap);
        if (rule.kind != CellText::CAPTION_FIELD) return label;
        // A caption cell also hands over a shorter wording, with the field's value kept on the
        // line below. Without a short form the alternative is wholly empty, not a blank caption
        // above the value.
        const std::string shorter = btframework::LegibleText::shortForm(rule.text);
        return fitListLabel(label, shorter.empty() ? "" : shorter + "\n" + MeterModel::field(fields, rule.first));
    }
    return nullptr;
}

Label* MeterViews::listLabel(const std::string& text, const btframework::DataListColInfo* column, const Size& cellSize,
                             float fontSize, bool wrap) {
    // No text means no label, so a cell without content is null, just as a column without a rule
    // is.
    if (text.empty()) return nullptr;
    const auto alignment = column ? column->alignment : engine::TextHAlignment::CENTER;
    auto* label = Label::createWithTTF(text, LIST_FONT, fontSize, cellSize, alignment, engine::TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->setTextColor(WHITE);
    label->enableWrap(wrap);
    // Wrapped lines stand one em apart, the line box of the app's list font;
    // the packaged font's own box of about 1.45 em shrank a three-line
    // function text in a row of 48 to 9 points. A text that fits on its own
    // lines shrunk a little ("Board A" in a narrow comment column) keeps
    // them; only one that would shrink further is broken between its words.
    if (wrap) {
        label->setLineHeightEm(LIST_LINE_EM);
        label->setShrinkBeforeWrap(LIST_KEEP_LINES_SHARE);
    }
    // Shrunk no lower than legible; a longer text is drawn cut.
    btframework::LegibleText::shrink(label, btframework::LegibleText::legibleSize(AppShell::getDeviceTypeScale()));
    return label;
}

Label* MeterViews::fitListLabel(Label* label, const std::string& shorter) {
    btframework::LegibleText::fit(label, shorter, 0,
                                  btframework::LegibleText::legibleSize(AppShell::getDeviceTypeScale()));
    return label;
}

// --- Detail panel -----------------------------------------------------------------

bool MeterViews::isPortrait() {
    const Size visible = engine::Director::getInstance()->getVisibleSize();
    // The comparison is strict, so a square view counts as landscape.
    return visible.width < visible.height;
}

Label* MeterViews::addDetailLabel(engine::Node* panel, const std::string& text, float size, const Vec2& corner,
                                  const Vec2& position) {
    if (!panel) return nullptr;
    auto* label = Label::createWithTTF(text, DETAIL_FONT, size);
    if (!label) return nullptr;
    label->setTextColor(BLACK);
    label->setAnchorPoint(corner);
    label->setPosition(position);
    panel->addChild(label);
    return label;
}

Layout* MeterViews::createDetailPanel(const Size& panelSize, const std::string& caption, const std::string& value,
                                      const std::string& unit, const DetailStyle& style) {
    auto* panel = createCanvas(panelSize);
    if (!panel) return nullptr;
    const float w = panelSize.width, h = panelSize.height;
    const bool portrait = isPortrait();
    addDetailLabel(panel, caption, style.captionSize, LEFT_MIDDLE, Vec2(0, h / 2 + 65));
    // Value and unit are placed by their right edges, with the insets measured from the panel's
    // right side, so longer texts grow to the left.
    Label* valueLabel = addDetailLabel(panel, value, portrait ? 88.0f : 60.0f, RIGHT_MIDDLE,
                                       Vec2(w - style.valueRightInset, portrait ? h / 2 : h / 2 - 8));
    Label* unitLabel = addDetailLabel(panel, unit, portrait ? style.unitSizePortrait : style.unitSizeLandscape,
                                      RIGHT_MIDDLE, Vec2(w - style.unitRightInset, h / 2 - 16));
    // Needs both labels in their final place and size, because it compares their boxes.
    keepValueLeftOfUnit(valueLabel, unitLabel);
    return panel;
}

// Example with a gap of 10 and a unit that begins at 200, so that right is 190: a value 150 wide
// that ended at 220 moves to 40..190 and keeps its size. One 210 wide would begin at -20 and is
// shrunk into a width of 190 instead. A value that already ends at or before 190 is not touched.
void MeterViews::keepValueLeftOfUnit(Label* value, Label* unit) {
    if (!value || !unit || unit->getString().empty()) return;
    // The value (placed by its right edge) ends a gap before the unit begins,
    // and shrinks when it would then run past the panel's left edge.
    const float right = unit->getBoundingBox().getMinX() - DETAIL_UNIT_GAP;
    if (value->getBoundingBox().getMaxX() <= right) return;
    value->setPositionX(right);
    if (value->getBoundingBox().getMinX() >= 0) return;
    // With wrapping off, the value shrinks on a single line. Its box now spans all the room left
    // of the unit, so it is aligned right to keep the digits next to the unit.
    value->enableWrap(false);
    value->setOverflow(Label::Overflow::SHRINK);
    value->setHorizontalAlignment(engine::TextHAlignment::RIGHT);
    // The width stays at least 1 even when the unit begins at the panel's left edge or beyond it.
    value->setDimensions(std::max(right, 1.0f), 0);
}

Layout* MeterViews::createDetailPanel(const Size& panelSize, const std::string& caption, const std::string& value,
                                      const std::string& unit) {
    return createDetailPanel(panelSize, caption, value, unit, DetailStyle{});
}

// --- Measurement window -------------------------------------------------------------

Label* MeterViews::windowLabel(const std::string& text, float size) {
    auto* label = Label::createWithTTF(text, LIST_FONT, size, Size::zero(), engine::TextHAlignment::CENTER,
                                       engine::TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->setTextColor(WHITE);
    label->enableShadow(SHADOW, Size(1, -1), 2);
    return label;
}

Label* MeterViews::fitWindowLabel(Label* label, float width, const engine::Node* space) {
    if (!label) return nullptr;
    // Used on new labels and again by showAutoMark on a value whose room has changed, so wrapping,
    // width and shrinking are all set anew at each call.
    label->enableWrap(false);
    label->setDimensions(std::max(width, 1.0f), 0);
    btframework::LegibleText::shrink(label, btframework::LegibleText::legibleSize(space));
    return label;
}

Label* MeterViews::windowCaption(const char* key, float width, const engine::Node* space) {
    // The full caption is fitted first, and the short form of the same key is then offered for it.
    Label* caption = fitWindowLabel(windowLabel(MeterModel::localized(key), 16), width, space);
    btframework::LegibleText::fit(caption, btframework::LegibleText::shortForm(key), 1,
                                  btframework::LegibleText::legibleSize(space));
    return caption;
}

Button* MeterViews::createValueButton(const Size& size, const btframework::MeasWindowTapCallback& onTap,
                                      const engine::Node* space) {
    auto* button = Button::create("plate_sel_0.png", "plate_sel_1.png");
    if (!button) return nullptr;
    // addPlateMark and showAutoMark read this size back from the plate to place marks and text, so
    // it has to be set before they run.
    button->setContentSize(size);
    button->addTouchEventListener(onTap);
    // The value starts as blanks and gets its text from fillPane. If the label cannot be made, the
    // button is still returned, without a "value" child.
    if (auto* value = fitWindowLabel(windowLabel("      ", 20), size.width - 2 * PLATE_TEXT_INSET, space)) {
        value->setPosition(size.width / 2, size.height / 2);
        value->setName("value");
        button->addChild(value);
    }
    return button;
}

void MeterViews::addPlateMark(engine::Node* plate, const char* picture, const char* name, bool upperLeft) {
    auto* mark = plate ? Sprite::create(picture) : nullptr;
    if (!mark) return;
    const Size m = mark->getContentSize(), p = plate->getContentSize();
    // The mark's middle lies a third of its size in from the corner, so a sixth of it stands out
    // over the plate: a mark 30 wide has its middle 10 from the edge and reaches 5 beyond it.
    if (upperLeft)
        mark->setPosition(m.width / 3, p.height - m.height / 3);
    else
        mark->setPosition(p.width - m.width / 3, m.height / 3);
    mark->setName(name);
    mark->setVisible(false);
    plate->addChild(mark);
}

// A plate built without an "auto" mark returns early and keeps the text width and position from
// createValueButton. With a mark, the text is refitted whether the mark is shown or hidden, so the
// value regains its full room when the mark goes.
void MeterViews::showAutoMark(engine::Node* plate, bool shown) {
    engine::Node* mark = plate ? plate->getChildByName("auto") : nullptr;
    if (!mark) return;
    mark->setVisible(shown);
    auto* value = plate->getChildByNameAs<Label>("value");
    if (!value) return;
    const float left = PLATE_TEXT_INSET;
    float right = plate->getContentSize().width - PLATE_TEXT_INSET;
    // Example for a plate 128 wide with an inset of 6 and a gap of 2: a mark that begins at 100
    // lowers right from 122 to 98. The value then gets a width of 92 and its middle at 52 in place
    // of 64.
    if (shown) right = std::min(right, mark->getBoundingBox().getMinX() - PLATE_MARK_GAP);
    fitWindowLabel(value, right - left);
    value->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    value->setPositionX((left + right) / 2);
}

void MeterViews::growToAtLeast(engine::Node* window, const Size& minimum) {
    if (!window) return;
    const Size now = window->getContentSize();
    // Width and height grow independently and neither shrinks: a window of 200 by 40 with a
    // minimum of 160 by 60 becomes 200 by 60.
    const Size grown(std::max(now.width, minimum.width), std::max(now.height, minimum.height));
    if (grown != now) window->setContentSize(grown);
}

Layout* MeterViews::obtainPane(Layout* window, const std::string& name, bool bare, const PaneStyle& style,
                               const btframework::MeasWindowTapCallback& onTap) {
    if (!window) return nullptr;
    // An existing pane is returned as it was built. bare, style and onTap therefore count only in
    // the first call for a name; a different callback passed later does not replace the first.
    if (auto* pane = window->getChildByNameAs<Layout>(name)) return pane;

    auto* pane = createCanvas(PANE_SIZE);
    if (!pane) return nullptr;
    const float h = PANE_SIZE.height;
    pane->setPosition(Vec2::zero());

    // Caption and range share the room left of the value plate; long texts shrink to it.
    const float side = style.plateLeft - 4;
    // Legible sizes are taken from the window because the pane joins it only at the end. With
    // plateLeft 84 the texts get a width of 80 about the middle 42, which leaves 2 free on either
    // side.
    Label* caption = style.captionKey ? windowCaption(style.captionKey, side, window) : nullptr;
    if (caption) {
        // Unless centred, the caption stands with its lower edge on the pane's middle line,
        // leaving the half below it to the range.
        caption->setPosition(style.plateLeft / 2,
                             style.captionCentred ? h / 2 : h / 2 + caption->getContentSize().height / 2);
        pane->addChild(caption);
    }
    if (auto* range = style.rangeLabel ? fitWindowLabel(windowLabel("     ", 16), side, window) : nullptr) {
        // Under a caption the range hangs from the middle line: with the middle at 24 and a label
        // 20 high, y is 14. Without a caption it takes the middle itself.
        const float y = caption ? h / 2 - range->getContentSize().height / 2 : h / 2;
        range->setPosition(style.plateLeft / 2, y);
        range->setName("range");
        pane->addChild(range);
    }

    // The bare plate gives up 32 of its width to the unit label beside it. That label is centred
    // at plateLeft + 112, halfway between the bare plate's end at 96 and the full plate's at 128,
    // so both kinds of pane fill the same stretch.
    const Size size(bare ? 96.0f : 128.0f, 48.0f);
    if (auto* button = createValueButton(size, onTap, window)) {
        button->setPosition(style.plateLeft + size.width / 2, size.height / 2);
        button->setName("valueButton");
        // Both marks take the same corner. They do not cover each other because fillPane shows at
        // most one of them.
        if (style.minMaxMarks) {
            addPlateMark(button, "label_max.png", "max", true);
            addPlateMark(button, "label_min.png", "min", true);
        }
        if (style.autoMark) addPlateMark(button, "label_auto.png", "auto", false);
        pane->addChild(button);
    }

    if (bare) {
        if (auto* unit = windowLabel("      ", 20)) {
            unit->setPosition(style.plateLeft + 112, h / 2);
            unit->setName("unit");
            pane->addChild(unit);
        }
    }

    // The name and the parent come last, so the lookup at the top finds a pane only after its
    // children are in place.
    pane->setName(name);
    window->addChild(pane);
    // The window is enlarged for the pane as it lies now, at the origin. Since a pane that already
    // exists returns early, moving it later does not enlarge the window again.
    const engine::Rect box = pane->getBoundingBox();
    growToAtLeast(window, Size(box.getMaxX(), box.getMaxY()));
    return pane;
}

void MeterViews::fillPane(Layout* pane, const std::string& range, const std::string& value, const std::string& unit,
                          int hold, bool autoMark) {
    if (!pane) return;
    setLabelText(pane, "range", range);
    setLabelText(pane, "unit", unit);
    auto* button = pane->getChildByName("valueButton");
    setLabelText(button, "value", value);
    // A hold of 2 shows the maximum mark and 1 the minimum mark; any other number hides both.
    setMarkVisible(button, "max", hold == 2);
    setMarkVisible(button, "min", hold == 1);
    // Runs after the value's text is set, so that the refit works on the new text.
    showAutoMark(button, autoMark);
}

// Both panes are obtained and filled on every call, and withUnit only chooses which is visible, so
// the hidden one is current when the choice changes. For "12.5" and "V" the plate of pane "0"
// reads "12.5V", while pane "1" reads "12.5" with "V" in its own label.
void MeterViews::showPanePair(Layout* window, const std::string& base, const PaneStyle& style,
                              const btframework::MeasWindowTapCallback& onTap, const std::string& range,
                              const std::string& value, const std::string& unit, bool withUnit, int hold,
                              bool autoMark) {
    auto* full = obtainPane(window, base + "0", false, style, onTap);
    auto* bare = obtainPane(window, base + "1", true, style, onTap);
    fillPane(full, range, value + unit, unit, hold, autoMark);
    fillPane(bare, range, value, unit, hold, autoMark);
    if (full) full->setVisible(withUnit);
    if (bare) bare->setVisible(!withUnit);
}

// Creates nothing: a pane not yet obtained is skipped. The next showPanePair with the same base
// makes one of the two visible again.
void MeterViews::hidePanePair(Layout* window, const std::string& base) {
    if (!window) return;
    for (const char* digit : {"0", "1"})
        if (auto* pane = window->getChildByName(base + digit)) pane->setVisible(false);
}

// Reads the text back from the plate, so the full pane's answer includes the unit and the bare
// pane's does not. Visibility plays no part. If a node on the way is missing the answer is empty,
// but a pane that was built and never filled answers with its initial blanks.
std::string MeterViews::paneValue(Layout* window, const std::string& paneName) {
    if (!window) return "";
    auto* pane = window->getChildByName(paneName);
    auto* button = pane ? pane->getChildByName("valueButton") : nullptr;
    auto* value = button ? button->getChildByNameAs<Label>("value") : nullptr;
    return value ? value->getString() : "";
}
