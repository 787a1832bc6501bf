/*
 * Edits one number in a form from DialogKit and keeps it between two float bounds. The text given
 * at the start fixes the print format for the dialog's whole life. Typing only filters characters;
 * the bounds are applied by bounded(), on the return key and again on OK.
 */
#include "widgets/MeasRangeFValueEditor.h"

#include <cstdlib>

#include "core/StringUtils.h"
#include "engine/CreateWith.h"
#include "widgets/DialogKit.h"
#include "widgets/TextFilter.h"

namespace btframework {

MeasRangeFValueEditor* MeasRangeFValueEditor::create(const std::string& value, const std::string& title, float min,
                                                     float max, Callback callback) {
    // Note the order: init() takes the callback before the bounds, create() after them.
    return engine::createWith<MeasRangeFValueEditor>(
        [&](MeasRangeFValueEditor& editor) { return editor.init(value, title, std::move(callback), min, max); });
}

bool MeasRangeFValueEditor::init(const std::string& text, const std::string& title, Callback receiver, float low,
                                 float high) {
    if (!ModalLayer::init(STANDARD_COLOUR)) return false;
    value = text;
    precisionFormat = precisionFor(text);
    min = low;
    max = high;
    callback = std::move(receiver);
    editBox = DialogKit::buildNumberForm(
        this, title, text, this,
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { touchButtonCallback(sender, type); });
    return true;
}

// The doubled percent sign comes out as a single one, so "100.0" gives "%.1f" and "100" gives
// "%.0f".
std::string MeasRangeFValueEditor::precisionFor(const std::string& value) {
    return StringUtils::format("%%.%df", TextFilter::decimals(value));
}

std::string MeasRangeFValueEditor::bounded(const std::string& typed, const std::string& precisionFormat, float min,
                                           float max) {
    // strtod reads the leading number and yields 0 if there is none, so such text ends at the
    // minimum when that is positive: with 5 to 500000 it becomes 5.
    float v = typed.empty() ? 0.0f : static_cast<float>(std::strtod(typed.c_str(), nullptr));
    if (v < min) v = min;
    if (v > max) v = max;
    return StringUtils::format(precisionFormat.c_str(), static_cast<double>(v));
}

void MeasRangeFValueEditor::editBoxEditingDidBegin(engine::ui::EditBox*) {}

void MeasRangeFValueEditor::editBoxEditingDidEnd(engine::ui::EditBox* box) {
    TextFilter::applyNumber(box, box->getText());
}

void MeasRangeFValueEditor::editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) {
    TextFilter::applyNumber(box, text);
}

void MeasRangeFValueEditor::editBoxReturn(engine::ui::EditBox* box) {
    // Unlike the filter, this rewrites the number itself, so it waits for the return key and
    // leaves half-typed values alone.
    box->setText(bounded(box->getText(), precisionFormat, min, max));
}

void MeasRangeFValueEditor::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type)) return;
    const auto result = static_cast<MeasRangeFValueEditorResult>(DialogKit::tagOf(sender));
    // OK reports a value within the bounds even when editing did not end
    // with the return key.
    if (editBox && result == MeasRangeFValueEditorResultOK)
        editBox->setText(bounded(editBox->getText(), precisionFormat, min, max));
    // Cancel skips the bounding above, so a 3 typed under a minimum of 5 can still be in `value`.
    if (editBox) value = TextFilter::trim(editBox->getText());
    if (callback && !callback(this, result)) return;
    close();
}

} // namespace btframework
