#pragma once
// The numbered box that shows one measured value linked to a record.
//
// Children, in the order added: "meas_normal" / "meas_active" (nine-patch
// frames filling the box, one shown by `active`), "plate" (behind the
// number), "meas_no" (" %d " at size 10, white, across the top edge at the
// left) and "meas_value" (the value, right-aligned, centred). The box is
// always (valueWidth + 10, (fontSize + 2) x 2); the value area is never
// narrower than the sample "123.4mm" at the box's font size, and a long value
// widens the box without limit.

#include <string>

#include "drawing/DrawingItem.h"
#include "drawing/DrawingParam.h"

namespace drawing {

class DrawingMeasValue : public DrawingItem {
public:
    static constexpr const char* FONT = "fonts/mplus-1c-medium.ttf";
    static constexpr const char* WIDTH_SAMPLE = "123.4mm";
    static constexpr float NUMBER_FONT_SIZE = 10.0f;

    static DrawingMeasValue* create(int no, DrawingMeasParam param);
    virtual bool init(int no, DrawingMeasParam param);
    using DrawingItem::init;

    void setValue(const std::string& text);
    // The shown value, trimmed of "; \t\v\r\n\"'".
    std::string getValue() const;
    // Keeps the offset to the record: csvNo moves with the number when both
    // numbers are >= 0 and the box is linked.
    void setNo(int no);
    int getNo() const { return no_; }
    // Stores the four fields without rebuilding a label.
    void setParam(const DrawingMeasParam& param) { param_ = param; }
    const DrawingMeasParam& getParam() const { return param_; }
    void setFontSize(float size);
    void setNormalColor(const engine::Color3B& color);
    void setActive(bool active);
    void setNoVisible(bool visible);
    void setFrameVisible(bool visible);
    void setValueVisible(bool visible);
    void resize(const engine::Size& size);
    float getValueWidth() const { return valueWidth_; }
    float getMinValueWidth() const { return minValueWidth_; }

private:
    void initialize();
    void measureSample();
    void setOpacityOf(const char* name, bool visible);

    DrawingMeasParam param_;
    int no_ = 0;
    float valueWidth_ = 0;
    float minValueWidth_ = 0;
};

} // namespace drawing
