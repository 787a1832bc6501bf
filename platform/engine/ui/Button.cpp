/*
 * Builds a button from up to three picture children and a title label created on demand. Loading a
 * picture or changing the title's text or font leads through updateSize or directly to
 * layoutChildren, which fits the pictures to the button, places the title and refreshes the press
 * state. The press-state hooks then choose the visible picture in showPicture. Title and
 * nine-slice settings are kept in fields, so that children made later receive them too.
 */
#include "engine/ui/Button.h"

#include "engine/Label.h"
#include "engine/Scale9Sprite.h"

namespace engine::ui {

namespace {
// Pictures behind the title, both behind the children the owner adds (z >= 0).
constexpr int PICTURE_Z = -2;
constexpr int TITLE_Z = -1;
constexpr Color3B GREYED_COLOR{128, 128, 128};
} // namespace

Button* Button::create() { return createAutoreleased<Button>(); }

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage) {
    auto* button = new (std::nothrow) Button();
    if (button && button->init(normalImage, selectedImage, disableImage))
        return static_cast<Button*>(button->autorelease());
    delete button;
    return nullptr;
}

Button::Button() = default;

Button::~Button() = default;

bool Button::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

// A picture that cannot be loaded does not make init fail; its pointer just stays null.
bool Button::init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage) {
    if (!init()) return false;
    loadTextures(normalImage, selectedImage, disableImage);
    return true;
}

// --- Pictures ---------------------------------------------------------------------

Scale9Sprite* Button::loadPicture(Scale9Sprite* old, const std::string& file) {
    // The old picture goes first, even if the new name is empty or fails to load. Callers must
    // store the result over the old pointer, which no longer refers to a child.
    if (old) Node::removeChild(old, true);
    if (file.empty()) return nullptr;
    Scale9Sprite* sprite = Scale9Sprite::create(file);
    if (!sprite) return nullptr;
    sprite->setScale9Enabled(scale9Enabled_);
    sprite->setCapInsets(capInsets_);
    Node::addChild(sprite, PICTURE_Z);
    return sprite;
}

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(selected);
    loadTextureDisabled(disabled);
}

void Button::loadTextureNormal(const std::string& file) {
    // Only the normal picture can determine the button's size, so this loader calls updateSize
    // while the other two just lay out again.
    normal_ = loadPicture(normal_, file);
    updateSize();
}

void Button::loadTexturePressed(const std::string& file) {
    pressed_ = loadPicture(pressed_, file);
    layoutChildren();
}

void Button::loadTextureDisabled(const std::string& file) {
    disabled_ = loadPicture(disabled_, file);
    layoutChildren();
}

void Button::setScale9Enabled(bool enabled) {
    scale9Enabled_ = enabled;
    for (Scale9Sprite* s : {normal_, pressed_, disabled_}) {
        if (s) s->setScale9Enabled(enabled);
    }
}

void Button::setCapInsets(const Rect& capInsets) {
    capInsets_ = capInsets;
    for (Scale9Sprite* s : {normal_, pressed_, disabled_}) {
        if (s) s->setCapInsets(capInsets);
    }
}

Size Button::getNormalTextureSize() const { return normal_ ? normal_->getOriginalSize() : Size(); }

// --- Size and layout --------------------------------------------------------------

void Button::setContentSize(const Size& size) {
    // Only a call from outside updateSize fixes the size; without the flag, the first automatic
    // resize would switch off all later ones.
    if (!internalResize_) sizeExplicit_ = true;
    Widget::setContentSize(size);
    layoutChildren();
}

void Button::updateSize() {
    // The normal picture wins over the title, and with neither the size becomes zero. An empty
    // title does not count.
    if (!sizeExplicit_) {
        Size size;
        if (normal_) {
            size = normal_->getOriginalSize();
        } else if (title_ && !title_->getString().empty()) {
            size = title_->getContentSize();
        }
        internalResize_ = true;
        setContentSize(size);
        internalResize_ = false;
    }
    // Needed when the size is explicit, since setContentSize and its layout are then skipped.
    layoutChildren();
}

