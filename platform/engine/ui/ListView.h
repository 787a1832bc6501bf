#pragma once
// A vertical list of widget items in a scroll view. Items are laid out top to
// bottom in the order of the list, each centred horizontally, with the items
// margin between neighbours; their heights may differ (each item's content
// height times its y scale). The container is as wide as the view and as
// high as the items together, at least the view's height; when the list
// grows or shrinks, the content keeps its distance from the view's top.
//
// Layout is redone at once when items are added or removed, and again in the
// next frame when an item's size changed since (doLayout checks that, only
// after an item's content size or scale was set; a change seen there is laid
// out at once too). forceDoLayout redoes it
// unconditionally. An item added to a laid-out list moves only the items
// whose place changed (none when it goes on top of a list taller than the
// view), so a long list is built in linear time. The list holds one
// reference to each item.
//
// Drawing leaves out the items far outside the visible area: an item is not
// visited while its box, grown by its own size on every side, lies wholly
// outside it; nor are the touch listeners of such an item asked for a new
// touch (see ItemContainer).
//
// Contents on demand: with an item contents callback set, the list asks for
// an item's contents (callback(item, true)) once the item comes within the
// build margin of the view, and gives them back (callback(item, false)) once
// it lies beyond the release margin (both in view heights above and below
// the view). The gap between the margins keeps a finger moving back and
// forth from building and releasing the same items. A scroll, zoom or layout
// only marks the filling due; it is done in the list's next frame update,
// before the list is drawn or described, or by updateItemContents(), so that
// many items added or moved at once are filled once, where they end. It
// finds the items about the view by a binary search, so a long list keeps
// only those filled. An item removed from the list gives its contents back
// first.
//
// Items can draw through kept subtrees while the list scrolls (setItemsUseKeptSubtrees).

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_set>

#include "engine/RefVector.h"
#include "engine/render/KeptSubtree.h"
#include "engine/ui/ScrollView.h"

namespace engine::ui {

class ListView : public ScrollView {
public:
    static constexpr float DEFAULT_SCROLL_TIME = 1.0f;

    static ListView* create();
    ListView();
    ~ListView() override;
    bool init() override;

    void pushBackCustomItem(Widget* item);
    // index beyond the end appends.
    void insertCustomItem(Widget* item, std::size_t index);
    // Out-of-range indexes are ignored.
    void removeItem(std::size_t index);
    void removeLastItem();
    void removeAllItems();

    const RefVector<Widget>& getItems() const { return items_; }
    // Null when out of range.
    Widget* getItem(std::size_t index) const;
    // -1 when the item is not in the list.
    long getIndex(Widget* item) const;
    std::size_t getItemCount() const { return items_.size(); }

    void setItemsMargin(float margin);
    float getItemsMargin() const { return itemsMargin_; }

    // Lays the items out when anything changed since the last layout.
    void doLayout();
    void forceDoLayout();

    // Scrolls so that the item's anchor point (fractions of its size, (0, 0)
    // lower left) meets the point of the view at ratio (fractions of the view
    // size), clamped into the offset bounds; over DEFAULT_SCROLL_TIME, or the
    // given time (0 or less jumps).
    void scrollToItem(std::size_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(std::size_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint, float timeInSec);
    void jumpToItem(std::size_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);

    // wanted: true to build the item's contents, false to release them.
    using ItemContentsCallback = std::function<void(Widget* item, bool wanted)>;
    // Fills the items about the view at once; null ends the filling (the
    // filled items keep their contents). The release margin is at least the
    // build margin.
    void setItemContentsCallback(ItemContentsCallback callback, float buildMargin = 0.5f, float releaseMargin = 1.5f);
    // Does the filling that is due now.
    void updateItemContents();
    bool isItemFilled(const Widget* item) const { return filled_.count(item) > 0; }
    // Items draw through kept subtrees and follow moves (see KeptSubtree): while the
    // list scrolls, each is laid from its picture at whole pixels and only
    // what changes or comes into view is painted. With a contents callback
    // an item keeps its picture while its contents are built (one given back
    // lets its picture go); without one every item keeps it.
    void setItemsUseKeptSubtrees(bool keep);
    bool getItemsUseKeptSubtrees() const { return itemsUseKeptSubtrees_; }
    std::size_t getFilledItemCount() const { return filled_.size(); }

    void setContentSize(const Size& size) override;
    void onEnter() override;
    void visit(RenderContext& ctx, const AffineTransform& parentTransform) override;
    bool appendDrawSignature(DrawSignature& sig, RenderContext& ctx, const AffineTransform& parentTransform) override;

protected:
    void onContentMoved() override;
    void appendViewState(DrawSignature& sig) const override;

private:
    void layoutItems();
    // Lays out the item just inserted at index into a laid-out list.
    void layoutInserted(std::size_t index);
    // Places the item with its top edge at top (container space), centred across.
    void placeItem(std::size_t index, float top);
    bool sizesChanged() const;
    void detachItem(Widget* item);
    // Builds the contents of the items near the view and releases those far from it.
    void fillItems();
    // Whether the item draws through a kept subtree now (see setItemsUseKeptSubtrees).
    void updateKeptSubtree(Widget* item, bool keep) const;
    // The content's offset where the list was last described (or drawn),
    // and the render it moved in (Renderer::renderCount).
    struct NotedOffset {
        Vec2 offset;
        unsigned long render = 0;
    };
    // Notes the content's offset where the list is described (or drawn):
    // the same in a later render than the move, the list has come to rest
    // and its items settle at once. True then.
    bool noteRest(NotedOffset& last);

    RefVector<Widget> items_;
    std::unordered_set<const Node*> itemSet_; // the items, for the drawing's look-up
    std::vector<Size> laidOutSizes_;          // each item's scaled size at the last layout
    float laidOutTotal_ = 0;                  // the items' heights and margins together
    float itemsMargin_ = 0;
    Size laidOutViewSize_;

    ItemContentsCallback contents_;
    float buildMargin_ = 0.5f, releaseMargin_ = 1.5f;
    std::unordered_set<const Widget*> filled_; // the items whose contents are built
    bool fillingDue_ = false;
    bool filling_ = false;

    bool itemsUseKeptSubtrees_ = false;
    // A list described inside a kept picture is visited only when its
    // description changes: coming to rest changes it (restCount_), so the
    // items laid at whole pixels while moving are painted where they stand.
    // The items are painted through one parent transform (see KeptSubtree).
    std::shared_ptr<KeptSubtree::MoveGroup> moveGroup_ = std::make_shared<KeptSubtree::MoveGroup>();
    NotedOffset describedOffset_, drawnOffset_;
    bool resting_ = true;
    unsigned restCount_ = 0;
};

} // namespace engine::ui
