/*
 * Shows editable text or its placeholder through one label, and routes simulated key presses to
 * the box being edited. The static pointer active_ is the sole record of that box: opening sets
 * it, while closing, leaving the stage and destruction clear it. The static typing functions edit
 * that box's text_, rebuild the label and then call the delegate. Setters for text, font, colour
 * and alignment store their value and go through refreshLabel(), which derives the label's state
 * from the fields. References are held around delegate calls, as a delegate may drop the box.
 */
#include "engine/ui/EditBox.h"

#include <vector>

#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/ui/KeepAlive.h"

namespace engine::ui {

namespace {
constexpr float PADDING = 4;

// Splits UTF-8 text into its characters (each a byte sequence); a malformed
// byte counts as one character.
std::vector<std::string> splitCharacters(const std::string& text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        // The lead byte tells the length: 0xC3 starts two bytes, so "é" (0xC3 0xA9) stays one
        // entry. A stray continuation byte (0x80 to 0xBF) or a byte from 0xF8 up keeps n at 1.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t n = 1;
        if (c >= 0xF0 && c < 0xF8) {
            n = 4;
        } else if (c >= 0xE0) {
            n = c < 0xF0 ? 3 : 1;
        } else if (c >= 0xC0) {
            n = 2;
        }
        // A sequence cut off by the end of the text falls back to one byte, so the loop below
        // never reads past the end.
        if (i + n > text.size()) n = 1;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                n = 1;
                break;
            }
        }
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}
} // namespace

EditBox* EditBox::active_ = nullptr;

EditBox* EditBox::create(const Size& size, const std::string& normalImage) {
    return create(size, normalImage.empty() ? nullptr : Scale9Sprite::create(normalImage));
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* background) {
    auto* box = new (std::nothrow) EditBox();
    if (box && box->initWithSizeAndBackgroundSprite(size, background)) return static_cast<EditBox*>(box->autorelease());
    delete box;
    return nullptr;
}

EditBox::EditBox() = default;

EditBox::~EditBox() {
    if (active_ == this) active_ = nullptr;
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background) {
    if (!Widget::init()) return false;
    textLabel_ = Label::create();
    if (!textLabel_) return false;
    textLabel_->enableWrap(false);
    textLabel_->setOverflow(Label::Overflow::CLAMP);
    Node::addChild(textLabel_, 1);
    if (background) {
        background_ = background;
        Node::addChild(background_, 0);
    }
    setContentSize(size);
    setTouchEnabled(true);
    refreshLabel();
    return true;
}

// --- Look -------------------------------------------------------------------------

void EditBox::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    layoutChildren();
}

void EditBox::layoutChildren() {
    const Size size = getContentSize();
    const Vec2 centre(size.width / 2, size.height / 2);
    if (background_) {
        background_->setContentSize(size);
        background_->setPosition(centre);
    }
    if (textLabel_) {
        // A box 200 by 40 gives a label of 192 by 40 centred at (100, 20); one narrower than 8
        // units gives width 0 instead of a negative one.
        textLabel_->setDimensions(std::max(0.0f, size.width - 2 * PADDING), size.height);
        textLabel_->setAnchorPoint(Vec2(0.5f, 0.5f));
        textLabel_->setPosition(centre);
    }
}

void EditBox::refreshLabel() {
    if (!textLabel_) return;
    const bool placeholder = text_.empty();
    const std::string& font = placeholder ? placeholderFontName_ : fontName_;
    if (!font.empty()) textLabel_->setTTFFont(font);
    textLabel_->setFontSize(float(placeholder ? placeholderFontSize_ : fontSize_));
    textLabel_->setTextColor(placeholder ? placeholderColor_ : fontColor_);
    textLabel_->setAlignment(alignment_, TextVAlignment::CENTER);
    if (placeholder) {
        textLabel_->setString(placeholder_);
    } else if (inputFlag_ == InputFlag::PASSWORD) {
        // Characters are counted, not bytes: "é1" is three bytes long but shows two stars.
        textLabel_->setString(std::string(splitCharacters(text_).size(), '*'));
    } else {
        textLabel_->setString(text_);
    }
}

// The typing rules are not applied here: a text longer than the maximum is stored whole, and
// acceptTyped() then takes nothing until enough is deleted.
void EditBox::setText(const std::string& text) {
    text_ = text;
    refreshLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refreshLabel();
}

void EditBox::setFont(const std::string& fontName, int fontSize) {
    fontName_ = fontName;
    fontSize_ = fontSize;
    refreshLabel();
}

