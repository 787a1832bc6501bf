#pragma once
// A vertical list of widget items in a scroll view. Items are laid out top to
// bottom in the order of the list, each centred horizontally, with the items
// margin between neighbours; their heights may differ (each item's content
// height times its y scale). The container is as wide as the view and as
// high as the items together, at least the view's height; when the list
// grows or shrinks, the content keeps its distance from the view's top.
//
// Layout is redone at once when items are added or removed, and again in the
// next frame when an item's size changed since (doLayout checks that; a
// change seen there is laid out at once too). forceDoLayout redoes it
// unconditionally. The list holds one reference to each item.

#include <cstddef>

#include "engine/RefVector.h"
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

    void setContentSize(const Size& size) override;
    void onEnter() override;

private:
    void layoutItems();
    bool sizesChanged() const;
    void detachItem(Widget* item);

    RefVector<Widget> items_;
    std::vector<Size> laidOutSizes_; // each item's scaled size at the last layout
    float itemsMargin_ = 0;
    Size laidOutViewSize_;
};

} // namespace engine::ui
