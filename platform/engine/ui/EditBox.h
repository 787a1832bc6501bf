#pragma once
// A one-field text input on a nine-slice background, with a simulated
// keyboard.
//
// The box shows its text with a label (left, centre or right in the box,
// vertically centred, 4 units in from the sides), or the placeholder in its
// own font and colour when the text is empty; a password box shows one "*"
// per character.
//
// Keyboard: openKeyboard() (or a tap that is lifted on the box) starts
// editing: the box becomes the active one (closing another open box first)
// and the delegate gets editBoxEditingDidBegin. Typing (typeText,
// deleteBackward; a test or runner plays the user) changes the text and
// reports editBoxTextChanged with the new text. Editing ends by pressReturn()
// or closeKeyboard(): the delegate gets editBoxEditingDidEnd and then
// editBoxReturn, for every end of editing. setText never reports to the
// delegate, so a delegate may call it from editBoxTextChanged. A box that
// leaves the stage while open stops editing without reporting.
//
// Typing rules: at most getMaxLength() characters (UTF-8 code points; 0 or
// less: no limit), characters beyond are dropped; SINGLE_LINE and DECIMAL drop
// line breaks; DECIMAL keeps only the digits 0-9 and ".". Input flags other
// than PASSWORD (which masks the shown text) are stored only.

#include <string>

#include "engine/TextAlignment.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
class Scale9Sprite;
} // namespace engine

namespace engine::ui {

class EditBox;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* /*editBox*/) {}
    virtual void editBoxEditingDidEnd(EditBox* /*editBox*/) {}
    virtual void editBoxTextChanged(EditBox* /*editBox*/, const std::string& /*text*/) {}
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

class EditBox : public Widget {
public:
    enum class InputMode { ANY, SINGLE_LINE, DECIMAL };
    enum class InputFlag { PASSWORD, SENSITIVE, INITIAL_CAPS_WORD, INITIAL_CAPS_SENTENCE, INITIAL_CAPS_ALL_CHARACTERS };
    enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO, NEXT };

    // Background from a picture file (a missing file gives no background).
    static EditBox* create(const Size& size, const std::string& normalImage);
    static EditBox* create(const Size& size, Scale9Sprite* background);
    EditBox();
    ~EditBox() override;
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background);

    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }

    // Font: a TTF file and an integer size.
    void setFont(const std::string& fontName, int fontSize);
    void setFontName(const std::string& fontName);
    void setFontSize(int fontSize);
    const std::string& getFontName() const { return fontName_; }
    int getFontSize() const { return fontSize_; }
    void setFontColor(const Color3B& color) { setFontColor(Color4B(color)); }
    void setFontColor(const Color4B& color);
    const Color4B& getFontColor() const { return fontColor_; }
    void setPlaceholderFont(const std::string& fontName, int fontSize);
    void setPlaceholderFontName(const std::string& fontName);
    void setPlaceholderFontSize(int fontSize);
    const std::string& getPlaceholderFontName() const { return placeholderFontName_; }
    int getPlaceholderFontSize() const { return placeholderFontSize_; }
    void setPlaceholderFontColor(const Color3B& color) { setPlaceholderFontColor(Color4B(color)); }
    void setPlaceholderFontColor(const Color4B& color);
    const Color4B& getPlaceholderFontColor() const { return placeholderColor_; }
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const { return alignment_; }

    void setMaxLength(int maxLength) { maxLength_ = maxLength; }
    int getMaxLength() const { return maxLength_; }
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }

    // Resizes the background with the box.
    void setContentSize(const Size& size) override;

    // --- Keyboard -------------------------------------------------------------
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return active_ == this; }

    // The box being edited, or null.
    static EditBox* getActive() { return active_; }
    // Types into the active box; false when no box is open.
    static bool typeText(const std::string& text);
    // Deletes up to count characters from the end of the active box's text.
    static bool deleteBackward(int count = 1);
    // Presses the return key of the active box (ends editing).
    static bool pressReturn();

    // The label showing the text or the placeholder.
    Label* getTextRenderer() const { return textLabel_; }
    Scale9Sprite* getBackground() const { return background_; }

    void onExit() override;

protected:
    // A tap lifted on the box opens the keyboard.
    void releaseUpEvent() override;

private:
    void refreshLabel();
    void layoutChildren();
    // Applies the typing rules to typed text against the current text.
    std::string acceptTyped(const std::string& typed) const;
    void endEditing();

    static EditBox* active_;

    EditBoxDelegate* delegate_ = nullptr;
    Scale9Sprite* background_ = nullptr; // child
    Label* textLabel_ = nullptr;         // child
    std::string text_;
    std::string placeholder_;
    std::string fontName_;
    int fontSize_ = 20;
    std::string placeholderFontName_;
    int placeholderFontSize_ = 20;
    Color4B fontColor_{255, 255, 255, 255};
    Color4B placeholderColor_{128, 128, 128, 255};
    TextHAlignment alignment_ = TextHAlignment::LEFT;
    int maxLength_ = 0;
    InputMode inputMode_ = InputMode::ANY;
    InputFlag inputFlag_ = InputFlag::SENSITIVE;
    KeyboardReturnType returnType_ = KeyboardReturnType::DEFAULT;
};

} // namespace engine::ui