void Button::layoutChildren() {
    const Size size = getContentSize();
    for (Scale9Sprite* s : {normal_, pressed_, disabled_}) {
        if (!s) continue;
        s->setContentSize(size);
        s->setPosition(Vec2(size.width / 2, size.height / 2));
    }
    if (title_) {
        // The title's anchor goes to the same fraction of the button: centre,
        // or the left / right (top / bottom) edge.
        Vec2 anchor(0.5f, 0.5f);
        if (titleHAlignment_ == TextHAlignment::LEFT) anchor.x = 0;
        if (titleHAlignment_ == TextHAlignment::RIGHT) anchor.x = 1;
        if (titleVAlignment_ == TextVAlignment::TOP) anchor.y = 1;
        if (titleVAlignment_ == TextVAlignment::BOTTOM) anchor.y = 0;
        title_->setAnchorPoint(anchor);
        // In a 200 by 60 button, a LEFT title gets anchor (0, 0.5) and position (0, 30), so its
        // left edge touches the button's.
        title_->setPosition(Vec2(anchor.x * size.width, anchor.y * size.height));
    }
    // Loading or dropping a picture can change which one should be visible, so each layout ends
    // with this.
    refreshPressState();
}

void Button::showPicture(Scale9Sprite* shown) {
    // Without a disabled picture the normal one is greyed for the disabled look.
    const bool greyed = !isBright() && !disabled_;
    if (!shown) shown = normal_;
    for (Scale9Sprite* s : {normal_, pressed_, disabled_}) {
        // At most one picture is visible. If the normal one is missing as well, shown is still
        // null and the others are hidden.
        if (s) s->setVisible(s == shown);
    }
    // White is set again outside the greyed look, otherwise the tint would remain after the button
    // turns bright.
    if (normal_) normal_->setColor(greyed ? GREYED_COLOR : Color3B::white());
}

void Button::onPressStateChangedToNormal() { showPicture(normal_); }
void Button::onPressStateChangedToPressed() { showPicture(pressed_); }
void Button::onPressStateChangedToDisabled() { showPicture(disabled_); }

// --- Title ------------------------------------------------------------------------

Label* Button::getTitleRenderer() {
    if (!title_) {
        title_ = Label::create();
        if (!title_) return nullptr;
        // A new label takes over the stored font, size, colour and alignment, so setters may run
        // in any order before the text is set.
        if (!titleFontName_.empty()) title_->setTTFFont(titleFontName_);
        title_->setFontSize(titleFontSize_);
        title_->setTextColor(Color4B(titleColor_));
        title_->setAlignment(titleHAlignment_, titleVAlignment_);
        Node::addChild(title_, TITLE_Z);
    }
    return title_;
}

void Button::setTitleText(const std::string& text) {
    if (Label* label = getTitleRenderer()) label->setString(text);
    updateSize();
}

std::string Button::getTitleText() const { return title_ ? title_->getString() : std::string(); }

void Button::setTitleFontName(const std::string& fontFile) {
    Label* label = getTitleRenderer();
    // The name is stored only after the font has loaded, so getTitleFontName keeps reporting the
    // last one that worked.
    if (label && label->setTTFFont(fontFile)) titleFontName_ = fontFile;
    updateSize();
}

void Button::setTitleFontSize(float size) {
    // Stored before the label is fetched, so a label created by this very call already starts with
    // the new size.
    titleFontSize_ = size;
    if (Label* label = getTitleRenderer()) label->setFontSize(size);
    updateSize();
}

void Button::setTitleColor(const Color3B& color) {
    titleColor_ = color;
    if (Label* label = getTitleRenderer()) label->setTextColor(Color4B(color));
}

void Button::setTitleAlignment(TextHAlignment hAlignment) { setTitleAlignment(hAlignment, titleVAlignment_); }

void Button::setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    titleHAlignment_ = hAlignment;
    titleVAlignment_ = vAlignment;
    if (Label* label = getTitleRenderer()) label->setAlignment(hAlignment, vAlignment);
    // Alignment moves the title's anchor and position but not the button's natural size, so a
    // layout is enough here.
    layoutChildren();
}

} // namespace engine::ui
