#pragma once
// Free text typed by the user: a label "text_value" in the system font
// "HiraKakuProN-W6" at s x fontSize with a white outline of s x fontSize / 10
// (whole units); the item is the label's size. An empty text removes the
// label and keeps the previous size.

#include "drawing/DrawingItem.h"
#include "drawing/DrawingParam.h"

namespace drawing {

class DrawingTextArea : public DrawingItem {
public:
    static constexpr const char* FONT = "HiraKakuProN-W6";
    static constexpr const char* LABEL = "text_value";

    static DrawingTextArea* create(const DrawingTextParam& param);
    virtual bool init(const DrawingTextParam& param);
    using DrawingItem::init;

    void setValue(const std::string& text);
    void setColor(const engine::Color3B& color) override;
    void setFontSize(float size);
    const DrawingTextParam& getParam() const { return param_; }
    // Opens the text editor dialog on the running scene for this item.
    void openEditor();

private:
    DrawingTextParam param_;
};

} // namespace drawing
