#pragma once
// A push button: up to three pictures (normal, pressed, disabled; each may be
// left out, a title-only button has none) and an optional title label.
//
// Look: highlighted shows the pressed picture, not bright (or disabled) the
// disabled picture; a missing picture falls back to the normal one, which is
// greyed (tinted 128, 128, 128) for the disabled look.
// Size: until setContentSize is called, the button is as big as its normal
// picture, or as its title when it has no picture. After setContentSize the
// size stays as set; the pictures are stretched to it (nine-sliced when
// setScale9Enabled(true), plainly otherwise). The title sits at the vertical
// centre; horizontally centred by default, or against the left / right edge
// after setTitleAlignment. The button may be scaled like any node.
// The pictures and the title are internal children without names, so
// children the owner adds are found by name or tag as usual.
// Touch is on by default (see Widget for the rules).

#include <string>

#include "engine/TextAlignment.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
class Scale9Sprite;
} // namespace engine

namespace engine::ui {

class Button : public Widget {
public:
    static Button* create();
    // Empty names leave that picture out; missing files likewise.
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "");
    Button();
    ~Button() override;
    bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage,
                      const std::string& disableImage);

    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled);
    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file);
    void loadTextureDisabled(const std::string& file);
    bool hasNormalPicture() const { return normal_ != nullptr; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled_; }
    // Cap insets of all three pictures (zero: the middle third).
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }

    void setContentSize(const Size& size) override;
    // The normal picture's own size (zero without one).
    Size getNormalTextureSize() const;

    // --- Title ----------------------------------------------------------------
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    // A font file that cannot be loaded keeps the previous font.
    void setTitleFontName(const std::string& fontFile);
    const std::string& getTitleFontName() const { return titleFontName_; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return titleFontSize_; }
    void setTitleColor(const Color3B& color);
    const Color3B& getTitleColor() const { return titleColor_; }
    void setTitleAlignment(TextHAlignment hAlignment);
    void setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    // The title label (made on first use); its content size is the rendered size.
    Label* getTitleRenderer();

    // The picture nodes (null when that picture is left out).
    Scale9Sprite* getRendererNormal() const { return normal_; }
    Scale9Sprite* getRendererClicked() const { return pressed_; }
    Scale9Sprite* getRendererDisabled() const { return disabled_; }

protected:
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;

private:
    Scale9Sprite* loadPicture(Scale9Sprite* old, const std::string& file);
    void updateSize();
    void layoutChildren();
    void showPicture(Scale9Sprite* shown);

    Scale9Sprite* normal_ = nullptr; // children
    Scale9Sprite* pressed_ = nullptr;
    Scale9Sprite* disabled_ = nullptr;
    Label* title_ = nullptr;
    bool scale9Enabled_ = false;
    bool sizeExplicit_ = false;
    bool internalResize_ = false;
    Rect capInsets_;
    std::string titleFontName_;
    float titleFontSize_ = 14;
    Color3B titleColor_{255, 255, 255};
    TextHAlignment titleHAlignment_ = TextHAlignment::CENTER;
    TextVAlignment titleVAlignment_ = TextVAlignment::CENTER;
};

} // namespace engine::ui
