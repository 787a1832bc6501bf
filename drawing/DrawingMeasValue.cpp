/*
 * Builds a box from named child nodes and keeps its size in step with the value label. init()
 * stores the look, adds frames and number, measures the sample for the minimum width, then sets
 * the text. Later text and font changes go through setValue(), which replaces the label and
 * resizes the box. Children are looked up by name at each use and checked for null, so a part that
 * could not be created is left out.
 */
#include "drawing/DrawingMeasValue.h"

#include <new>

#include "core/DrawViewNativeInterface.h"
#include "core/StringUtils.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"

namespace drawing {

using btframework::StringUtils;

namespace {
constexpr const char* NORMAL = "meas_normal";
constexpr const char* ACTIVE = "meas_active";
constexpr const char* PLATE = "plate";
constexpr const char* NUMBER = "meas_no";
constexpr const char* VALUE = "meas_value";
constexpr float VALUE_MARGIN = 10.0f;

std::string numberText(int no) { return StringUtils::format(" %d ", no); }
} // namespace

DrawingMeasValue* DrawingMeasValue::create(int no, DrawingMeasParam param) {
    auto* box = new (std::nothrow) DrawingMeasValue();
    if (box && box->init(no, std::move(param))) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

bool DrawingMeasValue::init(int no, DrawingMeasParam param) {
    if (!DrawingItem::init()) return false;
    no_ = no;
    // The text is not copied here; setValue() stores it below when it builds the label from it.
    param_.fontSize = param.fontSize;
    param_.fontColor = param.fontColor;
    param_.csvNo = param.csvNo;
    initialize();
    measureSample();
    resize(engine::Size(valueWidth_ + VALUE_MARGIN, (param_.fontSize + 2) * 2));
    setValue(param.text);
    if (auto* value = getChildByName(VALUE)) value->setColor(param_.fontColor);
    return true;
}

void DrawingMeasValue::initialize() {
    auto addFrame = [this](const char* file, const char* name, bool visible) {
        if (auto* frame = engine::Scale9Sprite::create(file)) {
            frame->setName(name);
            frame->setVisible(visible);
            addChild(frame);
        }
    };
    addFrame("meas_normal.png", NORMAL, true);
    addFrame("meas_active.png", ACTIVE, false);
    addFrame("meas_no.png", PLATE, true);
    if (auto* label = engine::Label::createWithTTF(numberText(no_), FONT, NUMBER_FONT_SIZE)) {
        label->setTextColor(engine::Color4B(255, 255, 255, 255));
        label->setName(NUMBER);
        addChild(label);
    }
}

// Sets both widths to the sample's width at the current font size, so param_.fontSize must be set
// first. If no label can be made both become 0. valueWidth_ describes the shown text again once
// setValue() has run.
void DrawingMeasValue::measureSample() {
    float width = 0;
    if (auto* sample = engine::Label::createWithTTF(WIDTH_SAMPLE, FONT, param_.fontSize))
        width = sample->getContentSize().width;
    minValueWidth_ = valueWidth_ = width;
}

void DrawingMeasValue::setValue(const std::string& text) {
    changed();
    param_.text = text;
    // The opacity is carried over to the new label, so a value hidden by setValueVisible(false)
    // stays hidden when its text changes.
    uint8_t opacity = 255;
    if (engine::Node* old = getChildByName(VALUE)) {
        opacity = old->getOpacity();
        removeChild(old, true);
    }
    engine::Label* label = engine::Label::createWithTTF(text, FONT, param_.fontSize);
    // The old label is already gone here; the box keeps the last valueWidth_, and param_.text
    // holds the new text while getValue() returns an empty string.
    if (!label) {
        resize(engine::Size(valueWidth_ + VALUE_MARGIN, (param_.fontSize + 2) * 2));
        return;
    }
    const engine::Size size = label->getContentSize();
    if (size.width < minValueWidth_) {
        btframework::DrawViewNativeInterface::log(StringUtils::format("labelsize:%f", size.width));
        // A text narrower than the minimum gets a label of the full minimum width, which gives the
        // right alignment room to act: with a minimum of 52, a text 30 wide ends at the right of a
        // 52-wide label and the box becomes 62 wide.
        label->setDimensions(minValueWidth_, size.height);
        valueWidth_ = minValueWidth_;
    } else {
        valueWidth_ = size.width;
    }
    resize(engine::Size(valueWidth_ + VALUE_MARGIN, (param_.fontSize + 2) * 2));
    // Read after resize(), because the label is centred in the new box; at font size 14 and value
    // width 60 that box is 70 x 32.
    const engine::Size box = getContentSize();
    label->setPosition(engine::Vec2(box.width / 2, box.height / 2));
    label->setColor(param_.fontColor);
    label->setName(VALUE);
    label->setHorizontalAlignment(engine::TextHAlignment::RIGHT);
    label->setOpacity(opacity);
    addChild(label);
}

// Reads the label, not param_.text, so a text stored through setParam() does not show up here
// until a label is built from it.
std::string DrawingMeasValue::getValue() const {
    auto* label = dynamic_cast<engine::Label*>(getChildByName(VALUE));
    if (!label) return std::string();
    return StringUtils::trim(label->getString(), StringUtils::TRIM_CHARS);
}

void DrawingMeasValue::setNo(int no) {
    changed();
    // Must run before no_ is overwritten, since it needs the old number: a box numbered 3 and
    // linked to record 7 moves to record 9 when renumbered to 5. A csvNo of -1 stays unlinked.
    if (no >= 0 && no_ >= 0 && param_.csvNo >= 0) param_.csvNo += no - no_;
    no_ = no;
    if (auto* label = dynamic_cast<engine::Label*>(getChildByName(NUMBER))) label->setString(numberText(no));
}

void DrawingMeasValue::setFontSize(float size) {
    changed();
    param_.fontSize = size;
    // The minimum width has to match the new font size before setValue() compares the rebuilt
    // label with it.
    measureSample();
    resize(engine::Size(valueWidth_ + VALUE_MARGIN, (param_.fontSize + 2) * 2));
    setValue(param_.text);
}

void DrawingMeasValue::setNormalColor(const engine::Color3B& color) {
    changed();
    param_.fontColor = color;
    if (auto* value = getChildByName(VALUE)) value->setColor(color);
}

void DrawingMeasValue::setActive(bool active) {
    changed();
    if (auto* normal = getChildByName(NORMAL)) normal->setVisible(!active);
    if (auto* act = getChildByName(ACTIVE)) act->setVisible(active);
    active_ = active;
}

// Hides through opacity and leaves the visible flag alone, so setActive() can go on choosing
// between the two frames while they are hidden, and showing them again brings back the chosen one.
void DrawingMeasValue::setOpacityOf(const char* name, bool visible) {
    changed();
    if (auto* node = getChildByName(name)) node->setOpacity(visible ? 255 : 0);
}

void DrawingMeasValue::setNoVisible(bool visible) {
    setOpacityOf(PLATE, visible);
    setOpacityOf(NUMBER, visible);
}

void DrawingMeasValue::setFrameVisible(bool visible) {
    setOpacityOf(NORMAL, visible);
    setOpacityOf(ACTIVE, visible);
}

void DrawingMeasValue::setValueVisible(bool visible) { setOpacityOf(VALUE, visible); }

void DrawingMeasValue::resize(const engine::Size& size) {
    changed();
    setContentSize(size);
    for (const char* name : {NORMAL, ACTIVE}) {
        if (auto* frame = getChildByName(name)) {
            frame->setContentSize(size);
            frame->setPosition(engine::Vec2(size.width / 2, size.height / 2));
        }
    }
    engine::Node* number = getChildByName(NUMBER);
    if (number) {
        // The number is centred on the top edge with its left end at x = 0. A number 20 x 12 in a
        // box 32 high sits at (10, 32), and its plate is 22 x 12 at (11.5, 32).
        number->setPosition(engine::Vec2(number->getContentSize().width * 0.5f, size.height));
        if (auto* plate = getChildByName(PLATE)) {
            const engine::Size n = number->getContentSize();
            plate->setContentSize(engine::Size(n.width + 2, n.height));
            plate->setPosition(engine::Vec2(number->getPositionX() + 1.5f, number->getPositionY()));
        }
    }
    refreshFrame();
}

} // namespace drawing
