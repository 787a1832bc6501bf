#pragma once
// What the drawing control panel reports to its owner (the drawing editor).

namespace drawing {

class DrawingControlPanel;

class DrawingControlPanelDelegate {
public:
    virtual ~DrawingControlPanelDelegate() = default;
    // The panel starts to slide open / closed.
    virtual void onOpenPanel(DrawingControlPanel* panel) = 0;
    virtual void onClosePanel(DrawingControlPanel* panel) = 0;
    // A tab was chosen: its type (0x100 measured value ... 0x600 arrange).
    virtual void onChangedPanelTab(DrawingControlPanel* panel, int tag) = 0;
    // A sub-menu button or value control was used (0 when a toggle went off).
    virtual void onSubmenuTapped(DrawingControlPanel* panel, int tag) = 0;
};

} // namespace drawing
