#pragma once
// What the sheet control panel reports to its screen.

#include <string>

namespace btframework {

class SheetControlPanel;

class SheetControlPanelDelegate {
public:
    virtual ~SheetControlPanelDelegate() = default;
    virtual void onOpenPanel(SheetControlPanel* panel) = 0;
    // Each close, and once while the panel is built.
    virtual void onClosePanel(SheetControlPanel* panel) = 0;
    // After a tab tap (0x100 or 0x200), and once when built with 0x100.
    virtual void onChangedPanelTab(SheetControlPanel* panel, int tab) = 0;
    virtual void onSubmenuTapped(SheetControlPanel* panel, int code) = 0;
    // A tool: 0x4001 cut, 0x4002 copy, 0x4003 paste, 0x4004 keyboard, 0x4005 zoom out, 0x4006 zoom in.
    virtual void onPanelMenuTapped(SheetControlPanel* panel, int code) = 0;
    // A text of the text tab was tapped; never empty.
    virtual void insertText(SheetControlPanel* panel, std::string text) = 0;
};

} // namespace btframework
