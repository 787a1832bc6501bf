#pragma once
// The colour picker: a grid of sixteen colours (four by four) in a dialog
// with OK and Cancel. It opens on the cell nearest to the preset colour (the
// lower cell on a tie); a tap on a cell moves the selection. The result goes
// to `callback`; the dialog closes unless the callback answers false. Callers
// read getSelectedColor() for OK; Cancel changes nothing.

#include <array>
#include <functional>

#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "widgets/ModalLayer.h"

namespace engine::ui {
class Layout;
} // namespace engine::ui

namespace drawing {

enum DrawingColorPickerResult : int { DrawingColorPickerResultOK = 1, DrawingColorPickerResultCancel = 2 };

class DrawingColorPicker : public btframework::ModalLayer {
public:
    static const std::array<engine::Color3B, 16> COLOURS;
    static constexpr const char* SELECTION = "colorselected";

    static DrawingColorPicker* create(const engine::Color3B& preset);
    using ModalLayer::init;
    virtual bool init(const engine::Color3B& preset);

    engine::Color3B getSelectedColor() const { return COLOURS[static_cast<size_t>(selectedIndex)]; }
    int getSelectedIndex() const { return selectedIndex; }
    // The cell nearest to the colour.
    static int nearestCell(const engine::Color3B& colour);
    void selectCell(int cell);
    engine::ui::Layout* getPallet() const { return pallet; }
    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    std::function<bool(engine::Ref*, DrawingColorPickerResult)> callback;

private:
    engine::ui::Layout* pallet = nullptr;
    int selectedIndex = 0;
};

} // namespace drawing