void EditBox::setFontName(const std::string& fontName) { setFont(fontName, fontSize_); }
void EditBox::setFontSize(int fontSize) { setFont(fontName_, fontSize); }

void EditBox::setFontColor(const Color4B& color) {
    fontColor_ = color;
    refreshLabel();
}

void EditBox::setPlaceholderFont(const std::string& fontName, int fontSize) {
    placeholderFontName_ = fontName;
    placeholderFontSize_ = fontSize;
    refreshLabel();
}

void EditBox::setPlaceholderFontName(const std::string& fontName) {
    setPlaceholderFont(fontName, placeholderFontSize_);
}

void EditBox::setPlaceholderFontSize(int fontSize) { setPlaceholderFont(placeholderFontName_, fontSize); }

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    placeholderColor_ = color;
    refreshLabel();
}

void EditBox::setTextHorizontalAlignment(TextHAlignment alignment) {
    alignment_ = alignment;
    refreshLabel();
}

void EditBox::setInputFlag(InputFlag flag) {
    inputFlag_ = flag;
    refreshLabel();
}

// --- Keyboard ---------------------------------------------------------------------

void EditBox::openKeyboard() {
    if (active_ == this) return;
    KeepAlive keep(this);
    // The previous box reports its end before this one reports its begin; its delegate may release
    // this box meanwhile, hence the reference held above.
    if (active_) active_->closeKeyboard();
    active_ = this;
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() {
    if (active_ == this) endEditing();
}

void EditBox::endEditing() {
    KeepAlive keep(this);
    // Cleared before the reports, so isEditing() is already false when they start and a
    // closeKeyboard() call from the delegate does not end the editing twice.
    active_ = nullptr;
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
    // Read again because the first report may have removed the delegate.
    if (delegate_) delegate_->editBoxReturn(this);
}

void EditBox::releaseUpEvent() {
    KeepAlive keep(this);
    Widget::releaseUpEvent();
    if (isRunning() && isEnabled()) openKeyboard();
}

void EditBox::onExit() {
    // Leaving the stage while open stops editing without reports.
    if (active_ == this) active_ = nullptr;
    Widget::onExit();
}

std::string EditBox::acceptTyped(const std::string& typed) const {
    // With a maximum of 5 and "abc" present, typing "xyz" counts 3, 4, 5 and accepts "xy".
    std::size_t count = splitCharacters(text_).size();
    std::string accepted;
    for (const std::string& ch : splitCharacters(typed)) {
        if (maxLength_ > 0 && count >= std::size_t(maxLength_)) break;
        const bool lineBreak = ch == "\n" || ch == "\r";
        // Dropped characters do not count towards the maximum, so the ones after them can still
        // fit.
        if (lineBreak && inputMode_ != InputMode::ANY) continue;
        if (inputMode_ == InputMode::DECIMAL && !(ch.size() == 1 && ((ch[0] >= '0' && ch[0] <= '9') || ch[0] == '.')))
            continue;
        accepted += ch;
        ++count;
    }
    return accepted;
}

bool EditBox::typeText(const std::string& text) {
    EditBox* box = active_;
    if (!box) return false;
    const std::string accepted = box->acceptTyped(text);
    // Input dropped entirely still counts as handled, but leaves the text alone and reports
    // nothing.
    if (accepted.empty()) return true;
    KeepAlive keep(box);
    box->text_ += accepted;
    box->refreshLabel();
    const std::string now = box->text_; // the delegate may change the text while reading it
    if (box->delegate_) box->delegate_->editBoxTextChanged(box, now);
    return true;
}

bool EditBox::deleteBackward(int count) {
    EditBox* box = active_;
    if (!box) return false;
    std::vector<std::string> chars = splitCharacters(box->text_);
    if (count <= 0 || chars.empty()) return true;
    // Deleting 2 from "aéb" keeps 1 character; a count of 3 or more keeps 0, without the unsigned
    // subtraction wrapping.
    const std::size_t keep = chars.size() > std::size_t(count) ? chars.size() - std::size_t(count) : 0;
    std::string text;
    for (std::size_t i = 0; i < keep; ++i) text += chars[i];
    KeepAlive alive(box);
    box->text_ = text;
    box->refreshLabel();
    if (box->delegate_) box->delegate_->editBoxTextChanged(box, text);
    return true;
}

bool EditBox::pressReturn() {
    EditBox* box = active_;
    if (!box) return false;
    box->endEditing();
    return true;
}

} // namespace engine::ui
