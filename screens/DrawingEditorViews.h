#pragma once
// The drawing editor's views: up to MAX_VIEWS canvases (DrawingView) in the
// canvas host, one shown at a time, and in the header one numbered button
// per view (tag = its index; the current one disabled) followed by the
// add-view button ADD_NAME (tag TAG_ADD, none with MAX_VIEWS views).
//
// Box i of the boxes counted across the views is linked to record i. A view
// removed, or boxes added or deleted in one, moves the links of the later
// views' boxes by as many (shiftLinksAfter), so that they keep their records.

#include <string>
#include <vector>

#include "drawing/DrawingChangeList.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "screens/DrawingEditorActions.h"

namespace engine {
class Node;
class Ref;
namespace ui {
class Layout;
} // namespace ui
} // namespace engine

namespace drawing {

class DrawingView;

class DrawingEditorViews {
public:
    static constexpr int TAG_ADD = -1;
    static constexpr int MAX_VIEWS = 10;
    static constexpr const char* ADD_NAME = "BTNADD";

    // The views go into canvasHost, their buttons into header, headerHeight high.
    void attach(engine::ui::Layout* canvasHost, engine::Node* header, float headerHeight,
                const DrawingEditorActions& actions);

    // A new view on the picture, with its button, made the current one;
    // false (nothing added) when no view can be made.
    bool add(const std::string& picturePath);
    // The add-view button after the views' buttons, made again (none with
    // MAX_VIEWS views).
    void placeAddButton();
    // Shows view index, its button disabled, the others hidden and unselected.
    void show(int index);
    // Deletes the current view and its button: its boxes are forgotten by
    // changes, the later views renumbered (their links moved up by its boxes
    // when linked), and the last view shown.
    void removeCurrent(DrawingChangeList& changes, bool linked);
    // Every linked box of the views after view: csvNo + delta, for links of
    // at least least.
    void shiftLinksAfter(int view, int least, int delta);
    // Every view at size, its offset kept within its bounds.
    void resize(const engine::Size& size);
    // The pictures taken off the canvases (before a save or leaving), and
    // given back.
    void dropPictures();
    void restorePictures();

    // Boxes in the views before the current one, minus one (all boxes when
    // no view is current).
    int countMeasArea() const;
    // All boxes of all views.
    int countBoxes() const;
    DrawingChangeList::Views boxes() const;

    const std::vector<DrawingView*>& all() const { return views_; }
    bool empty() const { return views_.empty(); }
    bool full() const { return views_.size() >= static_cast<size_t>(MAX_VIEWS); }
    int active() const { return active_; }
    DrawingView* current() const;

private:
    void placeButtons();
    void touchButton(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    engine::ui::Layout* canvasHost_ = nullptr;
    engine::Node* header_ = nullptr;
    float headerHeight_ = 0;
    DrawingEditorActions actions_;
    std::vector<DrawingView*> views_;
    int active_ = 0;
};

} // namespace drawing
