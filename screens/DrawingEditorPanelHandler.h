#pragma once
// The drawing editor's answer to its control panel and to taps on the
// picture. The panel's open tab decides what a tap on the current view's
// picture adds (a box, a text, a shape, a stamp, a freehand line); its
// sub-menus select, colour, size, align and arrange the view's items, and
// delete them after a confirmation (tag TAG_DELETE_ITEMS). The panel
// sliding open or closed resizes every view to the room it leaves.
//
// A box added or deleted moves the links of the later views' boxes by as
// many, so that they keep their records (DrawingEditorViews); a deleted box
// is forgotten by the change lists.

#include "drawing/DrawingControlPanelDelegate.h"
#include "engine/Types.h"
#include "screens/DrawingEditorActions.h"
#include "widgets/MessageBoxDelegate.h"

namespace engine {
class Event;
class Node;
class Touch;
namespace ui {
class Layout;
} // namespace ui
} // namespace engine

namespace drawing {

class DrawingChangeList;
class DrawingControlPanel;
class DrawingEditorViews;

class DrawingEditorPanelHandler : public DrawingControlPanelDelegate, public btframework::MessageBoxDelegate {
public:
    static constexpr int TAG_DELETE_ITEMS = 0x4000;

    // The views in canvasHost, their change lists, the screen that shows the
    // confirmations, and the room a view has with the panel open and closed.
    void attach(engine::Node* screen, DrawingEditorViews* views, DrawingChangeList* changes,
                engine::ui::Layout* canvasHost, const engine::Size& openSize, const engine::Size& closedSize,
                const DrawingEditorActions& actions);
    // The panel built with this as its delegate.
    void setPanel(DrawingControlPanel* panel) { panel_ = panel; }

    void onOpenPanel(DrawingControlPanel* panel) override;
    void onClosePanel(DrawingControlPanel* panel) override;
    void onChangedPanelTab(DrawingControlPanel* panel, int tag) override;
    void onSubmenuTapped(DrawingControlPanel* panel, int tag) override;
    bool MessageBoxClosing(const btframework::MessageBox* box, MessageBoxResult result) override;

    // A tap on the canvas host: on the current view's picture, adds what the open tab adds.
    void onDrawViewTapped(engine::Touch* touch, engine::Event* event);
    // The current view's selection changed to items of type tag.
    void onDrawViewSelectionExchanged(int tag);

private:
    engine::Node* screen_ = nullptr;
    DrawingEditorViews* views_ = nullptr;
    DrawingChangeList* changes_ = nullptr;
    engine::ui::Layout* canvasHost_ = nullptr;
    DrawingControlPanel* panel_ = nullptr;
    engine::Size openSize_;
    engine::Size closedSize_;
    DrawingEditorActions actions_;
};

} // namespace drawing
