/*
 * Edits one number between two bounds that are given and kept as text, because the maximum's
 * decimals decide how the result is printed. Typing only filters characters, and bounded() does
 * the rounding and limiting on the return key and on OK. The callback then reads `value` and
 * decides whether the dialog closes.
 */
#include "widgets/MeasRangeValueEditor.h"

#include <algorithm>
#include <cstdlib>

#include "core/StringUtils.h"
#include "engine/CreateWith.h"
#include "widgets/DialogKit.h"
#include "widgets/TextFilter.h"

namespace btframework {

MeasRangeValueEditor* MeasRangeValueEditor::create(const std::string& value, const std::string& title,
                                                   const std::string& min, const std::string& max, Callback callback) {
    return engine::createWith<MeasRangeValueEditor>(
        [&](MeasRangeValueEditor& editor) { return editor.init(value, title, min, max, std::move(callback)); });
}

bool MeasRangeValueEditor::init(const std::string& text, const std::string& title, const std::string& min,
                                const std::string& max, Callback receiver) {
    if (!ModalLayer::init(STANDARD_COLOUR)) return false;
    value = text;
    minText = min;
    maxText = max;
    callback = std::move(receiver);
    editBox = DialogKit::buildNumberForm(
        this, title, text, this,
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { touchButtonCallback(sender, type); });
    return true;
}

// Works on its arguments alone. An empty entry counts as the minimum.
std::string MeasRangeValueEditor::bounded(const std::string& typed, const std::string& minText,
                                          const std::string& maxText) {
    // 1-4: round the text and both bounds to the maximum's decimals, in a
    // zero-padded field wide enough for the text and the maximum.
    const std::string t = typed.empty() ? minText : typed;
    const int p = TextFilter::decimals(maxText);
    const float maxValue = std::strtof(maxText.c_str(), nullptr);
    // The maximum is measured with the entry's own decimals. For "12.34" and a maximum of "500.0"
    // that is "500.00", 6 characters against 5, so the width is 6.
    const int width = static_cast<int>(
        std::max(t.size(), StringUtils::format("%.*f", TextFilter::decimals(t), static_cast<double>(maxValue)).size()));
    // Continuing that example, the format is "%06.1f" and the entry becomes "0012.3".
    const std::string format = StringUtils::format("%%0%d.%df", width, p);
    auto rounded = [&](const std::string& text) {
        return StringUtils::format(format.c_str(), static_cast<double>(std::strtof(text.c_str(), nullptr)));
    };
    // Reads the padded text back as a decimal number; leading zeros don't change it.
    auto number = [](const std::string& text) { return std::strtod(text.c_str(), nullptr); };
    // 5: the nearer bound outside them.
    const std::string roundedText = rounded(t);
    std::string result;
    // Both sides are rounded alike before they are compared. With a maximum of "500.0" an entry of
    // "500.04" becomes 500.0 and counts as within the bounds.
    if (number(roundedText) < number(rounded(minText))) {
        // The bound is taken as it was written, and the last step gives it the maximum's decimals:
        // 3 under a minimum of "5" and a maximum of "500.0" ends as "5.0".
        result = minText;
    } else if (number(roundedText) > number(rounded(maxText))) {
        result = maxText;
    } else {
        result = roundedText;
    }
    // 6: printed again without the padding.
    if (!result.empty()) result = StringUtils::format("%.*f", p, number(result));
    return result;
}

void MeasRangeValueEditor::editBoxEditingDidBegin(engine::ui::EditBox*) {}

void MeasRangeValueEditor::editBoxEditingDidEnd(engine::ui::EditBox* box) {
    TextFilter::applyNumber(box, box->getText());
}

void MeasRangeValueEditor::editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) {
    TextFilter::applyNumber(box, text);
}

void MeasRangeValueEditor::editBoxReturn(engine::ui::EditBox* box) {
    // Only here and on OK is the number limited; until then the box may hold one outside the
    // bounds.
    box->setText(bounded(box->getText(), minText, maxText));
}

void MeasRangeValueEditor::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type)) return;
    const auto result = static_cast<MeasRangeValueEditorResult>(DialogKit::tagOf(sender));
    // OK reports a value within the bounds even when editing did not end
    // with the return key.
    if (editBox && result == MeasRangeValueEditorResultOK)
        editBox->setText(bounded(editBox->getText(), minText, maxText));
    // Read after the bounding, so OK delivers the corrected text, while Cancel delivers whatever
    // the box holds.
    if (editBox) value = TextFilter::trim(editBox->getText());
    // A false answer keeps the dialog open with its text.
    if (callback && !callback(this, result)) return;
    close();
}

} // namespace btframework
